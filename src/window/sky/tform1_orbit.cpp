// "orbit / shower": the geocentric radiant, V_g, heliocentric orbit and shower membership of
// the drawn trail, and the shower table they are compared with.
#include <iterator>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "window/app/tform1.h"
#include "window/fitting/fittextsio.h"
#include "window/widgets/edittext.h"

namespace {

/// The orbit page's settings: field, the user's settings key, what it is, and the name its
/// validator gives it (EventTime and AssociationSettings::IsValid, as melvo-fit's options).
struct OrbitSetting {
    QLineEdit* OrbitPage::*field;
    const char* key;
    const char* what;
    const char* setting;
};
constexpr OrbitSetting kOrbitSettings[] = {
    {&OrbitPage::timeZone, "orbitTzHours", "the time zone (hours ahead of UTC)", "tz"},
    {&OrbitPage::dut1, "orbitDut1Sec", "DUT1 (UT1 - UTC, seconds)", "dut1"},
    {&OrbitPage::solarWindow, "orbitSolLonWindowDeg", "the solar longitude window (degrees)",
     "sol-window"},
    {&OrbitPage::dispersion, "orbitDispersionDeg", "the radiant dispersion (degrees)",
     "dispersion"},
};

/// The settings' values in kOrbitSettings order as the sky reduction takes them.
void OrbitSettingsOf(const double (&v)[std::size(kOrbitSettings)], melvo::EventTime& t,
                     melvo::AssociationSettings& a) {
    t.tzHours = v[0];
    t.dut1Sec = v[1];
    a.solLonWindowDeg = v[2];
    a.dispersionDeg = v[3];
}

/// The one-line reason why the settings cannot be used (naming the field), or "".
std::string OrbitSettingsFault(const double (&v)[std::size(kOrbitSettings)],
                               const OrbitPage& page) {
    melvo::EventTime t;
    melvo::AssociationSettings a;
    OrbitSettingsOf(v, t, a);
    std::string why;
    if (t.IsValid(&why) && a.IsValid(&why)) return "";
    for (const OrbitSetting& s : kOrbitSettings)
        if (why.rfind(std::string(s.setting) + ":", 0) == 0)
            return "orbit: " + why + " (" + (page.*s.field)->objectName().toStdString() + ")";
    return "orbit: " + why;
}

}  // namespace

void TForm1::RestoreOrbitSettings() {
    for (const OrbitSetting& s : kOrbitSettings) {
        double v = 0.0;
        const std::string text = userSettings.Get(s.key);
        if (!melvo::TryStrToFloat(text, v)) continue;
        // The value is shown where it is good with the others as the page holds them.
        double values[std::size(kOrbitSettings)] = {};
        for (std::size_t k = 0; k < std::size(kOrbitSettings); ++k)
            melvo::TryStrToFloat(melvo::TextOf(orbitPage.*kOrbitSettings[k].field), values[k]);
        values[static_cast<std::size_t>(&s - kOrbitSettings)] = v;
        if (OrbitSettingsFault(values, orbitPage).empty()) melvo::Show(orbitPage.*s.field, text);
    }
}

std::optional<melvo::FittedOrbit> TForm1::FittedMeteor(std::string& why) {
    double values[std::size(kOrbitSettings)] = {};
    for (std::size_t k = 0; k < std::size(kOrbitSettings); ++k) {
        const OrbitSetting& s = kOrbitSettings[k];
        const QLineEdit* field = orbitPage.*s.field;
        if (!melvo::TryStrToFloat(melvo::TextOf(field), values[k])) {
            why = melvo::Format("orbit: %s must be a number (%s)", s.what,
                                field->objectName().toStdString());
            return std::nullopt;
        }
    }
    why = OrbitSettingsFault(values, orbitPage);
    if (!why.empty()) return std::nullopt;
    melvo::EventTime t;
    const auto date = mapPage.DateTexts();
    const std::optional<melvo::FlatTrail> drawn =
        melvo::session::DrawnTrailOf(melvo::ReadFitTexts(fitPage));
    if (!drawn || !melvo::TryStrToInt(date[0], t.year) || !melvo::TryStrToInt(date[1], t.month) ||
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
    melvo::AssociationSettings settings;
    OrbitSettingsOf(values, t, settings);
    const std::optional<melvo::fit::FitOutcome> answer = Answer();
    return melvo::OrbitOfAnswer(*drawn, session.Stations().sourceList[1],
                                answer ? &*answer : nullptr, t, Showers(), settings);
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
