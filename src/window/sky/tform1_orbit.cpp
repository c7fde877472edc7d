// "orbit / shower": the geocentric radiant, V_g, heliocentric orbit and shower membership of
// the drawn trail, and the shower table they are compared with.
#include <cmath>
#include <iterator>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "window/app/tform1.h"
#include "window/fitting/longwork.h"
#include "window/sky/orbitinputs.h"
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

namespace melvo {

std::optional<OrbitInputs> ReadOrbitInputs(const TForm1& f, bool trail, std::string& why) {
    double values[std::size(kOrbitSettings)] = {};
    for (std::size_t k = 0; k < std::size(kOrbitSettings); ++k) {
        const OrbitSetting& s = kOrbitSettings[k];
        const QLineEdit* field = f.orbitPage.*s.field;
        if (!TryStrToFloat(TextOf(field), values[k]) || values[k] < s.lo || values[k] > s.hi) {
            why = Format("orbit: %s must be a number within %.0f..%.0f (%s)", s.what, s.lo, s.hi,
                         field->objectName().toStdString());
            return std::nullopt;
        }
    }
    OrbitInputs in;
    FlatTrail& drawn = in.drawn;
    EventTime& t = in.t;
    const auto& tr = f.mapPage.trail;
    const auto date = f.mapPage.DateTexts();
    const bool trailRead =
        !trail ||
        (TryStrToFloat(TextOf(tr[0]), drawn.xKm) && TryStrToFloat(TextOf(tr[1]), drawn.yKm) &&
         TryStrToFloat(TextOf(tr[2]), drawn.zKm) && TryStrToFloat(TextOf(tr[3]), drawn.phiDeg) &&
         TryStrToFloat(TextOf(tr[4]), drawn.thetaDeg) &&
         TryStrToFloat(TextOf(tr[5]), drawn.velKms));
    if (!trailRead || !TryStrToInt(date[0], t.year) || !TryStrToInt(date[1], t.month) ||
        !TryStrToInt(date[2], t.day) || !TryStrToInt(date[3], t.hour) ||
        !TryStrToInt(date[4], t.minute) || !TryStrToFloat(date[5], t.second)) {
        why = "orbit: no drawn trail (edXdraw .. edVelDraw) or no observation time";
        return std::nullopt;
    }
    t.tzHours = values[0];
    t.dut1Sec = values[1];
    in.settings.solLonWindowDeg = values[2];
    in.settings.dispersionDeg = values[3];
    return in;
}

std::vector<std::string> OrbitInputTexts(const TForm1& f) {
    std::vector<std::string> out;
    for (const OrbitSetting& s : kOrbitSettings) out.push_back(TextOf(f.orbitPage.*s.field));
    for (const std::string& d : f.mapPage.DateTexts()) out.push_back(d);
    for (const QLineEdit* e : f.mapPage.trail) out.push_back(TextOf(e));
    return out;
}

std::vector<std::string> OrbitKey(const TForm1& f, const ShowerTable* showers) {
    std::vector<std::string> out = OrbitInputTexts(f);
    out.push_back(showers ? showers->title + " " + std::to_string(showers->showers.size())
                          : std::string("no showers"));
    const auto& fit = f.session.LastEarthFit();
    if (!fit || !fit->found) {
        out.push_back("no fit");
        return out;
    }
    const earthfit::Trail& b = fit->best;
    out.push_back(Format("%.17e %.17e %.17e %.17e %.17e %.17e %d %d", b.xKm, b.yKm, b.zKm, b.phiDeg,
                         b.thetaDeg, b.velKms, static_cast<int>(fit->draws.size()),
                         static_cast<int>(fit->geometry)));
    return out;
}

}  // namespace melvo

void TForm1::RememberOrbitSettings() {
    for (const OrbitSetting& s : kOrbitSettings) {
        const std::string text = melvo::Trim(melvo::TextOf(orbitPage.*s.field));
        if (userSettings.Get(s.key) != text) userSettings.Set(s.key, text);
    }
}

std::optional<melvo::FittedOrbit> TForm1::KeptOrbit() {
    if (!keptOrbit) return std::nullopt;
    if (keptOrbitKey != melvo::OrbitKey(*this, Showers())) return std::nullopt;
    return keptOrbit;
}

std::optional<melvo::FittedOrbit> TForm1::FittedMeteor(std::string& why) {
    const std::optional<melvo::OrbitInputs> in = melvo::ReadOrbitInputs(*this, true, why);
    if (!in) return std::nullopt;
    // The settings are good: they are remembered for the next start.
    RememberOrbitSettings();
    const melvo::earthfit::EarthFitResult* fit =
        session.LastEarthFit() ? &*session.LastEarthFit() : nullptr;
    // The spreads of an automatic fit's draws take long: the orbit is kept while the fields,
    // the fit and the shower table it came from stay (the auto fit works it out on its
    // worker; the result panel asks after every action).
    const melvo::ShowerTable* showers = Showers();
    std::vector<std::string> key = melvo::OrbitKey(*this, showers);
    if (keptOrbit && keptOrbitKey == key) return keptOrbit;
    keptOrbit = melvo::OrbitOfDrawnSolution(in->drawn, session.Stations().sourceList[1], fit,
                                            nullptr, in->t, showers, in->settings);
    keptOrbitKey = std::move(key);
    return keptOrbit;
}

std::optional<melvo::MeteorSite> TForm1::FittedSite() {
    std::string why;
    const std::optional<melvo::OrbitInputs> in = melvo::ReadOrbitInputs(*this, true, why);
    if (!in) return std::nullopt;
    const melvo::FlatTrail& d = in->drawn;
    const auto& fit = session.LastEarthFit();
    // As the orbit's reduction takes it: the fit's own point while the fields hold its best
    // (to half their last digit).
    const auto holds = [](double fitted, double field) {
        return std::fabs(fitted - field) <= 0.0005 + 1e-9;
    };
    if (fit && fit->found && fit->geometry == melvo::earthfit::Geometry::Earth &&
        holds(fit->best.xKm, d.xKm) && holds(fit->best.yKm, d.yKm) && holds(fit->best.zKm, d.zKm) &&
        holds(std::remainder(fit->best.phiDeg - d.phiDeg, 360.0), 0.0))
        return melvo::MeteorSite{fit->best.lonDeg, fit->best.latDeg, fit->best.zKm};
    return melvo::SampleOfFlatTrail(d, session.Stations().sourceList[1]).site;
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
    keptOrbit.reset();
    return true;
}

void TForm1::ShowOrbitNow() {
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

namespace {

/// What the orbit's worker reduces: copies of the window's inputs, so that the window may
/// go on meanwhile.
struct OrbitJobData {
    melvo::OrbitInputs in;
    Ulonlat::Tgeopos origin;
    std::optional<melvo::earthfit::EarthFitResult> fit;
    std::optional<melvo::ShowerTable> showers;
    std::vector<std::string> key;
    melvo::FittedOrbit out;
};

}  // namespace

void TForm1::btnOrbitClick(QObject* Sender) {
    // A kept orbit, or one without a fit's draws, is at hand; the spreads of thousands of
    // draws take seconds and are worked out on a worker, with the Stop button.
    const std::optional<melvo::FittedOrbit> kept = KeptOrbit();
    const auto& fit = session.LastEarthFit();
    std::string why;
    const std::optional<melvo::OrbitInputs> in = melvo::ReadOrbitInputs(*this, true, why);
    if (kept || !in || !fit || !fit->found) {
        ShowOrbitNow();
        return;
    }
    RememberOrbitSettings();
    auto d = std::make_shared<OrbitJobData>();
    d->in = *in;
    d->origin = session.Stations().sourceList[1];
    d->fit = fit;
    if (const melvo::ShowerTable* t = Showers()) d->showers = *t;
    d->key = melvo::OrbitKey(*this, Showers());

    auto job = std::make_shared<LongWorkJob>();
    LongWorkJob* raw = job.get();
    job->sender = Sender;
    job->work = [d](melvo::FitSink& /*sink*/, const melvo::WorkControl* c) {
        d->out = melvo::OrbitOfDrawnSolution(d->in.drawn, d->origin, d->fit ? &*d->fit : nullptr,
                                             nullptr, d->in.t, d->showers ? &*d->showers : nullptr,
                                             d->in.settings, 0, c ? &c->stop : nullptr);
        return !melvo::StopRequested(c);
    };
    job->finish = [this, d, raw](bool ok) {
        QProgressBar* bar = fitPage.progress;
        bar->setMaximum(1);
        const bool stood = ok && !raw->control.StopRequested();
        bar->setValue(stood ? 1 : 0);
        // A stopped reduction changed nothing: the page keeps what it showed.
        if (!stood) return;
        keptOrbit = d->out;
        keptOrbitKey = d->key;
        melvo::TMemo* m = orbitPage.report;
        m->Clear();
        for (const std::string& line :
             melvo::FittedOrbitLines(d->out, d->showers ? &*d->showers : nullptr))
            m->Add(line);
    };
    job->stoppedLine = [this, Sender] {
        return ActionCaption(Sender) +
               ": stopped while the orbit spreads were worked out; "
               "nothing changed";
    };
    // The spreads give no count: the bar runs as busy.
    fitPage.progress->setVisible(true);
    fitPage.progress->setMaximum(0);
    StartLongWork(job);
}
