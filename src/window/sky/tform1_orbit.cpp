// "orbit / shower": the geocentric radiant, V_g, heliocentric orbit and shower membership of
// the drawn trail, and the shower table they are compared with.
#include <iterator>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "window/app/tform1.h"
#include "window/widgets/edittext.h"

namespace {

/// The orbit page's settings: field, the user's settings key, its range and what it is.
struct OrbitSetting {
    QLineEdit* OrbitPage::*field;
    const char* key;
    double lo, hi;
    const char* what;
};
constexpr OrbitSetting kOrbitSettings[] = {
    {&OrbitPage::timeZone, "orbitTzHours", -14.0, 14.0, "the time zone (hours ahead of UTC)"},
    {&OrbitPage::dut1, "orbitDut1Sec", -1.0, 1.0, "DUT1 (UT1 - UTC, seconds)"},
    {&OrbitPage::solarWindow, "orbitSolLonWindowDeg", 0.0, 180.0,
     "the solar longitude window (degrees)"},
    {&OrbitPage::dispersion, "orbitDispersionDeg", 0.0, 90.0, "the radiant dispersion (degrees)"},
};

}  // namespace

void TForm1::RestoreOrbitSettings() {
    for (const OrbitSetting& s : kOrbitSettings) {
        double v = 0.0;
        const std::string text = userSettings.Get(s.key);
        if (melvo::TryStrToFloat(text, v) && v >= s.lo && v <= s.hi)
            melvo::Show(orbitPage.*s.field, text);
    }
}

std::optional<melvo::FittedOrbit> TForm1::FittedMeteor(std::string& why) {
    double values[std::size(kOrbitSettings)] = {};
    for (std::size_t k = 0; k < std::size(kOrbitSettings); ++k) {
        const OrbitSetting& s = kOrbitSettings[k];
        const QLineEdit* field = orbitPage.*s.field;
        if (!melvo::TryStrToFloat(melvo::TextOf(field), values[k]) || values[k] < s.lo ||
            values[k] > s.hi) {
            why = melvo::Format("orbit: %s must be a number within %.0f..%.0f (%s)", s.what, s.lo,
                                s.hi, field->objectName().toStdString());
            return std::nullopt;
        }
    }
    melvo::FlatTrail drawn;
    melvo::EventTime t;
    const auto& tr = mapPage.trail;
    const auto date = mapPage.DateTexts();
    if (!melvo::TryStrToFloat(melvo::TextOf(tr[0]), drawn.xKm) ||
        !melvo::TryStrToFloat(melvo::TextOf(tr[1]), drawn.yKm) ||
        !melvo::TryStrToFloat(melvo::TextOf(tr[2]), drawn.zKm) ||
        !melvo::TryStrToFloat(melvo::TextOf(tr[3]), drawn.phiDeg) ||
        !melvo::TryStrToFloat(melvo::TextOf(tr[4]), drawn.thetaDeg) ||
        !melvo::TryStrToFloat(melvo::TextOf(tr[5]), drawn.velKms) ||
        !melvo::TryStrToInt(date[0], t.year) || !melvo::TryStrToInt(date[1], t.month) ||
        !melvo::TryStrToInt(date[2], t.day) || !melvo::TryStrToInt(date[3], t.hour) ||
        !melvo::TryStrToInt(date[4], t.minute) || !melvo::TryStrToFloat(date[5], t.second)) {
        why = "orbit: no drawn trail (edXdraw .. edVelDraw) or no observation time";
        return std::nullopt;
    }
    // The settings are good: they are remembered for the next start.
    for (const OrbitSetting& s : kOrbitSettings) {
        const std::string text = melvo::Trim(melvo::TextOf(orbitPage.*s.field));
        if (userSettings.Get(s.key) != text) userSettings.Set(s.key, text);
    }
    t.tzHours = values[0];
    t.dut1Sec = values[1];
    melvo::AssociationSettings settings;
    settings.solLonWindowDeg = values[2];
    settings.dispersionDeg = values[3];
    return melvo::OrbitOfDrawnSolution(drawn, session.Stations().sourceList[1],
                                       session.LastEarthFit() ? &*session.LastEarthFit() : nullptr,
                                       nullptr, t, Showers(), settings);
}

const melvo::ShowerTable* TForm1::Showers() {
    if (!showerTable) {
        melvo::ShowerTable shipped;
        std::string message;
        if (!melvo::ReadShowerTable(
                melvo::PathJoin(Context().programFolder, melvo::kDefaultShowersFile), shipped,
                message))
            return nullptr;
        showerTable = std::move(shipped);
    }
    return &*showerTable;
}

bool TForm1::LoadShowers(const std::string& path, std::string& message) {
    melvo::ShowerTable t;
    if (!melvo::ReadShowerTable(path, t, message)) return false;
    showerTable = std::move(t);
    return true;
}

void TForm1::btnOrbitClick(QObject* /*Sender*/) {
    melvo::TMemo* m = orbitPage.report;
    m->Clear();
    std::string why;
    const std::optional<melvo::FittedOrbit> f = FittedMeteor(why);
    if (!f) {
        m->Add(why);
        return;
    }
    for (const std::string& line : melvo::FittedOrbitLines(*f, Showers())) m->Add(line);
}
