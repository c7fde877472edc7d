#include "sky/gui/tformryuseisetter.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGroupBox>
#include <QShowEvent>
#include <algorithm>

#include "common/errors.h"
#include "common/format.h"
#include "common/gui/layoutbuilder.h"
#include "common/parse.h"
#include "common/paths.h"

using melvo::Format;
using melvo::TMemo;
using melvo::TryStrToFloat;
using melvo::TryStrToInt;

// ---------------------------------------------------------------- layout

/// Places the controls at fixed positions as on the designed form; every control carries its
/// name as object name, texts are the design texts.
struct SetterLayoutBuilder : melvo::LayoutBuilder {
    QLineEdit* edit(QWidget* p, const char* name, const char* text, int x, int y, int wd,
                    bool enabled = true) {
        auto* e = LayoutBuilder::edit(p, name, text, x, y, wd);
        e->setEnabled(enabled);
        return e;
    }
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
    void dateTimeRow(QWidget* p, const char* const names[6], const char* const texts[6], int y) {
        const char* labels[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SEC"};
        for (int k = 0; k < 6; ++k) {
            label(p, labels[k], 8 + 54 * k, y);
            edit(p, names[k], texts[k], 8 + 54 * k, y + 18, 50);
        }
    }
    /// Azimuth and dip edits with their labels and notes.
    void directionRows(QWidget* p, const char* hoikaku, const char* fukkaku, int y) {
        label(p, "方位角", 8, y + 2);
        edit(p, hoikaku, "edHoikaku", 62, y, 90);
        label(p, "(東を0度、北を90度)", 158, y + 2);
        label(p, "伏角", 8, y + 28);
        edit(p, fukkaku, "edFukkaku", 62, y + 26, 90);
        label(p, "(水平0度、鉛直下向き90度)", 158, y + 28);
    }
    /// Observer longitude and latitude edits.
    void placeRow(QWidget* p, const char* lon, const char* lat, int y, bool enabled) {
        label(p, "観測点", 8, y + 2);
        label(p, "東経", 60, y + 2);
        edit(p, lon, "139.7687", 92, y, 80, enabled);
        label(p, "北緯", 180, y + 2);
        edit(p, lat, "35.7121", 212, y, 80, enabled);
    }
};

void TFormRyuseiSetter::BuildLayout() {
    SetterLayoutBuilder b{{*this}};
    auto* pc = b.place(new QTabWidget(this), "PageControl1", 0, 0, 347, 558);

    // ---------------------------------------------------------------- TabSheet1: showers
    {
        QWidget* p = b.tab(pc, "TabSheet1");
        b.tip(b.button(p, "btnGetHoshaten", "放射点を求める", 8, 6, 130),
              "Direction of the applied shower's meteors at the set local time");
        const char* names[] = {"edYEAR", "edMONTH", "edDAY", "edHOUR", "edMINUTE", "edSECOND"};
        const char* texts[] = {"2005", "11", "1", "00", "00", "00"};
        b.dateTimeRow(p, names, texts, 36);

        b.tip(b.button(p, "btnBack", "<", 8, 84, 30), "Step the time back by DT and log it");
        b.tip(b.button(p, "btnFWD", ">", 42, 84, 30), "Step the time forward by DT and log it");
        b.label(p, "DT (min)", 80, 88);
        b.edit(p, "edDt", "60", 140, 86, 40);
        b.check(p, "cbxFukkakuJoken", "伏角正のみ", true, 195, 87);

        b.directionRows(p, "edHoikaku", "edFukkaku", 116);
        b.label(p, "速度", 8, 172);
        b.edit(p, "edVelocity", "edVelocity", 62, 170, 90);

        auto* m1 = b.memo(p, "Memo1", 8, 198, 325, 76);
        m1->setReadOnly(true);
        b.tip(b.button(p, "btnShowMeteor", "パラメタ確認", 8, 280, 110),
              "Show the applied shower, radiant and place");
        b.tip(b.button(p, "btnSetStar", "流星パラメタを変更する", 124, 280, 170, false),
              "Apply the shower's name, radiant and velocity");

        b.label(p, "流星を選ぶ", 8, 314);
        auto* s = b.place(new QScrollBar(Qt::Horizontal, p), "sbrChangeMeteor", 80, 314, 250, 18);
        s->setRange(1, 5);
        s->setValue(1);
        s->setPageStep(1);
        b.tip(s, "Pick a shower of the list");

        b.label(p, "群名", 8, 342);
        b.edit(p, "edMeteorName", "しし群", 62, 340, 170, false);
        b.label(p, "赤経", 8, 370);
        b.edit(p, "edRA", "10.1333", 36, 368, 78, false);
        b.label(p, "赤緯", 118, 370);
        b.edit(p, "edDEC", "22.0", 146, 368, 78, false);
        b.label(p, "速度", 228, 370);
        b.edit(p, "edVelocityTry", "71", 256, 368, 78, false);
        b.tip(b.check(p, "cbxChangeMeteor", "流星変更許可", false, 8, 396),
              "Allow the shower's parameters to be edited");

        b.placeRow(p, "edObsLon", "edObsLat", 428, false);
        b.tip(b.check(p, "cbxChangeObs", "観測点変更許可", false, 8, 458),
              "Allow the observer's place to be edited");
        b.tip(b.button(p, "btnChangeObs", "観測点を変更する", 150, 456, 140, false),
              "Apply the observer's place");
    }

    // ---------------------------------------------------------------- TabSheet2: check
    {
        QWidget* p = b.tab(pc, "TabSheet2");
        const char* names[] = {"edYear2", "edMonth2",  "edDay2",
                               "edHour2", "edMinute2", "edSecond2"};
        const char* texts[] = {"2005", "11", "1", "00", "00", "00"};
        b.dateTimeRow(p, names, texts, 8);
        b.placeRow(p, "edObsLon2", "edObsLat2", 60, true);
        b.label(p, "赤経", 8, 94);
        b.edit(p, "edRA2", "10.1333", 40, 92, 80);
        b.label(p, "赤緯", 126, 94);
        b.edit(p, "edDEC2", "22.0", 158, 92, 80);
        b.tip(b.button(p, "btnRADEC2HoiFukkaku", "↓", 40, 122, 40),
              "Radiant to the direction of motion");
        b.tip(b.button(p, "btnHoiFukkaku2RADEC", "↑", 90, 122, 40),
              "Direction of motion to the radiant (logged below)");
        b.directionRows(p, "edHoikaku2", "edFukkaku2", 154);
        b.memo(p, "MemoCheck", 8, 210, 325, 220);
        b.label(p, "赤経", 8, 440);
        b.edit(p, "edRA3", "10.1333", 40, 438, 80);
        b.label(p, "赤緯", 126, 440);
        b.edit(p, "edDEC3", "22.0", 158, 438, 80);
    }

    // ------------------------------------------- beside the pages: the fitted meteor's showers
    // A button in the tab bar's corner opens a window of its own, so the two pages stay as
    // they are.
    auto* nearest = b.place(new QPushButton(QString::fromUtf8("showers..."), pc),
                            "btnNearestShowers", 0, 0, 80, 22);
    b.tip(nearest, "Geocentric radiant and V_g of the fitted trail against the nearest showers");
    pc->setCornerWidget(nearest, Qt::TopRightCorner);
    auto* w = b.place(new QWidget(this, Qt::Window), "FormShowers", 60, 60, 740, 360);
    w->setWindowTitle("nearest showers");
    w->setFixedSize(740, 360);
    w->setAttribute(Qt::WA_QuitOnClose, false);
    b.tip(b.button(w, "btnLoadShowers", "load list...", 8, 6, 110),
          "Compare with another shower table or IAU MDC list of all showers");
    b.tip(b.button(w, "btnUseFittedRadiant", "use the fitted radiant", 124, 6, 170),
          "Apply the fitted trail's radiant (apparent, of date, as seen from the ground) and "
          "speed as the meteor's parameters");
    b.label(w, "table", 302, 10);
    b.place(new QLabel(melvo::kEstablishedShowersFile, w), "lblShowerTable", 342, 10, 390, 18);
    auto* m = b.memo(w, "MemoShowers", 8, 36, 724, 316);
    m->setReadOnly(true);
    m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// ---------------------------------------------------------------- window

TFormRyuseiSetter::TFormRyuseiSetter(UcelestialNew::CelestialUnit& celestial, KnownMeteorHost& host,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), celestial_(celestial), host_(host) {
    setObjectName("FormRyuseiSetter");
    setWindowTitle("FormRyuseiSetter");
    setFixedSize(347, 558);
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    BuildLayout();
    ConnectHandlers();
}

void TFormRyuseiSetter::ConnectHandlers() {
    const auto onClick = [this](const char* name, void (TFormRyuseiSetter::*h)(QObject*)) {
        auto* b = ctl<QAbstractButton>(name);
        connect(b, &QAbstractButton::clicked, this, [this, b, h] { RunHandler(h, b); });
    };
    onClick("btnGetHoshaten", &TFormRyuseiSetter::btnGetHoshatenClick);
    onClick("btnFWD", &TFormRyuseiSetter::btnFWDClick);
    onClick("btnBack", &TFormRyuseiSetter::btnFWDClick);
    onClick("btnShowMeteor", &TFormRyuseiSetter::btnShowMeteorClick);
    onClick("btnSetStar", &TFormRyuseiSetter::btnSetStarClick);
    onClick("cbxChangeMeteor", &TFormRyuseiSetter::cbxChangeMeteorClick);
    onClick("cbxChangeObs", &TFormRyuseiSetter::cbxChangeObsClick);
    onClick("btnChangeObs", &TFormRyuseiSetter::btnChangeObsClick);
    onClick("btnRADEC2HoiFukkaku", &TFormRyuseiSetter::btnRADEC2HoiFukkakuClick);
    onClick("btnHoiFukkaku2RADEC", &TFormRyuseiSetter::btnHoiFukkaku2RADECClick);
    onClick("btnNearestShowers", &TFormRyuseiSetter::btnNearestShowersClick);
    onClick("btnLoadShowers", &TFormRyuseiSetter::btnLoadShowersClick);
    onClick("btnUseFittedRadiant", &TFormRyuseiSetter::btnUseFittedRadiantClick);
    auto* s = sbr("sbrChangeMeteor");
    connect(s, &QScrollBar::valueChanged, this,
            [this, s] { RunHandler(&TFormRyuseiSetter::sbrChangeMeteorChange, s); });
}

void TFormRyuseiSetter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous()) RunHandler(&TFormRyuseiSetter::FormShow, this);
}

void TFormRyuseiSetter::RunHandler(void (TFormRyuseiSetter::*handler)(QObject*), QObject* sender) {
    try {
        (this->*handler)(sender);
    } catch (const std::exception& e) {
        host_.Seams().ShowErrorMessage(e.what());
    }
}

// ---------------------------------------------------------------- handlers

void TFormRyuseiSetter::FormCreate(QObject* Sender) {
    move(50, 50);
    const std::string path = melvo::PathJoin(host_.ProgramFolder(), "MeteorList.txt");
    std::string message;
    // A record that cannot be read ends the creation here, with the table unchanged.
    const bool ok = celestial_.ReadMeteorList(path, message);
    if (ok) {
        host_.AddLogLine(message + Format("  %d", celestial_.nMeteor));
    } else {
        host_.AddLogLine("ERR? " + message);
    }
    // The selector needs at least one shower.
    if (celestial_.nMeteor < 1) {
        celestial_.RestoreBuiltInMeteors();
        host_.AddLogLine(Format("%s has no meteors: the %d built-in showers are used", path,
                                celestial_.nMeteor));
    }
    auto* s = sbr("sbrChangeMeteor");
    s->setValue(1);
    s->setRange(1, celestial_.nMeteor);

    sbrChangeMeteorChange(Sender);
    btnSetStarClick(Sender);

    const char* from[] = {"edYEAR",   "edMONTH", "edDAY", "edHOUR",   "edMINUTE",
                          "edSECOND", "edRA",    "edDEC", "edObsLon", "edObsLat"};
    const char* to[] = {"edYear2",   "edMonth2", "edDay2", "edHour2",   "edMinute2",
                        "edSecond2", "edRA2",    "edDEC2", "edObsLon2", "edObsLat2"};
    for (int k = 0; k < 10; ++k) SetText(to[k], Text(from[k]));
    pages("PageControl1")->setCurrentIndex(0);
}

void TFormRyuseiSetter::ShowForEvent(const std::string (&dateTexts)[6]) {
    const char* to[] = {"edYEAR", "edMONTH", "edDAY", "edHOUR", "edMINUTE", "edSECOND"};
    for (int k = 0; k < 6; ++k) SetText(to[k], dateTexts[k]);
    // Not modal: both windows stay usable.
    show();
    raise();
    activateWindow();
}

void TFormRyuseiSetter::FormShow(QObject* Sender) {
    // Moving the selector runs its change handler; staying at 1 does not.
    sbr("sbrChangeMeteor")->setValue(1);
    btnSetStarClick(Sender);
}

void TFormRyuseiSetter::sbrChangeMeteorChange(QObject* /*Sender*/) {
    const int p = sbr("sbrChangeMeteor")->value();
    const UcelestialNew::Tmeteor& m = celestial_.meteorList[p];
    SetText("edMeteorName", m.name);
    SetText("edRA", Format("%9.5f", m.RA));
    SetText("edDEC", Format("%9.5f", m.Dec));
    SetText("edVelocityTry", Format("%9.5f", m.velocity));
}

void TFormRyuseiSetter::cbxChangeMeteorClick(QObject* /*Sender*/) {
    const bool on = cbx("cbxChangeMeteor")->isChecked();
    for (const char* name : {"edMeteorName", "edRA", "edDEC", "edVelocityTry", "btnSetStar"})
        w(name)->setEnabled(on);
}

void TFormRyuseiSetter::cbxChangeObsClick(QObject* /*Sender*/) {
    const bool on = cbx("cbxChangeObs")->isChecked();
    for (const char* name : {"edObsLon", "edObsLat", "btnChangeObs"}) w(name)->setEnabled(on);
}

void TFormRyuseiSetter::btnSetStarClick(QObject* Sender) {
    double ra = 0, dec = 0, velocity = 0;
    if (!TryStrToFloat(Text("edRA"), ra) || !TryStrToFloat(Text("edDEC"), dec) ||
        !TryStrToFloat(Text("edVelocityTry"), velocity))
        return;
    const std::string gun = host_.ObserverName();

    celestial_.SetRADEC(ra, dec);
    celestial_.SetMeteorName(Text("edMeteorName"));
    SetText("edVelocity", Text("edVelocityTry"));
    btnShowMeteorClick(Sender);

    const TMemo* m1 = memo("Memo1");
    std::string line;
    for (int k = 0; k < std::min(2, m1->Count()); ++k) line += melvo::Trim(m1->Line(k)) + " ";
    host_.AddLogLine(line);
    host_.AddLogLine(
        Format("yyyy_%s mn_%s md_%s hh_%s mm_%s ss_%s JST_%s hoikaku_%s fukkaku_%s vel_%s", gun,
               gun, gun, gun, gun, gun, gun, gun, gun, gun));
}

void TFormRyuseiSetter::btnShowMeteorClick(QObject* /*Sender*/) {
    std::string name;
    celestial_.GetMeteorName(name);
    double ra = 0, dec = 0, lat = 0, lon = 0;
    celestial_.GetRADEC(ra, dec);
    celestial_.GetObsLatLon(lat, lon);
    TMemo* m1 = memo("Memo1");
    m1->Clear();
    m1->Add(Format("%s", name));
    m1->Add(Format("放射点:  赤経%9.5f 赤緯%9.5f", ra, dec));
    m1->Add(Format("観測点:  東経%9.5f 北緯%9.5f", lon, lat));
}

void TFormRyuseiSetter::btnChangeObsClick(QObject* Sender) {
    double lon = 0, lat = 0;
    if (!TryStrToFloat(Text("edObsLon"), lon) || !TryStrToFloat(Text("edObsLat"), lat)) return;
    celestial_.SetObsLatLon(lat, lon);
    btnShowMeteorClick(Sender);
}

namespace {

[[noreturn]] void RefuseDate(int year, int month, int day) {
    throw melvo::EConvertError(
        Format("%.4d-%.2d-%.2d is not a date (month 1..12, day within the month, years 1..9999)",
               year, month, day));
}

}  // namespace

void TFormRyuseiSetter::btnGetHoshatenClick(QObject* /*Sender*/) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!TryStrToInt(Text("edYEAR"), year) || !TryStrToInt(Text("edMONTH"), month) ||
        !TryStrToInt(Text("edDAY"), day) || !TryStrToInt(Text("edHOUR"), hour) ||
        !TryStrToInt(Text("edMINUTE"), minute) || !TryStrToInt(Text("edSECOND"), second))
        return;
    // A logged line must name a day that exists.
    if (!UcelestialNew::IsCalendarDate(year, month, day)) RefuseDate(year, month, day);

    celestial_.SetObsDateTime(year, month, day, hour, minute, second);
    celestial_.CalHourAngle();
    const double fukkaku = celestial_.CalFukkaku();
    const double hoikaku = celestial_.CalHoikaku();
    SetText("edHoikaku", Format("%9.4f", hoikaku));
    SetText("edFukkaku", Format("%9.4f", fukkaku));

    // The decimal day is local time: no offset applied.
    const double decimalDay = day + (hour + (minute + second / 60.0) / 60.0) / 24.0;
    host_.AddLogLine(Format("%.4d %.2d %.2d %.2d %.2d %.2d %15.7f %s %s %s", year, month, day, hour,
                            minute, second, decimalDay, Text("edHoikaku"), Text("edFukkaku"),
                            Text("edVelocity")));
}

void TFormRyuseiSetter::btnFWDClick(QObject* Sender) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, dt = 0;
    if (!TryStrToInt(Text("edYEAR"), year) || !TryStrToInt(Text("edMONTH"), month) ||
        !TryStrToInt(Text("edDAY"), day) || !TryStrToInt(Text("edHOUR"), hour) ||
        !TryStrToInt(Text("edMINUTE"), minute) || !TryStrToInt(Text("edDt"), dt))
        return;
    if (!UcelestialNew::IsCalendarDate(year, month, day)) RefuseDate(year, month, day);
    const long long step = Sender == w("btnBack") ? -static_cast<long long>(dt) : dt;
    UcelestialNew::LocalDateTime t{year, month, day, hour, minute};
    if (!UcelestialNew::StepMinutes(t, step))
        throw melvo::EConvertError("the step leaves the years 1..9999");

    SetText("edYEAR", Format("%.4d", t.year));
    SetText("edMONTH", Format("%.2d", t.month));
    SetText("edDAY", Format("%.2d", t.day));
    SetText("edHOUR", Format("%.2d", t.hour));
    SetText("edMINUTE", Format("%.2d", t.minute));
    btnGetHoshatenClick(Sender);
}

bool TFormRyuseiSetter::ReadCheckRecord(UcelestialNew::TCelestial& cel) const {
    cel = UcelestialNew::TCelestial{};
    cel.timeZone = UcelestialNew::jstHours;
    return TryStrToFloat(Text("edObsLat2"), cel.latitude) &&
           TryStrToFloat(Text("edObsLon2"), cel.longitude) &&
           TryStrToInt(Text("edYear2"), cel.year) && TryStrToInt(Text("edMonth2"), cel.month) &&
           TryStrToInt(Text("edDay2"), cel.day) && TryStrToInt(Text("edHour2"), cel.hour) &&
           TryStrToInt(Text("edMinute2"), cel.minute) &&
           TryStrToFloat(Text("edSecond2"), cel.second);
}

void TFormRyuseiSetter::btnRADEC2HoiFukkakuClick(QObject* /*Sender*/) {
    UcelestialNew::TCelestial cel;
    if (!ReadCheckRecord(cel) || !TryStrToFloat(Text("edDEC2"), cel.Dec) ||
        !TryStrToFloat(Text("edRA2"), cel.RA))
        return;
    double hoikaku = 0, fukkaku = 0;
    UcelestialNew::RADEC2HoiFukkaku(cel, hoikaku, fukkaku);
    SetText("edHoikaku2", Format("%10.4f", hoikaku));
    SetText("edFukkaku2", Format("%10.4f", fukkaku));
}

void TFormRyuseiSetter::btnHoiFukkaku2RADECClick(QObject* /*Sender*/) {
    UcelestialNew::TCelestial cel;
    double hoikaku = 0, fukkaku = 0;
    if (!ReadCheckRecord(cel) || !TryStrToFloat(Text("edHoikaku2"), hoikaku) ||
        !TryStrToFloat(Text("edFukkaku2"), fukkaku))
        return;
    double ra = 0, dec = 0, dist2 = 0;
    UcelestialNew::HoiFukkaku2RADEC(cel, ra, dec, hoikaku, fukkaku, dist2);
    memo("MemoCheck")
        ->Add(Format(" (%10.4f,%10.4f) -> (%8.4f %8.4f) %15.7e", hoikaku, fukkaku, ra, dec, dist2));
    SetText("edRA3", Format("%9.4f", ra));
    SetText("edDEC3", Format("%9.4f", dec));
}

void TFormRyuseiSetter::btnNearestShowersClick(QObject* /*Sender*/) {
    QWidget* window = w("FormShowers");
    window->show();
    window->raise();
    TMemo* m = memo("MemoShowers");
    m->Clear();
    const melvo::ShowerTable* table = host_.Showers();
    SetText("lblShowerTable", table ? table->title : std::string("none"));
    std::string why;
    const std::optional<melvo::FittedOrbit> f = host_.FittedMeteor(why);
    if (!f) {
        m->Add(why);
        return;
    }
    const melvo::MeteorOrbit& o = f->orbit;
    if (!o.ok) {
        m->Add(o.message);
        return;
    }
    m->Add(Format("fitted: RA_g %.3f  Dec_g %.3f deg (J2000)", o.raGeoDeg, o.decGeoDeg));
    m->Add(Format("        V_g %.2f km/s  solar longitude %.3f deg", o.vgKms, o.solLonDeg));
    if (!table) {
        m->Add(std::string("no shower table: ") + melvo::kEstablishedShowersFile + " not read");
        return;
    }
    const melvo::ShowerCandidate* member = f->Member();
    m->Add(member ? "member of " + table->showers[member->index].code + " (" +
                        table->showers[member->index].name + ")"
                  : std::string("sporadic"));
    for (const std::string& line : melvo::NearestShowerLines(f->showers, *table)) m->Add(line);
}

void TFormRyuseiSetter::btnUseFittedRadiantClick(QObject* Sender) {
    TMemo* m = memo("MemoShowers");
    std::string why;
    const std::optional<melvo::FittedOrbit> f = host_.FittedMeteor(why);
    if (!f || !f->orbit.ok) {
        m->Add(f ? f->orbit.message : why);
        return;
    }
    // The radiant the direction of motion is computed from here is the one seen from the
    // ground at the time (no zenith attraction taken out), with the trail's own speed, so
    // that the fitted trail's direction comes back at its place and time.
    const melvo::MeteorOrbit& o = f->orbit;
    SetText("edMeteorName", "fitted");
    SetText("edRA", Format("%9.5f", o.raDateDeg / 15.0));
    SetText("edDEC", Format("%9.5f", o.decDateDeg));
    SetText("edVelocityTry", Format("%9.5f", o.speedKms));
    btnSetStarClick(Sender);
    pages("PageControl1")->setCurrentIndex(0);
    m->Add(
        Format("parameters: the fitted radiant, RA %.4f h  Dec %.4f deg (apparent, of "
               "date)  V %.2f km/s",
               o.raDateDeg / 15.0, o.decDateDeg, o.speedKms));
}

void TFormRyuseiSetter::btnLoadShowersClick(QObject* /*Sender*/) {
    melvo::TFileDialog dialog;
    dialog.objectName = "OpenDialogShowers";
    dialog.initialDir = host_.ProgramFolder();
    dialog.filter = "shower lists|*.txt;*.psv;*.csv|all files|*.*";
    dialog.title = "shower table or IAU MDC list";
    if (!host_.Seams().ExecuteDialog(dialog)) return;
    std::string message;
    if (!host_.LoadShowers(dialog.fileName, message)) {
        host_.Seams().ShowErrorMessage(message);
        return;
    }
    SetText("lblShowerTable", host_.Showers()->title);
    memo("MemoShowers")->Add(message);
}
