#include "cli/fitcommand.h"

#include <filesystem>

#include "app/settings.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textencoding.h"
#include "search/heightchooser.h"
#include "wavefront/wavefrontdefaults.h"

namespace melvo::cli {

namespace {

/// Progress of one batch to the caller; the report lines go nowhere (the summary lines are
/// taken from the session's results).
class CommandSink : public FitSink {
  public:
    CommandSink(FitProgress* progress, int batches) : progress_(progress), batches_(batches) {}
    void StartBatch(int b) { batch_ = b; }
    void Progress(int position, int maximum) override {
        if (maximum >= 0) maximum_ = maximum;
        if (progress_ && position > 0) progress_->Scan(batch_, batches_, position, maximum_);
    }

  private:
    FitProgress* progress_;
    int batches_;
    int batch_ = 0;
    int maximum_ = 0;
};

/// Characters of a file name a message shows: every real one whole, a line of garbage read as a
/// name (a list file's) shortened.
constexpr std::size_t kPathChars = 300;

void RequireFile(const std::string& path, const char* what) {
    if (const std::string problem = InputFileProblem(path); !problem.empty())
        throw InputError(std::string("cannot open ") + what + " " + MessageQuote(path, kPathChars) +
                         ": " + problem);
}

void RequireStations(const std::string& path, const char* kind,
                     const Ulonlat::StationFileResult& r) {
    if (r.dropped > 0)
        throw InputError(Format("%s, line %d: more than %d %ss (the station table holds %d)", path,
                                r.firstDroppedLine, Ulonlat::kMaxStationsPerKind, kind,
                                Ulonlat::kMaxStationsPerKind));
    if (r.count == 0) throw InputError(Format("%s: no %s in the file", path, kind));
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

/// The station lists, the table and its combinations read as the window reads them; each
/// refused with a message naming the file.
session::CombinationsResult ReadInputs(const FitOptions& o, session::Session& s, CommandSink& sink,
                                       FitReport& rep) {
    const Ulonlat::StationsReading reading = s.ReadStations(o.sources, o.observers, sink);
    RequireStations(o.sources, "source", reading.sources);
    RequireStations(o.observers, "observer", reading.observers);
    rep.nSource = s.Stations().nSource;
    rep.nObserver = s.Stations().nObserver;

    rep.tablePath = AbsolutePath(o.table);
    s.LoadTable(rep.tablePath);
    rep.date = s.Table().date;
    if (const auto bad = s.FindBadEchoTime())
        throw InputError(
            Format("%s, line %d: echo time '%s' (source %d, observer %d) is not a number",
                   rep.tablePath, bad->line, bad->text, bad->source, bad->observer));
    s.WriteCombinationFile();
    session::CombinationsResult combinations = s.ReadCombinationFile(sink);
    rep.nSRcomb = combinations.count;
    if (combinations.count <= 0)
        throw InputError(rep.tablePath + ": no echo times for the stations of " + o.sources +
                         " and " + o.observers);
    rep.combinationLines = combinations.sortedLines;
    return combinations;
}

/// The combinations --exclude names taken out of the fit; at least one must stay.
void Exclude(const FitOptions& o, session::Session& s, int count, FitReport& rep) {
    for (const int k : o.exclude)
        if (!s.Exclude(k))
            throw InputError(Format("--exclude: combination %d does not exist (%s gives %d)", k,
                                    rep.tablePath, count));
    if (s.CheckedCount() == 0) throw InputError("--exclude leaves no combination to fit");
    rep.checkedCombinations = s.CheckedCount();
    // One echo time fits every trail through its specular point "perfectly" (zansa 0 at the
    // scans' lowest speed, 1 km/s): the trail found is flagged, not taken for a measurement.
    rep.underdetermined = rep.checkedCombinations < kTrailUnknowns;
}

/// --contour-first: the contour scan, whose best point becomes the scans' centre.
void ContourFirst(const FitOptions& o, session::Session& s, CommandSink& sink, FitReport& rep) {
    const FitTexts& fields = s.Fields();
    const ScanOutcome c = s.Scan(ScanRole::Contour, sink);
    if (!c.ran || !c.found)
        throw InputError("--contour-first: the contour scan found no point with zansa <= " +
                         Trim(fields.listThreshold));
    s.EditField(&FitTexts::centreX, Format("%8.3f", c.x));
    s.EditField(&FitTexts::centreY, Format("%8.3f", c.y));
    rep.contourBestLine = Format("x=%s y=%s zansa=%15.7e", fields.centreX, fields.centreY, c.zmin);
    // The batches overwrite the store; the map picture contours this scan's map.
    if (!o.mapPngPath.empty()) rep.contourMap = std::make_shared<const ScanStore>(s.Store());
}

/// --auto: the automatic fit with the options' settings, accepted into the fields.
void AutoFit(const FitOptions& o, session::Session& s, CommandSink& sink, FitReport& rep) {
    earthfit::EarthFitSettings settings =
        s.EarthFitSettingsAt(o.flatGeometry ? earthfit::Geometry::Flat : earthfit::Geometry::Earth,
                             o.fixedHeight, o.sigmaSec, o.draws);
    settings.heightSigmaKm = o.heightSigmaKm;
    settings.rangeSigmaKm = o.rangeSigmaKm;
    settings.threads = o.threads;
    settings.keepOutliers = o.keepOutliers;
    const earthfit::EarthFitResult result = s.RunEarthFit(settings);
    for (const std::string& l : s.AcceptEarthFit(result, settings, false, sink))
        rep.memo9.push_back(l);
    if (!result.found) throw InputError(rep.tablePath + ": " + result.message);
    rep.autoFit = s.LastFit();
    // "cal theta" and "cal Techo" at the fitted trail, as a batch ends, so that the
    // model fields hold the whole trail; silently.
    const bool silent = s.Switches().silentMode;
    s.SetSwitch(&FitSwitches::silentMode, true);
    s.CalThetaAndTecho(sink);
    s.SetSwitch(&FitSwitches::silentMode, silent);
}

/// "1. N scans", B times (after the automatic fit only when asked).
void RunBatches(const FitOptions& o, session::Session& s, CommandSink& sink, FitReport& rep) {
    s.EditField(&FitTexts::batchScans, Format("%d", o.scans));
    const int batches = o.autoFit && !o.batchesGiven ? 0 : o.batches;
    for (int b = 1; b <= batches; ++b) {
        sink.StartBatch(b);
        const BatchOutcome out = s.RunBatch(sink);
        if (out.summarised) rep.memo9.push_back(out.memo9Line);
    }
}

}  // namespace

FitReport RunFitCommand(const FitOptions& o, const std::string& workDir, FitProgress* progress,
                        std::optional<ShowerTable> showers) {
    session::Session s(session::WorkFiles::In(workDir));
    return RunFitCommand(o, s, progress, std::move(showers));
}

FitReport RunFitCommand(const FitOptions& o, session::Session& s, FitProgress* progress,
                        std::optional<ShowerTable> showers) {
    std::promise<std::optional<ShowerTable>> given;
    given.set_value(std::move(showers));
    return RunFitCommand(o, s, progress, given.get_future());
}

FitReport RunFitCommand(const FitOptions& o, session::Session& s, FitProgress* progress,
                        std::future<std::optional<ShowerTable>> showers) {
    RequireFile(o.sources, "source list");
    RequireFile(o.observers, "observer list");
    RequireFile(o.table, "table");

    FitReport rep;
    CommandSink sink(progress, o.batches);
    s.StartUp(kDefaultSearchHeightKm, sink);
    FitSwitches switches = s.Switches();
    switches.threads = o.threads;
    // The normal scans' residual map is kept only where it can be seen: a kept work folder.
    switches.residualMap = !o.workDir.empty();
    s.SetSwitches(switches);
    const session::CombinationsResult combinations = ReadInputs(o, s, sink, rep);

    // "calculate" as the window starts: "auto draw" on, the designed source boxes.
    const session::CalculateResult calc = s.Calculate(
        wavefront::CalculateSources(wavefront::kAutoDrawAtStart, 0, wavefront::kSourceChooserItems,
                                    s.Stations(), wavefront::kSourceEnabledAtStart),
        sink);
    (void)calc;
    rep.seedPhiText = s.Fields().wavefrontPhi;

    s.SetSearchHeight(o.heightKm, sink);
    Exclude(o, s, combinations.count, rep);

    if (o.startGiven) {
        s.EditField(&FitTexts::centreX, o.startX);
        s.EditField(&FitTexts::centreY, o.startY);
        if (o.startPhi) s.EditField(&FitTexts::centrePhi, *o.startPhi);
    }
    if (o.contourFirst) ContourFirst(o, s, sink, rep);
    if (o.autoFit) AutoFit(o, s, sink, rep);
    RunBatches(o, s, sink, rep);
    if (progress) progress->Done();

    rep.answer = s.Answer();
    rep.fields = s.FieldsTrail();
    rep.radiant = s.Radiant();
    if (!rep.fields || !rep.radiant)
        throw InputError(rep.tablePath + ": nothing fitted: no scan was accepted");
    rep.texts = s.Fields();
    rep.showers = showers.get();
    rep.orbit =
        s.Orbit(rep.showers ? &*rep.showers : nullptr, o.showers.settings, o.tzHours, o.dut1Sec);
    return rep;
}

}  // namespace melvo::cli
