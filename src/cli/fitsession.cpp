#include "cli/fitsession.h"

#include <algorithm>
#include <filesystem>

#include "app/settings.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "data/stations.h"
#include "model/modeltables.h"
#include "model/srcomb.h"
#include "search/autofit_texts.h"
#include "search/fitrun.h"
#include "search/heightchooser.h"
#include "search/scanstore.h"
#include "search/xyscan.h"
#include "wavefront/planewave.h"
#include "wavefront/wavefrontdefaults.h"

namespace melvo::cli {

namespace {

// The window as it starts (the same constants build the window): the height chooser's range
// and design position, the source chooser's items and enable boxes, "auto draw".
constexpr int kChooserMin = kZtryMinPosition;
constexpr int kChooserMax = kZtryMaxPosition;
constexpr int kChooserDesignPosition = kZtryDesignPosition;
constexpr int kChooserKmPerStep = kZtryKmPerStep;
using wavefront::kSourceChooserItems;
constexpr const bool (&kSourceEnabled)[wavefront::kSourcesWithEnableBox] =
    wavefront::kSourceEnabledAtStart;
constexpr bool kAutoDraw = wavefront::kAutoDrawAtStart;

/// Progress of one batch to the caller; the scans' lines go nowhere (the window's memo
/// panes other than Memo9 are not part of the report).
class SessionSink : public FitSink {
  public:
    SessionSink(FitProgress* progress, int batches) : progress_(progress), batches_(batches) {}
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

void RequireFile(const std::string& path, const char* what) {
    if (!FileExists(path))
        throw InputError(std::string("cannot open ") + what + " " + path + ": no such file");
    if (std::filesystem::is_directory(path))
        throw InputError(std::string("cannot open ") + what + " " + path + ": it is a folder");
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

/// The observers with their check marks (all checked after a reading of the lists) and the
/// echo cells of source s, as "LSQ fit" sees the window.
std::vector<wavefront::ObserverEcho> ObserverEchoes(const Ulonlat::Stations& st,
                                                    const EchoCells& cells, int s) {
    std::vector<wavefront::ObserverEcho> out;
    for (int j = 1; j <= st.nObserver; ++j) {
        const Ulonlat::Tgeopos& o = st.observerList[j];
        out.push_back({o.name, o.x, o.y, true, cells.time(s, j)});
    }
    return out;
}

bool ReadNumber(const std::string& text, double& v) {
    return TryStrToFloat(text, v);
}

}  // namespace

FitReport RunFitSession(const FitOptions& o, const std::string& workDir, FitProgress* progress) {
    RequireFile(o.sources, "source list");
    RequireFile(o.observers, "observer list");
    RequireFile(o.table, "table");

    FitReport rep;
    FitTexts texts;
    FitSwitches sw;
    SessionSink sink(progress, o.batches);

    // Start-up without melvo.ini: edZtry shows the default height, then the chooser moves
    // from its design position to that height's, which runs its change as a user's move does.
    const double startHeightKm = kDefaultSearchHeightKm;
    texts.edZtry = Format("%8.1f", startHeightKm);
    int chooser = kChooserDesignPosition;
    if (const auto pos = ZtryPosition(startHeightKm)) {
        const int p = static_cast<int>(std::clamp<std::int64_t>(*pos, kChooserMin, kChooserMax));
        if (p != chooser) {
            chooser = p;
            ChangeScanHeight(texts, chooser, sw.fixPhi, sink);
        }
    }

    // "read S/O".
    Ulonlat::Stations stations;
    const Ulonlat::StationsReading reading =
        Ulonlat::ReadStationFiles(stations, o.sources, o.observers);
    RequireStations(o.sources, "source", reading.sources);
    RequireStations(o.observers, "observer", reading.observers);
    rep.nSource = stations.nSource;
    rep.nObserver = stations.nObserver;

    // "load": the table into the echo cells, SRcomb.txt written from them and read back.
    rep.tablePath = AbsolutePath(o.table);
    const std::string windowTitle = "Form1: " + rep.tablePath;
    TableFileContents contents;
    {
        TextFileReader in(rep.tablePath);
        ReadTableFile(in, stations.nSource, stations.nObserver, contents);
    }
    rep.date = contents.date;
    EchoCells cells;
    for (const TableEntry& e : contents.times) {
        cells.label(e.i, e.j) = e.label;
        cells.time(e.i, e.j) = e.text;
    }
    for (const TableEntry& e : contents.ranges) cells.range(e.i, e.j) = e.text;
    int bi = 0, bj = 0;
    if (FindBadEchoTime(stations.nSource, stations.nObserver, cells, bi, bj)) {
        int line = 0;
        for (const TableEntry& e : contents.times)
            if (e.i == bi && e.j == bj) line = e.line;
        throw InputError(
            Format("%s, line %d: echo time '%s' (source %d, observer %d) is not a number",
                   rep.tablePath, line, Trim(cells.time(bi, bj)), bi, bj));
    }
    const std::string srCombPath = PathJoin(workDir, "SRcomb.txt");
    WriteTextFileAtomic(srCombPath,
                        MakeSRcombLines(stations.nSource, stations.nObserver, stations, cells));
    UryuseiNew::SRcombTables combs;
    UryuseiNew::SRcombListing listing;
    {
        TextFileReader in(srCombPath);
        UryuseiNew::ReadSRcombFile(in, combs, listing);
    }
    rep.nSRcomb = combs.nSRcomb;
    if (combs.nSRcomb == 0)
        throw InputError(rep.tablePath + ": no echo times for the stations of " + o.sources +
                         " and " + o.observers);
    for (int k = 1; k <= combs.nSRcomb; ++k)
        rep.combinationLines.push_back(UryuseiNew::FormatSRcombSortedLine(k, combs.srComb[k]));
    UryuseiNew::CombSelection sel;
    sel.Resize(combs.nSRcomb);
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = true;

    // "calculate" with "auto draw": the plane-wavefront fit of every enabled source seeds the
    // azimuth, then "reset XY" with "fix phi" off.
    for (const int v :
         wavefront::CalculateItems(kAutoDraw, 0, kSourceChooserItems, stations, kSourceEnabled)) {
        const wavefront::LsqFitResult fit =
            wavefront::LsqFit(ObserverEchoes(stations, cells, v + 1));
        if (!fit.ok) continue;
        const std::string phiText = wavefront::FittedPhiText(fit.solution.phi);
        texts.edPhiLSEQ = texts.edPhiTry = texts.edPhi = phiText;
    }
    sw.fixPhi = false;
    ResetXY(texts, chooser, sw.fixPhi, sink);
    rep.seedPhiText = texts.edPhiLSEQ;

    // The height chooser; its change runs only when the position moves.
    const int wanted = o.heightKm / kChooserKmPerStep;
    if (wanted != chooser) {
        chooser = wanted;
        ChangeScanHeight(texts, chooser, sw.fixPhi, sink);
    }

    for (const int k : o.exclude) {
        if (k > combs.nSRcomb)
            throw InputError(Format("--exclude: combination %d does not exist (%s gives %d)", k,
                                    rep.tablePath, combs.nSRcomb));
        sel.checked[k] = false;
    }
    if (std::none_of(sel.checked.begin(), sel.checked.begin() + sel.n, [](bool c) { return c; }))
        throw InputError("--exclude leaves no combination to fit");

    if (o.startGiven) {
        texts.edXtry = o.startX;
        texts.edYtry = o.startY;
        if (o.startPhi) texts.edPhiTry = *o.startPhi;
    }

    UryuseiNew::ModelTables model;
    ScanStore store;
    if (o.contourFirst) {
        const ScanModel m = PrepareScanModel(combs, stations, sel);
        const ScanTablePaths files{PathJoin(workDir, "ZZ_xyMap.tbl"),
                                   PathJoin(workDir, "ZZ_ZansMap.tbl")};
        const ScanOutcome c = RunScan(ScanRole::Contour, texts, sw, m, store, sink, &files);
        if (!c.ran || !c.found)
            throw InputError("--contour-first: the contour scan found no point with zansa <= " +
                             Trim(texts.edZansaShow));
        texts.edXtry = Format("%8.3f", c.x);
        texts.edYtry = Format("%8.3f", c.y);
        rep.contourBestLine = Format("x=%s y=%s zansa=%15.7e", texts.edXtry, texts.edYtry, c.zmin);
    }

    FitData data{stations, combs, sel, model, store, windowTitle};
    if (o.autoFit) {
        // "auto fit" at the chooser's height; its result goes where an accepted scan writes.
        autofit::AutoFitSettings settings;
        settings.heightKm = chooser * kChooserKmPerStep;
        settings.freeHeight = o.freeHeight;
        settings.sigmaSec = o.sigmaSec;
        settings.draws = o.draws;
        rep.autoFit = autofit::RunAutoFit(stations, combs, sel, settings);
        for (const std::string& l : autofit::ApplyAutoFit(*rep.autoFit, settings, false, texts))
            rep.memo9.push_back(l);
        if (!rep.autoFit->found) throw InputError(rep.tablePath + ": " + rep.autoFit->message);
        // "cal theta" and "cal Techo" at the fitted trail, as a batch ends, so that the
        // model fields hold the whole trail.
        FitSwitches quiet = sw;
        quiet.silentMode = true;
        RunCalThetaAndTecho(texts, quiet, data, sink);
    }

    // "1. N scans", B times (after the automatic fit only when asked).
    texts.edNscans = Format("%d", o.scans);
    const int batches = o.autoFit && !o.batchesGiven ? 0 : o.batches;
    for (int b = 1; b <= batches; ++b) {
        sink.StartBatch(b);
        const BatchOutcome out = RunBatch(texts, sw, data, sink);
        if (out.summarised) rep.memo9.push_back(out.memo9Line);
    }
    if (progress) progress->Done();

    // The best trail: the model fields and "cal Techo" there once more, silently, for its
    // figures (the same inputs as the batch's last run give the same numbers).
    TrailReport t;
    t.xText = texts.edMx;
    t.yText = texts.edMy;
    t.zText = texts.edMz;
    t.phiText = texts.edPhi;
    t.thetaText = texts.edTheta;
    if (ReadNumber(t.xText, t.xKm) && ReadNumber(t.yText, t.yKm) && ReadNumber(t.zText, t.zKm) &&
        ReadNumber(t.phiText, t.phiDeg) && ReadNumber(t.thetaText, t.thetaDeg)) {
        FitTexts again = texts;
        if (UryuseiNew::RunCalTecho(again, stations, combs, sel, sw.sxrMode, true, model,
                                    windowTitle, nullptr, &t.figures)) {
            if (t.figures.bLsq > 0) t.invBLsq = 1.0 / t.figures.bLsq;
            rep.trail = t;
        }
    }

    double dx = 0, dy = 0, dphi = 0, dtheta = 0;
    if (ReadNumber(texts.edXdraw, dx) && ReadNumber(texts.edYdraw, dy) &&
        ReadNumber(texts.edPHIdraw, dphi) && ReadNumber(texts.edTHdraw, dtheta)) {
        const EventDate& d = rep.date;
        rep.radiant = RadiantOfTrail(dx, dy, dphi, dtheta, stations.sourceList[1], d.year, d.month,
                                     d.day, d.hour, d.minute, d.second);
    }
    rep.texts = texts;
    return rep;
}

}  // namespace melvo::cli
