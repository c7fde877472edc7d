/*
 * Builds the known-meteor window: two tabbed pages and a separate window for the nearest showers.
 * Build creates one Layout, which passes widget creation on to LayoutBuilder and adds the rows
 * that both pages share, and hands it to a builder for each group. The tab widget has to come
 * first, because the pages and the button in its corner hang on it. The widgets end up in the
 * page's member pointers, while the Layout itself lasts only as long as Build.
 */
#include "window/sky/knownmeteorpage.h"

#include <QFontDatabase>

#include "sky/showertable.h"
#include "window/widgets/layoutbuilder.h"

/// Places the controls at fixed positions as on the designed form; every control carries its
/// name as object name, texts are the design texts.
struct KnownMeteorPage::Layout : melvo::LayoutBuilder {
    QLineEdit* edit(QWidget* p, const char* name, const char* text, int x, int y, int wd,
                    bool enabled = true) {
        // The qualified call is needed: an unqualified edit with these arguments would pick this
        // function again, through its default for enabled, and recurse without end. button works
        // the same way.
        auto* e = LayoutBuilder::edit(p, name, text, x, y, wd);
        e->setEnabled(enabled);
        return e;
    }
    // Hides the base version, which also takes a name; labels made here pass an empty one.
    QLabel* label(QWidget* p, const char* text, int x, int y) {
        return LayoutBuilder::label(p, "", text, x, y);
    }
    QPushButton* button(QWidget* p, const char* name, const char* text, int x, int y, int wd,
                        bool enabled = true) {
        auto* b = LayoutBuilder::button(p, name, text, x, y, wd);
        b->setEnabled(enabled);
        return b;
    }
    QWidget* tab(QTabWidget* t, const char* name) { return LayoutBuilder::tab(t, name, name); }

    /// The six date and time edits under their labels.
    void dateTimeRow(QWidget* p, const char* const names[6], const char* const texts[6], int y,
                     std::array<QLineEdit*, 6>& edits) {
        // Each label sits 18 px above its edit. At a pitch of 54 px the seconds, k = 5, start at x
        // 278 and end at 328. The caller's names, texts and edits share the index, year first.
        const char* labels[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SEC"};
        for (int k = 0; k < 6; ++k) {
            label(p, labels[k], 8 + 54 * k, y);
            edits[k] = edit(p, names[k], texts[k], 8 + 54 * k, y + 18, 50);
        }
    }
    /// Azimuth and dip edits with their labels and notes.
    void directionRows(QWidget* p, const char* hoikaku, const char* fukkaku, int y,
                       QLineEdit*& azimuth, QLineEdit*& dip) {
        // The Japanese notes state the convention: azimuth 0 is east and 90 is north; dip 0 is
        // level and 90 is straight down. The pointers are returned through the reference
        // parameters, and the edits start with placeholder texts, not numbers.
        label(p, "方位角", 8, y + 2);
        azimuth = edit(p, hoikaku, "edHoikaku", 62, y, 90);
        label(p, "(東を0度、北を90度)", 158, y + 2);
        label(p, "伏角", 8, y + 28);
        dip = edit(p, fukkaku, "edFukkaku", 62, y + 26, 90);
        label(p, "(水平0度、鉛直下向き90度)", 158, y + 28);
    }
    /// Observer longitude and latitude edits.
    void placeRow(QWidget* p, const char* lon, const char* lat, int y, bool enabled,
                  QLineEdit*& lonEdit, QLineEdit*& latEdit) {
        // Longitude is labelled as east and latitude as north. One flag enables or disables both
        // edits, so the pair can be locked together.
        label(p, "観測点", 8, y + 2);
        label(p, "東経", 60, y + 2);
        lonEdit = edit(p, lon, "139.7687", 92, y, 80, enabled);
        label(p, "北緯", 180, y + 2);
        latEdit = edit(p, lat, "35.7121", 212, y, 80, enabled);
    }
};

void KnownMeteorPage::Build(melvo::NamedControls& names, QWidget* window) {
    // The inner braces initialise the LayoutBuilder base with the name registry; Layout has no
    // data of its own.
    Layout b{{names}};
    pages = b.place(new QTabWidget(window), "PageControl1", 0, 0, 347, 558);

    // ---------------------------------------------------------------- TabSheet1: showers
    QWidget* showersTab = b.tab(pages, "TabSheet1");
    BuildRadiant(b, showersTab);
    BuildShowerChoice(b, showersTab);
    BuildObserver(b, showersTab);

    // ---------------------------------------------------------------- TabSheet2: check
    BuildCheck(b, b.tab(pages, "TabSheet2"));

    // Has to follow the creation of pages, because the button that opens the showers window
    // becomes its corner widget.
    BuildShowersWindow(b, window);
}

void KnownMeteorPage::BuildRadiant(Layout& b, QWidget* p) {
    getRadiant = b.button(p, "btnGetHoshaten", "放射点を求める", 8, 6, 130);
    b.tip(getRadiant, "Direction of the applied shower's meteors at the set local time");
    const char* dateNames[] = {"edYEAR", "edMONTH", "edDAY", "edHOUR", "edMINUTE", "edSECOND"};
    const char* texts[] = {"2005", "11", "1", "00", "00", "00"};
    b.dateTimeRow(p, dateNames, texts, 36, date);

    back = b.button(p, "btnBack", "<", 8, 84, 30);
    b.tip(back, "Step the time back by DT and log it");
    forward = b.button(p, "btnFWD", ">", 42, 84, 30);
    b.tip(forward, "Step the time forward by DT and log it");
    b.label(p, "DT (min)", 80, 88);
    // The step is in minutes, so the default of 60 moves the time by one hour.
    step = b.edit(p, "edDt", "60", 140, 86, 40);
    positiveDipOnly = b.check(p, "cbxFukkakuJoken", "伏角正のみ", true, 195, 87);

    b.directionRows(p, "edHoikaku", "edFukkaku", 116, azimuth, dip);
    b.label(p, "速度", 8, 172);
    velocity = b.edit(p, "edVelocity", "edVelocity", 62, 170, 90);
}

void KnownMeteorPage::BuildShowerChoice(Layout& b, QWidget* p) {
    parameters = b.memo(p, "Memo1", 8, 198, 325, 76);
    parameters->setReadOnly(true);
    showMeteor = b.button(p, "btnShowMeteor", "パラメタ確認", 8, 280, 110);
    b.tip(showMeteor, "Show the applied shower, radiant and place");
    // Starts disabled, like the four shower fields below, to agree with the unchecked
    // allowMeteorChange box. A change to one of these starting states has to be made in all of
    // them.
    setStar = b.button(p, "btnSetStar", "流星パラメタを変更する", 124, 280, 170, false);
    b.tip(setStar, "Apply the shower's name, radiant and velocity");

    b.label(p, "流星を選ぶ", 8, 314);
    chooser = b.place(new QScrollBar(Qt::Horizontal, p), "sbrChangeMeteor", 80, 314, 250, 18);
    // Showers are counted from 1 here, not from 0. The page step of 1 replaces Qt's default of 10,
    // so a click beside the slider moves by one shower instead of jumping to the end of the range.
    chooser->setRange(1, 5);
    chooser->setValue(1);
    chooser->setPageStep(1);
    b.tip(chooser, "Pick a shower of the list");

    b.label(p, "群名", 8, 342);
    meteorName = b.edit(p, "edMeteorName", "しし群", 62, 340, 170, false);
    b.label(p, "赤経", 8, 370);
    ra = b.edit(p, "edRA", "10.1333", 36, 368, 78, false);
    b.label(p, "赤緯", 118, 370);
    dec = b.edit(p, "edDEC", "22.0", 146, 368, 78, false);
    b.label(p, "速度", 228, 370);
    velocityTry = b.edit(p, "edVelocityTry", "71", 256, 368, 78, false);
    allowMeteorChange = b.check(p, "cbxChangeMeteor", "流星変更許可", false, 8, 396);
    b.tip(allowMeteorChange, "Allow the shower's parameters to be edited");
}

void KnownMeteorPage::BuildObserver(Layout& b, QWidget* p) {
    // The place starts locked, as do the button that applies it and the check box's unchecked
    // state; the second page passes true for the same row and leaves it open.
    b.placeRow(p, "edObsLon", "edObsLat", 428, false, obsLon, obsLat);
    allowObsChange = b.check(p, "cbxChangeObs", "観測点変更許可", false, 8, 458);
    b.tip(allowObsChange, "Allow the observer's place to be edited");
    changeObs = b.button(p, "btnChangeObs", "観測点を変更する", 150, 456, 140, false);
    b.tip(changeObs, "Apply the observer's place");
}

void KnownMeteorPage::BuildCheck(Layout& b, QWidget* p) {
    const char* dateNames[] = {"edYear2", "edMonth2",  "edDay2",
                               "edHour2", "edMinute2", "edSecond2"};
    const char* texts[] = {"2005", "11", "1", "00", "00", "00"};
    b.dateTimeRow(p, dateNames, texts, 8, checkDate);
    b.placeRow(p, "edObsLon2", "edObsLat2", 60, true, checkLon, checkLat);
    b.label(p, "赤経", 8, 94);
    checkRa = b.edit(p, "edRA2", "10.1333", 40, 92, 80);
    b.label(p, "赤緯", 126, 94);
    checkDec = b.edit(p, "edDEC2", "22.0", 158, 92, 80);
    // The two arrows convert between the radiant fields above them and the direction fields below:
    // down gives azimuth and dip, up goes back to right ascension and declination.
    toDirection = b.button(p, "btnRADEC2HoiFukkaku", "↓", 40, 122, 40);
    b.tip(toDirection, "Radiant to the direction of motion");
    toRadiant = b.button(p, "btnHoiFukkaku2RADEC", "↑", 90, 122, 40);
    b.tip(toRadiant, "Direction of motion to the radiant (logged below)");
    b.directionRows(p, "edHoikaku2", "edFukkaku2", 154, checkAzimuth, checkDip);
    checkLog = b.memo(p, "MemoCheck", 8, 210, 325, 220);
    b.label(p, "赤経", 8, 440);
    // A second pair of radiant fields, apart from checkRa and checkDec, so a value shown here
    // leaves the typed radiant as it was.
    resultRa = b.edit(p, "edRA3", "10.1333", 40, 438, 80);
    b.label(p, "赤緯", 126, 440);
    resultDec = b.edit(p, "edDEC3", "22.0", 158, 438, 80);
}

void KnownMeteorPage::BuildShowersWindow(Layout& b, QWidget* window) {
    // Beside the pages, the fitted meteor's showers: a button in the tab bar's corner opens a
    // window of its own, so the two pages stay as they are.
    nearestShowers = b.place(new QPushButton(QString::fromUtf8("showers..."), pages),
                             "btnNearestShowers", 0, 0, 80, 22);
    b.tip(nearestShowers,
          "Geocentric radiant and V_g of the fitted trail against the nearest showers");
    // The tab widget takes over placing the button, so the position 0, 0 given above has no
    // lasting effect.
    pages->setCornerWidget(nearestShowers, Qt::TopRightCorner);
    // Qt::Window makes this a top-level window although it has a parent; the parent still owns it
    // and deletes it.
    auto* w = showersWindow =
        b.place(new QWidget(window, Qt::Window), "FormShowers", 60, 60, 740, 360);
    w->setWindowTitle("nearest showers");
    w->setFixedSize(740, 360);
    // Without this, a showers window left open would count as a last window and keep the
    // application running after the main one is closed.
    w->setAttribute(Qt::WA_QuitOnClose, false);
    loadShowers = b.button(w, "btnLoadShowers", "load list...", 8, 6, 110);
    b.tip(loadShowers, "Compare with another shower table or IAU MDC list of all showers");
    useFittedRadiant = b.button(w, "btnUseFittedRadiant", "use the fitted radiant", 124, 6, 170);
    // This button applies the apparent radiant, while the nearest-showers comparison uses the
    // geocentric one with V_g; the two are different quantities and must not be swapped.
    b.tip(useFittedRadiant,
          "Apply the fitted trail's radiant (apparent, of date, as seen from the ground) and "
          "speed as the meteor's parameters");
    b.label(w, "table", 302, 10);
    // Shows the default table's file name from the start, so it has to be updated when another
    // list is loaded.
    showerTable =
        b.place(new QLabel(melvo::kDefaultShowersFile, w), "lblShowerTable", 342, 10, 390, 18);
    showers = b.memo(w, "MemoShowers", 8, 36, 724, 316);
    showers->setReadOnly(true);
    showers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
