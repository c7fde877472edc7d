// "orbit / shower": the geocentric radiant, V_g, heliocentric orbit and shower membership of
// the drawn trail, and the shower table they are compared with.
#include "window/sky/orbitcontroller.h"

#include <cmath>
#include <iterator>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "window/fitting/longwork.h"
#include "window/sky/orbitinputs.h"
#include "window/sky/tformryuseisetter.h"
#include "window/widgets/edittext.h"

namespace {

/// The orbit page's settings: field, the user's settings key and what it is. Their ranges
/// are their structs' validators' (EventTime and AssociationSettings::IsValid), as melvo-fit's.
struct OrbitSetting {
    QLineEdit* OrbitPage::*field;
    const char* key;
    const char* what;
};
// The row order is a contract: row k is also entry k of at in SettingFault and of values in
// ReadOrbitInputs. Row 2, the solar window, is therefore checked as a.solLonWindowDeg through
// at[2] and read back as values[2]. Moving or adding a row means changing both places.
constexpr OrbitSetting kOrbitSettings[] = {
    {&OrbitPage::timeZone, "orbitTzHours", "the time zone (hours ahead of UTC)"},
    {&OrbitPage::dut1, "orbitDut1Sec", "DUT1 (UT1 - UTC, seconds)"},
    {&OrbitPage::solarWindow, "orbitSolLonWindowDeg", "the solar longitude window (degrees)"},
    {&OrbitPage::dispersion, "orbitDispersionDeg", "the radiant dispersion (degrees)"},
};

/// Setting k at value v, the others at their defaults, through its validator: "" when it is
/// good, else the reason.
std::string SettingFault(std::size_t k, double v) {
    // Fresh defaults for both structs mean a refusal can be put down to setting k, whatever the
    // other fields hold.
    melvo::EventTime t;
    melvo::AssociationSettings a;
    double* at[] = {&t.tzHours, &t.dut1Sec, &a.solLonWindowDeg, &a.dispersionDeg};
    *at[k] = v;
    std::string why;
    // The second validator runs just when the first accepts, so why holds the message of the one
    // that refused. Callers read an empty string as good, so a validator has to fill why whenever
    // it returns false.
    if (t.IsValid(&why) && a.IsValid(&why)) return "";
    return why;
}

}  // namespace

void OrbitController::RestoreOrbitSettings() {
    for (std::size_t k = 0; k < std::size(kOrbitSettings); ++k) {
        const OrbitSetting& s = kOrbitSettings[k];
        double v = 0.0;
        const std::string text = state.userSettings.Get(s.key);
        // A stored text that does not parse, or that its validator refuses, is passed over, and
        // the field keeps the text it already shows.
        if (melvo::TryStrToFloat(text, v) && SettingFault(k, v).empty())
            melvo::Show(orbitPage.*s.field, text);
    }
}

namespace melvo {

// Settings are read first, then trail and date, and the first failure ends the read with its
// reason in why. On success why is left untouched. With trail false the six trail fields are not
// looked at and in.drawn keeps its defaults.
std::optional<OrbitInputs> ReadOrbitInputs(const OrbitPage& orbitPage,
                                           const MapPageControls& mapPage, bool trail,
                                           std::string& why) {
    double values[std::size(kOrbitSettings)] = {};
    for (std::size_t k = 0; k < std::size(kOrbitSettings); ++k) {
        const OrbitSetting& s = kOrbitSettings[k];
        const QLineEdit* field = orbitPage.*s.field;
        if (!TryStrToFloat(TextOf(field), values[k])) {
            why = Format("orbit: %s must be a number (%s)", s.what,
                         field->objectName().toStdString());
            return std::nullopt;
        }
        const std::string fault = SettingFault(k, values[k]);
        if (!fault.empty()) {
            why = "orbit: " + fault + " (" + field->objectName().toStdString() + ")";
            return std::nullopt;
        }
    }
    OrbitInputs in;
    FlatTrail& drawn = in.drawn;
    EventTime& t = in.t;
    const auto& tr = mapPage.trail;
    const auto date = mapPage.DateTexts();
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

// The trail texts must stay last: KeepFitOrbit cuts them off the end by their count to compare
// just the settings and the date.
std::vector<std::string> OrbitInputTexts(const OrbitPage& orbitPage,
                                         const MapPageControls& mapPage) {
    std::vector<std::string> out;
    for (const OrbitSetting& s : kOrbitSettings) out.push_back(TextOf(orbitPage.*s.field));
    for (const std::string& d : mapPage.DateTexts()) out.push_back(d);
    for (const QLineEdit* e : mapPage.trail) out.push_back(TextOf(e));
    return out;
}

// The comparison is by text, not value: changing "9" to "9.0" gives another key, and the orbit is
// worked out again although the number is the same.
std::vector<std::string> OrbitKey(const OrbitPage& orbitPage, const MapPageControls& mapPage,
                                  const std::optional<fit::FitOutcome>& answer,
                                  const ShowerTable* showers) {
    std::vector<std::string> out = OrbitInputTexts(orbitPage, mapPage);
    // A table is known here by its title and number of showers alone, so two tables that agree in
    // both give the same key. LoadShowers drops the kept orbit itself for that reason.
    out.push_back(showers ? showers->title + " " + std::to_string(showers->showers.size())
                          : std::string("no showers"));
    if (!answer || !answer->FromFit()) {
        out.push_back("no fit");
        return out;
    }
    const fit::Trail& b = answer->trail;
    // Seventeen decimals after the leading digit are enough to tell any two different doubles
    // apart, so even the smallest change in the fit's trail changes the key.
    out.push_back(Format("%.17e %.17e %.17e %.17e %.17e %.17e %.17e %d %d", b.xKm, b.yKm, b.zKm,
                         b.phiDeg, b.thetaDeg, b.velKms, answer->OrbitSpeedKms(),
                         static_cast<int>(answer->draws.size()), static_cast<int>(answer->model)));
    return out;
}

}  // namespace melvo

// Call this after ReadOrbitInputs has accepted the fields, since nothing is checked here. A
// setting is written just when its trimmed text differs from the stored one.
void OrbitController::RememberOrbitSettings() {
    for (const OrbitSetting& s : kOrbitSettings) {
        const std::string text = melvo::Trim(melvo::TextOf(orbitPage.*s.field));
        if (state.userSettings.Get(s.key) != text) state.userSettings.Set(s.key, text);
    }
}

// This looks up but never computes: once a field, the fit or the table has changed, the key
// differs and the caller gets none, while the old orbit stays stored under its old key.
std::optional<melvo::FittedOrbit> OrbitController::KeptOrbit() {
    if (!keptOrbit) return std::nullopt;
    if (keptOrbitKey != melvo::OrbitKey(orbitPage, mapPage, flow.Answer(), Showers()))
        return std::nullopt;
    return keptOrbit;
}

// Bad fields return none with why set, before anything is remembered or replaced. Otherwise the
// orbit comes from the cache if the key matches, or is reduced on the calling thread and stored
// with its key.
std::optional<melvo::FittedOrbit> OrbitController::FittedMeteor(std::string& why) {
    const std::optional<melvo::OrbitInputs> in =
        melvo::ReadOrbitInputs(orbitPage, mapPage, true, why);
    if (!in) return std::nullopt;
    // The settings are good: they are remembered for the next start.
    RememberOrbitSettings();
    const std::optional<melvo::fit::FitOutcome> answer = flow.Answer();
    // The spreads of an automatic fit's draws take long: the orbit is kept while the fields,
    // the fit and the shower table it came from stay (the auto fit works it out on its
    // worker; the result panel asks after every action).
    const melvo::ShowerTable* showers = Showers();
    std::vector<std::string> key = melvo::OrbitKey(orbitPage, mapPage, answer, showers);
    if (keptOrbit && keptOrbitKey == key) return keptOrbit;
    keptOrbit = melvo::OrbitOfAnswer(in->drawn, session.Stations().sourceList[1],
                                     answer ? &*answer : nullptr, in->t, showers, in->settings);
    keptOrbitKey = std::move(key);
    return keptOrbit;
}

// The fields go through the same reading as for the orbit, so a bad setting or date also means no
// site; the reason is dropped. Unlike FittedMeteor, this neither remembers settings nor touches
// the kept orbit.
std::optional<melvo::MeteorSite> OrbitController::FittedSite() {
    std::string why;
    const std::optional<melvo::OrbitInputs> in =
        melvo::ReadOrbitInputs(orbitPage, mapPage, true, why);
    if (!in) return std::nullopt;
    const melvo::FlatTrail& d = in->drawn;
    // As the orbit's reduction takes it: a fit's own point while it is the answer.
    const std::optional<melvo::fit::FitOutcome> answer = flow.Answer();
    if (answer && answer->OnEarth())
        return melvo::MeteorSite{answer->trail.lonDeg, answer->trail.latDeg, answer->trail.zKm};
    return melvo::SampleOfFlatTrail(d, session.Stations().sourceList[1]).site;
}

// The shipped table is read at the first call that needs it and then held. A failed read leaves
// showerTable empty, so the next call tries again. The pointer refers to the member itself, whose
// contents LoadShowers replaces; work that outlasts the call needs a copy.
const melvo::ShowerTable* OrbitController::Showers() {
    if (!showerTable) {
        melvo::ShowerTable shipped;
        std::string message;
        if (!melvo::ReadShowerTable(
                melvo::PathJoin(flow.ProgramFolder(), melvo::kDefaultShowersFile), shipped,
                message))
            return nullptr;
        showerTable = std::move(shipped);
    }
    return &*showerTable;
}

// Reading into a local first means a failed load leaves the earlier table and the kept orbit in
// place.
bool OrbitController::LoadShowers(const std::string& path, std::string& message) {
    melvo::ShowerTable t;
    if (!melvo::ReadShowerTable(path, t, message)) return false;
    showerTable = std::move(t);
    // Needed even though the table is part of the key: a file with the same title and shower count
    // would otherwise go on matching the orbit of the old table.
    keptOrbit.reset();
    return true;
}

// The report is cleared first, so on failure it shows the reason alone and no lines of an earlier
// orbit.
void OrbitController::ShowOrbitNow() {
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
    std::optional<melvo::fit::FitOutcome> answer;
    std::optional<melvo::ShowerTable> showers;
    std::vector<std::string> key;
    // Written by the job's work step and read by its finish step, which comes after it.
    melvo::FittedOrbit out;
};

}  // namespace

void OrbitController::btnOrbitClick(QObject* Sender) {
    // A kept orbit, or one without a fit's draws, is at hand; the spreads of thousands of
    // draws take seconds and are worked out on a worker, with the Stop button.
    const std::optional<melvo::FittedOrbit> kept = KeptOrbit();
    const std::optional<melvo::fit::FitOutcome> answer = flow.Answer();
    std::string why;
    const std::optional<melvo::OrbitInputs> in =
        melvo::ReadOrbitInputs(orbitPage, mapPage, true, why);
    // Unreadable fields also go this way: ShowOrbitNow reads them again and puts the reason in the
    // report.
    if (kept || !in || !answer || !answer->FromFit()) {
        ShowOrbitNow();
        return;
    }
    // The worker's path does not pass through FittedMeteor, so the settings just accepted are
    // remembered here.
    RememberOrbitSettings();
    auto d = std::make_shared<OrbitJobData>();
    d->in = *in;
    d->origin = session.Stations().sourceList[1];
    d->answer = answer;
    if (const melvo::ShowerTable* t = Showers()) d->showers = *t;
    // Taken before the work starts, so that if the user edits a field meanwhile, the result is
    // stored under the old inputs and KeptOrbit will not offer it for the new ones.
    d->key = melvo::OrbitKey(orbitPage, mapPage, flow.Answer(), Showers());

    auto job = std::make_shared<LongWorkJob>();
    // finish is stored inside the job, so capturing the shared pointer there would make the job
    // own itself and never be freed. The plain pointer is good for as long as the job that holds
    // finish exists.
    LongWorkJob* raw = job.get();
    job->sender = Sender;
    job->work = [d](melvo::FitSink& /*sink*/, const melvo::WorkControl* c) {
        d->out = melvo::OrbitOfAnswer(d->in.drawn, d->origin, d->answer ? &*d->answer : nullptr,
                                      d->in.t, d->showers ? &*d->showers : nullptr, d->in.settings,
                                      0, c ? &c->stop : nullptr);
        return !melvo::StopRequested(c);
    };
    // This touches widgets and the kept orbit, so it has to run on the window's thread.
    job->finish = [this, d, raw](bool ok) {
        QProgressBar* bar = progress;
        bar->setMaximum(1);
        // The stop flag is asked again besides ok, so a stop requested just after the work ended
        // still counts as stopped.
        const bool stood = ok && !raw->control.StopRequested();
        bar->setValue(stood ? 1 : 0);
        // A stopped reduction changed nothing: the page keeps what it showed.
        if (!stood) return;
        keptOrbit = d->out;
        keptOrbitKey = d->key;
        melvo::TMemo* m = orbitPage.report;
        m->Clear();
        // The lines are made with the job's own copy of the table, the one the orbit was compared
        // with, even if another has been loaded since.
        for (const std::string& line :
             melvo::FittedOrbitLines(d->out, d->showers ? &*d->showers : nullptr))
            m->Add(line);
    };
    job->stoppedLine = [this, Sender] {
        return flow.ActionCaption(Sender) +
               ": stopped while the orbit spreads were worked out; "
               "nothing changed";
    };
    // The spreads give no count: the bar runs as busy.
    progress->setVisible(true);
    // With minimum and maximum both 0, Qt draws a moving bar without a percentage; finish sets the
    // maximum back to 1 to end that.
    progress->setMaximum(0);
    flow.StartLongWork(job);
}

// The drawn trail is not required, so empty trail fields do not prevent a start. The settings,
// date and table are copied for KeepFitOrbit to compare at the end.
std::optional<AutoFitOrbits::Start> OrbitController::OrbitAtStart() {
    std::string noOrbit;
    const std::optional<melvo::OrbitInputs> in =
        melvo::ReadOrbitInputs(orbitPage, mapPage, false, noOrbit);
    if (!in) return std::nullopt;
    Start start{in->t, in->settings, melvo::OrbitInputTexts(orbitPage, mapPage), std::nullopt};
    if (const melvo::ShowerTable* t = Showers()) start.showers = *t;
    return start;
}

// The key is built from the fields and answer of this moment, so the fit's result must already be
// in both when this is called. If the settings, date or table changed since the start, the earlier
// kept orbit stays.
void OrbitController::KeepFitOrbit(const melvo::FittedOrbit& orbit, const Start& start) {
    std::vector<std::string> now = melvo::OrbitInputTexts(orbitPage, mapPage);
    // The count of leading texts that are settings or date: 4 + 6 = 10. The trail texts after them
    // are left out, as they may differ from those at the start.
    const std::size_t fixed = now.size() - mapPage.trail.size();
    const melvo::ShowerTable* showers = Showers();
    // Either both tables are absent or both are present with equal titles. The first half ensures
    // start.showers holds a table before its title is read.
    const bool sameShowers = (showers == nullptr) == !start.showers &&
                             (!showers || showers->title == start.showers->title);
    if (sameShowers &&
        std::equal(now.begin(), now.begin() + static_cast<long>(fixed), start.texts.begin())) {
        keptOrbit = orbit;
        keptOrbitKey = melvo::OrbitKey(orbitPage, mapPage, flow.Answer(), showers);
    }
}

// SetRyuseiSetter must have been called with a window before this, or the click throws.
void OrbitController::btnShowRyuseiSetterClick(QObject* /*Sender*/) {
    if (!FormRyuseiSetter) throw std::logic_error("the known-meteor window has not been created");
    const std::array<std::string, 6> shown = mapPage.DateTexts();
    const std::string date[] = {shown[0], shown[1], shown[2], shown[3], shown[4], shown[5]};
    FormRyuseiSetter->ShowForEvent(date);
}
