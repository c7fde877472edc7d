/*
 * Applies a shower's radiant, an observing place and a local time to the shared celestial unit and
 * shows and logs the resulting direction. Values travel in two stages: the selector or the user
 * fills text fields, and an apply handler parses them into the unit, which the direction and the
 * parameter summary are then taken from. A text typed but not applied therefore has no effect on a
 * result. The second page bypasses the unit and converts through a local record. The fitted meteor
 * and the shower table come from the host. Handlers started by signals go through RunHandler,
 * while handlers that call each other do so directly.
 */
#include "window/sky/tformryuseisetter.h"

#include <QAbstractButton>
#include <QShowEvent>
#include <algorithm>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "window/widgets/edittext.h"

using melvo::Format;
using melvo::TMemo;
using melvo::TryStrToFloat;
using melvo::TryStrToInt;

void TFormRyuseiSetter::BuildLayout() {
    page.Build(*this, this);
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
    // The controls must exist first, because ConnectHandlers reads the pointers in page.
    BuildLayout();
    ConnectHandlers();
}

void TFormRyuseiSetter::ConnectHandlers() {
    // Passing the button on as sender lets one handler serve several buttons, and going through
    // RunHandler keeps a handler's exception out of Qt's event loop.
    const auto onClick = [this](QAbstractButton* b, void (TFormRyuseiSetter::*h)(QObject*)) {
        connect(b, &QAbstractButton::clicked, this, [this, b, h] { RunHandler(h, b); });
    };
    onClick(page.getRadiant, &TFormRyuseiSetter::btnGetHoshatenClick);
    // Forward and back share a handler, which compares its sender with page.back to choose the
    // sign of the step.
    onClick(page.forward, &TFormRyuseiSetter::btnFWDClick);
    onClick(page.back, &TFormRyuseiSetter::btnFWDClick);
    onClick(page.showMeteor, &TFormRyuseiSetter::btnShowMeteorClick);
    onClick(page.setStar, &TFormRyuseiSetter::btnSetStarClick);
    onClick(page.allowMeteorChange, &TFormRyuseiSetter::cbxChangeMeteorClick);
    onClick(page.allowObsChange, &TFormRyuseiSetter::cbxChangeObsClick);
    onClick(page.changeObs, &TFormRyuseiSetter::btnChangeObsClick);
    onClick(page.toDirection, &TFormRyuseiSetter::btnRADEC2HoiFukkakuClick);
    onClick(page.toRadiant, &TFormRyuseiSetter::btnHoiFukkaku2RADECClick);
    onClick(page.nearestShowers, &TFormRyuseiSetter::btnNearestShowersClick);
    onClick(page.loadShowers, &TFormRyuseiSetter::btnLoadShowersClick);
    onClick(page.useFittedRadiant, &TFormRyuseiSetter::btnUseFittedRadiantClick);
    auto* s = page.chooser;
    // valueChanged also fires when code moves the selector, but not when the value set equals the
    // current one.
    connect(s, &QScrollBar::valueChanged, this,
            [this, s] { RunHandler(&TFormRyuseiSetter::sbrChangeMeteorChange, s); });
}

void TFormRyuseiSetter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous()) RunHandler(&TFormRyuseiSetter::FormShow, this);
}

// A handler called from inside another has no catch of its own: its exception also ends the outer
// handler and arrives here as one message. Whatever was done before the throw stays done, so
// handlers check their input before they write fields.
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
    // The reader fills message in both cases: as the log text on success and as the reason on
    // failure.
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
    auto* s = page.chooser;
    // The list has at least one shower by now, so 1 is valid both for the handler this may trigger
    // and within the range set next.
    s->setValue(1);
    s->setRange(1, celestial_.nMeteor);

    // Called directly because the selector may already have stood at 1, in which case no signal
    // has filled the fields.
    sbrChangeMeteorChange(Sender);
    btnSetStarClick(Sender);

    // The two arrays are paired by position, so an entry added or moved in one needs the same
    // change in the other and in the loop's count. The copy comes after the selector's handler so
    // that the second page starts with the first shower's radiant.
    const QLineEdit* from[] = {page.date[0], page.date[1], page.date[2], page.date[3], page.date[4],
                               page.date[5], page.ra,      page.dec,     page.obsLon,  page.obsLat};
    QLineEdit* to[] = {page.checkDate[0], page.checkDate[1], page.checkDate[2], page.checkDate[3],
                       page.checkDate[4], page.checkDate[5], page.checkRa,      page.checkDec,
                       page.checkLon,     page.checkLat};
    for (int k = 0; k < 10; ++k) melvo::Show(to[k], melvo::TextOf(from[k]));
    page.pages->setCurrentIndex(0);
}

// When the window is already open, show() sends no show event, so FormShow does not run: the date
// changes and the chosen shower stays. A hidden window goes through FormShow and returns to the
// first shower.
void TFormRyuseiSetter::ShowForEvent(const std::string (&dateTexts)[6]) {
    for (int k = 0; k < 6; ++k) melvo::Show(page.date[k], dateTexts[k]);
    // Not modal: both windows stay usable.
    show();
    raise();
    activateWindow();
}

void TFormRyuseiSetter::FormShow(QObject* Sender) {
    // Moving the selector runs its change handler; staying at 1 does not.
    page.chooser->setValue(1);
    // Applies what the fields hold. If the selector was already at 1, parameters typed earlier are
    // still there and are applied again.
    btnSetStarClick(Sender);
}

void TFormRyuseiSetter::sbrChangeMeteorChange(QObject* /*Sender*/) {
    // The selector's value is used directly as the index, so the list counts from 1, matching the
    // range set in FormCreate.
    const int p = page.chooser->value();
    const UcelestialNew::Tmeteor& m = celestial_.meteorList[p];
    melvo::Show(page.meteorName, m.name);
    melvo::Show(page.ra, Format("%9.5f", m.RA));
    melvo::Show(page.dec, Format("%9.5f", m.Dec));
    // The speed goes to the trial field only; btnSetStarClick copies it to page.velocity, the one
    // that is logged.
    melvo::Show(page.velocityTry, Format("%9.5f", m.velocity));
}

void TFormRyuseiSetter::cbxChangeMeteorClick(QObject* /*Sender*/) {
    // The box only locks or unlocks the controls; unticking it neither restores the texts nor
    // undoes parameters already applied.
    const bool on = page.allowMeteorChange->isChecked();
    for (QWidget* c : std::initializer_list<QWidget*>{page.meteorName, page.ra, page.dec,
                                                      page.velocityTry, page.setStar})
        c->setEnabled(on);
}

void TFormRyuseiSetter::cbxChangeObsClick(QObject* /*Sender*/) {
    const bool on = page.allowObsChange->isChecked();
    for (QWidget* c : std::initializer_list<QWidget*>{page.obsLon, page.obsLat, page.changeObs})
        c->setEnabled(on);
}

void TFormRyuseiSetter::btnSetStarClick(QObject* Sender) {
    double ra = 0, dec = 0, velocity = 0;
    // All three numbers are parsed before anything is applied, so one bad text leaves the unit
    // with its former radiant and name.
    if (!TryStrToFloat(melvo::TextOf(page.ra), ra) ||
        !TryStrToFloat(melvo::TextOf(page.dec), dec) ||
        !TryStrToFloat(melvo::TextOf(page.velocityTry), velocity))
        return;
    const std::string gun = host_.ObserverName();

    celestial_.SetRADEC(ra, dec);
    celestial_.SetMeteorName(melvo::TextOf(page.meteorName));
    melvo::Show(page.velocity, melvo::TextOf(page.velocityTry));
    // This rewrites the parameters memo from the unit, so it must run before the lines are read
    // below.
    btnShowMeteorClick(Sender);

    const TMemo* m1 = page.parameters;
    std::string line;
    // Takes the name and the radiant; the third line, the observing point, is left out of the log.
    for (int k = 0; k < std::min(2, m1->Count()); ++k) line += melvo::Trim(m1->Line(k)) + " ";
    host_.AddLogLine(line);
    // A heading for the lines btnGetHoshatenClick logs: ten names for its ten values in the same
    // order, with JST over the decimal day. A column added to one must be added to the other.
    host_.AddLogLine(
        Format("yyyy_%s mn_%s md_%s hh_%s mm_%s ss_%s JST_%s hoikaku_%s fukkaku_%s vel_%s", gun,
               gun, gun, gun, gun, gun, gun, gun, gun, gun));
}

void TFormRyuseiSetter::btnShowMeteorClick(QObject* /*Sender*/) {
    std::string name;
    celestial_.GetMeteorName(name);
    double ra = 0, dec = 0, lat = 0, lon = 0;
    celestial_.GetRADEC(ra, dec);
    // Latitude comes first in this call and in SetObsLatLon, while the memo and the fields put
    // longitude first. Both are doubles, so the compiler would not notice a swap.
    celestial_.GetObsLatLon(lat, lon);
    TMemo* m1 = page.parameters;
    m1->Clear();
    m1->Add(Format("%s", name));
    m1->Add(Format("放射点:  赤経%9.5f 赤緯%9.5f", ra, dec));
    m1->Add(Format("観測点:  東経%9.5f 北緯%9.5f", lon, lat));
}

void TFormRyuseiSetter::btnChangeObsClick(QObject* Sender) {
    double lon = 0, lat = 0;
    if (!TryStrToFloat(melvo::TextOf(page.obsLon), lon) ||
        !TryStrToFloat(melvo::TextOf(page.obsLat), lat))
        return;
    celestial_.SetObsLatLon(lat, lon);
    btnShowMeteorClick(Sender);
}

namespace {

// The date is zero-padded in the message: 2023, 2, 30 reads "2023-02-30 is not a date".
[[noreturn]] void RefuseDate(int year, int month, int day) {
    throw melvo::EConvertError(
        Format("%.4d-%.2d-%.2d is not a date (month 1..12, day within the month, years 1..9999)",
               year, month, day));
}

}  // namespace

void TFormRyuseiSetter::btnGetHoshatenClick(QObject* /*Sender*/) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Here the seconds must be a whole number, while the second page accepts a fraction. A text
    // that is not a number ends the handler quietly; a day that does not exist raises a message.
    if (!TryStrToInt(melvo::TextOf(page.date[0]), year) ||
        !TryStrToInt(melvo::TextOf(page.date[1]), month) ||
        !TryStrToInt(melvo::TextOf(page.date[2]), day) ||
        !TryStrToInt(melvo::TextOf(page.date[3]), hour) ||
        !TryStrToInt(melvo::TextOf(page.date[4]), minute) ||
        !TryStrToInt(melvo::TextOf(page.date[5]), second))
        return;
    // A logged line must name a day that exists.
    if (!UcelestialNew::IsCalendarDate(year, month, day)) RefuseDate(year, month, day);

    // The calculations take no arguments and work from what the unit holds, so the time has to be
    // set before them. Radiant and place are those last applied.
    celestial_.SetObsDateTime(year, month, day, hour, minute, second);
    celestial_.CalHourAngle();
    const double fukkaku = celestial_.CalFukkaku();
    const double hoikaku = celestial_.CalHoikaku();
    melvo::Show(page.azimuth, Format("%9.4f", hoikaku));
    melvo::Show(page.dip, Format("%9.4f", fukkaku));

    // The decimal day is local time: no offset applied.
    const double decimalDay = day + (hour + (minute + second / 60.0) / 60.0) / 24.0;
    // On day 14 at 18:30:00 the decimal day is 14 + 18.5 / 24 = 14.7708333. Direction and speed
    // are logged as the texts shown, so log and window agree to the digit.
    host_.AddLogLine(Format("%.4d %.2d %.2d %.2d %.2d %.2d %15.7f %s %s %s", year, month, day, hour,
                            minute, second, decimalDay, melvo::TextOf(page.azimuth),
                            melvo::TextOf(page.dip), melvo::TextOf(page.velocity)));
}

void TFormRyuseiSetter::btnFWDClick(QObject* Sender) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, dt = 0;
    if (!TryStrToInt(melvo::TextOf(page.date[0]), year) ||
        !TryStrToInt(melvo::TextOf(page.date[1]), month) ||
        !TryStrToInt(melvo::TextOf(page.date[2]), day) ||
        !TryStrToInt(melvo::TextOf(page.date[3]), hour) ||
        !TryStrToInt(melvo::TextOf(page.date[4]), minute) ||
        !TryStrToInt(melvo::TextOf(page.step), dt))
        return;
    if (!UcelestialNew::IsCalendarDate(year, month, day)) RefuseDate(year, month, day);
    // Widened before the sign is changed, since negating the lowest int would overflow. A step of
    // 10 gives -10 for the back button, and a negative step typed in reverses both buttons.
    const long long step = Sender == page.back ? -static_cast<long long>(dt) : dt;
    UcelestialNew::LocalDateTime t{year, month, day, hour, minute};
    if (!UcelestialNew::StepMinutes(t, step))
        throw melvo::EConvertError("the step leaves the years 1..9999");

    // Nothing is written until the step has succeeded, so a refused one leaves the fields alone.
    // All five are rewritten because minutes can carry up to the year: 2023-12-31 23:55 plus 10
    // becomes 2024-01-01 00:05. The seconds field is not touched.
    melvo::Show(page.date[0], Format("%.4d", t.year));
    melvo::Show(page.date[1], Format("%.2d", t.month));
    melvo::Show(page.date[2], Format("%.2d", t.day));
    melvo::Show(page.date[3], Format("%.2d", t.hour));
    melvo::Show(page.date[4], Format("%.2d", t.minute));
    btnGetHoshatenClick(Sender);
}

bool TFormRyuseiSetter::ReadCheckRecord(UcelestialNew::TCelestial& cel) const {
    // Clears what the record held before. Reading stops at the first bad text, so after false the
    // record is only partly filled and callers must not use it. RA and Dec are left for the caller
    // to set.
    cel = UcelestialNew::TCelestial{};
    cel.timeZone = UcelestialNew::jstHours;
    return TryStrToFloat(melvo::TextOf(page.checkLat), cel.latitude) &&
           TryStrToFloat(melvo::TextOf(page.checkLon), cel.longitude) &&
           TryStrToInt(melvo::TextOf(page.checkDate[0]), cel.year) &&
           TryStrToInt(melvo::TextOf(page.checkDate[1]), cel.month) &&
           TryStrToInt(melvo::TextOf(page.checkDate[2]), cel.day) &&
           TryStrToInt(melvo::TextOf(page.checkDate[3]), cel.hour) &&
           TryStrToInt(melvo::TextOf(page.checkDate[4]), cel.minute) &&
           TryStrToFloat(melvo::TextOf(page.checkDate[5]), cel.second);
}

void TFormRyuseiSetter::btnRADEC2HoiFukkakuClick(QObject* /*Sender*/) {
    UcelestialNew::TCelestial cel;
    if (!ReadCheckRecord(cel) || !TryStrToFloat(melvo::TextOf(page.checkDec), cel.Dec) ||
        !TryStrToFloat(melvo::TextOf(page.checkRa), cel.RA))
        return;
    double hoikaku = 0, fukkaku = 0;
    UcelestialNew::RADEC2HoiFukkaku(cel, hoikaku, fukkaku);
    // These are the fields the reverse conversion reads, so pressing the other button next
    // converts this result back, from values rounded to four decimals.
    melvo::Show(page.checkAzimuth, Format("%10.4f", hoikaku));
    melvo::Show(page.checkDip, Format("%10.4f", fukkaku));
}

void TFormRyuseiSetter::btnHoiFukkaku2RADECClick(QObject* /*Sender*/) {
    UcelestialNew::TCelestial cel;
    double hoikaku = 0, fukkaku = 0;
    if (!ReadCheckRecord(cel) || !TryStrToFloat(melvo::TextOf(page.checkAzimuth), hoikaku) ||
        !TryStrToFloat(melvo::TextOf(page.checkDip), fukkaku))
        return;
    double ra = 0, dec = 0, dist2 = 0;
    UcelestialNew::HoiFukkaku2RADEC(cel, ra, dec, hoikaku, fukkaku, dist2);
    page.checkLog->Add(
        Format(" (%10.4f,%10.4f) -> (%8.4f %8.4f) %15.7e", hoikaku, fukkaku, ra, dec, dist2));
    // The results have fields of their own, so the RA and Dec entered for the forward conversion
    // stay for comparison.
    melvo::Show(page.resultRa, Format("%9.4f", ra));
    melvo::Show(page.resultDec, Format("%9.4f", dec));
}

void TFormRyuseiSetter::btnNearestShowersClick(QObject* /*Sender*/) {
    // Shown before any work, so that the reasons for an early return below appear in a visible
    // window.
    QWidget* window = page.showersWindow;
    window->show();
    window->raise();
    TMemo* m = page.showers;
    m->Clear();
    const melvo::ShowerTable* table = host_.Showers();
    page.showerTable->setText(QString::fromStdString(table ? table->title : std::string("none")));
    std::string why;
    const std::optional<melvo::FittedOrbit> f = host_.FittedMeteor(why);
    if (!f) {
        m->Add(why);
        return;
    }
    const melvo::MeteorOrbit& o = f->orbit;
    // An orbit can be returned and still have failed; its own message then gives the reason, not
    // why.
    if (!o.ok) {
        m->Add(o.message);
        return;
    }
    m->Add(Format("fitted: RA_g %.3f  Dec_g %.3f deg (J2000)", o.raGeoDeg, o.decGeoDeg));
    m->Add(Format("        V_g %.2f km/s  solar longitude %.3f deg", o.vgKms, o.solLonDeg));
    // The fitted radiant needs no table, so it is listed before this check; everything below
    // dereferences table.
    if (!table) {
        m->Add(std::string("no shower table: ") + melvo::kDefaultShowersFile + " not read");
        return;
    }
    // The member's index is a position in the table's list, so it has meaning only with the table
    // the orbit was compared with. No member means sporadic.
    const melvo::ShowerCandidate* member = f->Member();
    m->Add(member ? "member of " + table->showers[member->index].code + " (" +
                        table->showers[member->index].name + ")"
                  : std::string("sporadic"));
    for (const std::string& line : melvo::NearestShowerLines(f->showers, *table)) m->Add(line);
}

void TFormRyuseiSetter::btnUseFittedRadiantClick(QObject* Sender) {
    TMemo* m = page.showers;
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
    // The observing point becomes the place the trail's radiant was reduced at (the point
    // under the mirror point), so that the conversion gives the fitted direction back there.
    const std::optional<melvo::MeteorSite> site = host_.FittedSite();
    // The place is applied first, so the summary that btnSetStarClick writes already shows it.
    // Without a site the former observing point stays in use.
    if (site) {
        melvo::Show(page.obsLon, Format("%9.5f", site->lonDeg));
        melvo::Show(page.obsLat, Format("%9.5f", site->latDeg));
        btnChangeObsClick(Sender);
    }
    melvo::Show(page.meteorName, "fitted");
    // The field holds RA in hours and the orbit gives degrees: 83.25 / 15 = 5.55 h.
    melvo::Show(page.ra, Format("%9.5f", o.raDateDeg / 15.0));
    melvo::Show(page.dec, Format("%9.5f", o.decDateDeg));
    melvo::Show(page.velocityTry, Format("%9.5f", o.speedKms));
    // Applies the texts just written, so the unit gets values rounded to five decimals. It works
    // with the change box unticked too, because a disabled field only refuses typing.
    btnSetStarClick(Sender);
    page.pages->setCurrentIndex(0);
    m->Add(
        Format("parameters: the fitted radiant, RA %.4f h  Dec %.4f deg (apparent, of "
               "date)  V %.2f km/s",
               o.raDateDeg / 15.0, o.decDateDeg, o.speedKms));
    if (site)
        m->Add(Format("observing point: under the mirror point, lon %.5f  lat %.5f deg",
                      site->lonDeg, site->latDeg));
}

void TFormRyuseiSetter::btnLoadShowersClick(QObject* /*Sender*/) {
    melvo::TFileDialog dialog;
    dialog.objectName = "OpenDialogShowers";
    dialog.initialDir = host_.ProgramFolder();
    dialog.filter = "shower lists|*.txt;*.psv;*.csv|all files|*.*";
    dialog.title = "shower table or IAU MDC list";
    if (!host_.Seams().ExecuteDialog(dialog)) return;
    std::string message;
    // A failed read keeps the table in use, and the title shown stays right.
    if (!host_.LoadShowers(dialog.fileName, message)) {
        host_.Seams().ShowErrorMessage(message);
        return;
    }
    // Showers() can return null, but not directly after a successful load, which has just set the
    // table. The list of nearest showers is not redone here; that waits for
    // btnNearestShowersClick.
    page.showerTable->setText(QString::fromStdString(host_.Showers()->title));
    page.showers->Add(message);
}
