#include "search/fitrun.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/errors.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "model/caltheta.h"
#include "model/inputlimits.h"
#include "search/scanpool.h"

namespace melvo {

namespace {

constexpr double kResetBelowDphiDeg = 0.5;
constexpr double kThresholdOverBest = 1.5;

void Forward(std::vector<std::string>& lines, FitSink& sink) {
    for (const auto& l : lines) sink.Add(ReportRole::ModelReport, l);
    lines.clear();
}

/// Sets the scanned parameter of the point (x, y, z km, phi degrees) to v.
void OneDimPoint(Scan1DParam param, double v, double& x, double& y, double& z, double& phi) {
    switch (param) {
        case Scan1DParam::X:
            x = v;
            break;
        case Scan1DParam::Y:
            y = v;
            break;
        case Scan1DParam::Z:
            z = v;
            break;
        case Scan1DParam::Phi:
            phi = v;
            break;
    }
}

/// The trail fields of the point (x, y, z km, phi degrees), as a scan writes them.
void SetTrailTexts(FitTexts& t, double x, double y, double z, double phi) {
    t.trailX = Format("%8.3f", x);
    t.trailY = Format("%8.3f", y);
    t.trailZ = Format("%8.3f", z);
    t.trailPhi = Format("%8.3f", phi);
}

/// One-dimensional scans with fewer values run on the calling thread.
constexpr int kMinParallelValues = 16;

/// What one value of a one-dimensional scan gave: the texts of trailTheta and techoResult.
struct OneDimStep {
    std::string theta, result;
    UryuseiNew::CalTechoFigures figures;
};

enum class OneDimRun { Done, Stopped, NeedsSerial };

/// Checked combinations that "cal Techo" leaves out whatever the trail: those naming a
/// station not in use (none in SxR mode).
int CombinationsNeverUsed(const FitSwitches& sw, const FitData& data) {
    if (sw.sxrMode) return 0;
    const int n = std::min(data.sel.Items(), data.combs.srComb.high());
    int never = 0;
    for (int J = 1; J <= n; ++J) {
        if (!data.sel.checked[J]) continue;
        const UryuseiNew::TSRcomb& c = data.combs.srComb[J];
        if (!(data.stations.SourceInUse(c.src) && data.stations.ObserverInUse(c.obs))) ++never;
    }
    return never;
}

/// The values of a one-dimensional scan on threads, each chunk of values on its own copies
/// of the texts and of the tables "cal Techo" writes. A value's texts depend on the tables
/// left by the value before it only through the combinations that value left out, so when
/// any value leaves out more than the combinations never used (both stations on its trail
/// line), fails or throws, the results are dropped (NeedsSerial) and the scan runs in turn.
OneDimRun EvaluateOneDimInParallel(Scan1DParam param, double vmin, double step, int N, int threads,
                                   const FitTexts& texts, const FitSwitches& sw,
                                   const FitData& data, const std::atomic<bool>* stop,
                                   std::vector<OneDimStep>& steps) {
    double x0 = 0, y0 = 0, z0 = 0, phi0 = 0;
    UryuseiNew::ReadBounded(texts.trailX, x0);
    UryuseiNew::ReadBounded(texts.trailY, y0);
    UryuseiNew::ReadBounded(texts.trailZ, z0);
    UryuseiNew::ReadBounded(texts.trailPhi, phi0);
    const int never = CombinationsNeverUsed(sw, data);
    steps.assign(static_cast<std::size_t>(N + 1), OneDimStep{});
    const int values = N + 1;
    const int perChunk = std::max(1, values / (4 * threads));
    const int chunks = (values + perChunk - 1) / perChunk;
    std::atomic<bool> serial{false};
    auto evaluate = [&](int chunk) {
        FitTexts t = texts;
        UryuseiNew::SRcombTables combs = data.combs;
        UryuseiNew::ModelTables model = data.model;
        const int begin = chunk * perChunk, end = std::min(values, begin + perChunk);
        for (int k = begin; k < end && !serial.load(std::memory_order_relaxed); ++k) {
            double x = x0, y = y0, z = z0, phi = phi0;
            OneDimPoint(param, k * step + vmin, x, y, z, phi);
            SetTrailTexts(t, x, y, z, phi);
            try {
                UryuseiNew::CalTechoFigures& f = steps[static_cast<std::size_t>(k)].figures;
                const bool theta = UryuseiNew::RunCalTheta(t, combs, true, nullptr);
                const bool techo =
                    UryuseiNew::RunCalTecho(t, data.stations, combs, data.sel, sw.sxrMode, true,
                                            model, data.tableName, nullptr, &f);
                if (!theta || !techo || f.nLeftOut != never) serial = true;
            } catch (...) {
                serial = true;
            }
            steps[static_cast<std::size_t>(k)].theta = t.trailTheta;
            steps[static_cast<std::size_t>(k)].result = t.techoResult;
        }
    };
    if (!RunChunks(chunks, threads, stop, evaluate)) return OneDimRun::Stopped;
    return serial ? OneDimRun::NeedsSerial : OneDimRun::Done;
}

}  // namespace

bool RunCalThetaAndTecho(FitTexts& texts, const FitSwitches& sw, FitData& data, FitSink& sink,
                         UryuseiNew::CalTechoFigures* figures) {
    std::vector<std::string> report;
    std::vector<std::string>* r = sw.silentMode ? nullptr : &report;
    UryuseiNew::RunCalTheta(texts, data.combs, sw.silentMode, r);
    Forward(report, sink);
    const bool ran = UryuseiNew::RunCalTecho(texts, data.stations, data.combs, data.sel, sw.sxrMode,
                                             sw.silentMode, data.model, data.tableName, r, figures);
    Forward(report, sink);
    return ran;
}

BatchOutcome RunBatch(FitTexts& texts, const FitSwitches& sw, FitData& data, FitSink& sink,
                      const WorkControl* control) {
    BatchOutcome out;
    int N = 0;
    if (!TryStrToInt(texts.batchScans, N)) return out;
    if (N < 1) N = 1;
    out.ran = true;
    sink.Progress(0, N);
    // The residual's inputs do not change during a batch; gather them once.
    const ScanModel model = PrepareScanModel(data.combs, data.stations, data.sel);
    for (int k = 1; k <= N; ++k) {
        if (StopRequested(control)) {
            out.stopped = true;
            break;
        }
        sink.Progress(k, N);
        data.store.scanCounter = k - 1;
        const ScanOutcome s =
            RunScan(ScanRole::Normal, texts, sw, model, data.store, sink, nullptr, control);
        if (s.stopped) {
            out.stopped = true;
            control->EndUnit(false);
            break;
        }
        ++out.scans;
        if (s.narrowed) ++out.accepted;
        BatchScan h;
        h.found = s.found;
        h.narrowed = s.narrowed;
        h.residual = s.found ? s.zmin : 0.0;
        UryuseiNew::ReadBounded(texts.stepXY, h.stepXYKm);
        UryuseiNew::ReadBounded(texts.stepZ, h.stepZKm);
        UryuseiNew::ReadBounded(texts.stepPhi, h.stepPhiDeg);
        out.history.push_back(h);
        sink.TextsChanged(texts);
        if (control) control->EndUnit(true);
    }
    data.store.scanCounter = 0;
    if (out.scans == 0) return out;

    double Dphi = 0, Prev = 0;
    if (!UryuseiNew::ReadBounded(texts.stepPhi, Dphi) ||
        !UryuseiNew::ReadBounded(texts.bestResidual, Prev))
        return out;
    out.summarised = true;
    if (!(Dphi > kResetBelowDphiDeg)) {
        ResetDxyzp(texts);
        out.stepsReset = true;
    }
    texts.listThreshold = Format("%12.3e", Prev * kThresholdOverBest);
    RunCalThetaAndTecho(texts, sw, data, sink);
    out.memo9Line = Format("%s %s %s %s %s %s", texts.trailX, texts.trailY, texts.trailZ,
                           texts.trailPhi, texts.trailTheta, texts.techoResult);
    sink.Add(ReportRole::Summary, out.memo9Line);
    sink.TextsChanged(texts);
    return out;
}

namespace {

/// The numbers of a one-dimensional scan's fields: the trail it starts from, the range of
/// the scanned parameter and the number of steps.
struct OneDimFields {
    double x0 = 0, y0 = 0, z0 = 0, phi0 = 0, vmin = 0, vmax = 0;
    int N = 0;
};

/// The fields read; false when one is not a number. At least one step; more steps than
/// kMax1DScanSteps are refused (EConvertError).
bool ReadOneDimFields(const FitTexts& texts, OneDimFields& f) {
    using UryuseiNew::ReadBounded;
    if (!ReadBounded(texts.trailX, f.x0) || !ReadBounded(texts.trailY, f.y0) ||
        !ReadBounded(texts.trailZ, f.z0) || !ReadBounded(texts.trailPhi, f.phi0) ||
        !ReadBounded(texts.scan1DMin, f.vmin) || !ReadBounded(texts.scan1DMax, f.vmax) ||
        !TryStrToInt(texts.scan1DSteps, f.N))
        return false;
    if (f.N < 1) f.N = 1;
    if (f.N > kMax1DScanSteps)
        throw EConvertError(Format("1D scan: %d steps asked, at most %d", f.N, kMax1DScanSteps));
    return true;
}

/// The listing's column heading, each name with the parameter's suffix.
std::string OneDimHeading(const std::string& suf) {
    return Format("%8s%s %8s%s %8s%s %8s%s %8s%s ", "x", suf, "y", suf, "z", suf, "phi", suf,
                  "theta", suf) +
           Format("%8s%s %8s%s %8s%s %8s%s %8s%s %8s%s", "zansa", suf, "IvLsq", suf, "IbLsq", suf,
                  "Vzns", suf, "VLsq", suf, "gbLsq", suf);
}

/// The listing, shown in the model report as it grows and kept for its file.
struct OneDimListing {
    FitSink& sink;
    std::vector<std::string> lines;

    void Add(std::string line) {
        sink.Add(ReportRole::ModelReport, line);
        lines.push_back(std::move(line));
    }
};

/// A value the threads evaluated: shown on a copy of the texts (its model depends on that
/// value alone), leaving the window's texts and tables as they are.
Scan1DPoint PointFromThreads(const OneDimStep& found, const FitTexts& texts, FitTexts& shown,
                             FitSink& sink) {
    Scan1DPoint point;
    shown.trailX = texts.trailX;
    shown.trailY = texts.trailY;
    shown.trailZ = texts.trailZ;
    shown.trailPhi = texts.trailPhi;
    shown.trailTheta = found.theta;
    shown.techoResult = found.result;
    point.modelRan = true;
    point.figures = found.figures;
    sink.TextsChanged(shown);
    return point;
}

/// A value run on the window's own texts and tables (the last one always, so that the scan
/// leaves them as it has always left them).
Scan1DPoint PointRunHere(FitTexts& texts, const FitSwitches& sw, FitData& data, FitSink& sink) {
    Scan1DPoint point;
    point.modelRan = RunCalThetaAndTecho(texts, sw, data, sink, &point.figures);
    sink.TextsChanged(texts);
    return point;
}

/// The point appended to the outcome, and kept as the best when its residual is the
/// smallest so far of those where the model ran.
void AddOneDimPoint(const Scan1DPoint& point, Scan1DOutcome& out) {
    if (point.modelRan &&
        (out.best < 0 ||
         point.figures.zansa < out.points[static_cast<std::size_t>(out.best)].figures.zansa))
        out.best = static_cast<int>(out.points.size());
    out.points.push_back(point);
}

}  // namespace

Scan1DOutcome Run1DScan(Scan1DParam param, const std::string& folder, FitTexts& texts,
                        FitSwitches& sw, FitData& data, FitSink& sink, const WorkControl* control) {
    Scan1DOutcome out;
    const int index = static_cast<int>(param);
    if (index < 0 || index > 3) return out;
    OneDimFields f;
    if (!ReadOneDimFields(texts, f)) return out;
    const int N = f.N;
    const std::string keptX = texts.trailX, keptY = texts.trailY, keptZ = texts.trailZ,
                      keptPhi = texts.trailPhi;
    const Scan1DChoice& choice = kScan1DChoices[index];
    const std::string suf = choice.suffix;
    const double step = (f.vmax - f.vmin) / N;
    sw.silentMode = true;
    out.param = param;
    out.points.reserve(static_cast<std::size_t>(N) + 1);

    OneDimListing listing{sink, {}};
    const std::string heading = OneDimHeading(suf);
    // The values on threads first, on copies of the texts and tables: nothing has changed
    // yet when they stop, or when a value could depend on the one before it.
    std::vector<OneDimStep> steps;
    const int threads = ScanThreadsFor(sw.threads);
    bool parallel = false;
    if (threads > 1 && N + 1 >= kMinParallelValues) {
        // Stopped on the threads, the values run in turn and stop after the first.
        const std::atomic<bool>* stop = control ? &control->stop : nullptr;
        parallel = EvaluateOneDimInParallel(param, f.vmin, step, N, threads, texts, sw, data, stop,
                                            steps) == OneDimRun::Done;
        out.onThreads = parallel;
    }

    sink.Clear(ReportRole::ModelReport);
    listing.Add(data.windowTitle);
    listing.Add(std::string("1D scan for ") + choice.item);
    listing.Add(heading);
    sink.BeginUpdate(ReportRole::ModelReport);
    FitTexts shown = texts;
    for (int k = 0; k <= N; ++k) {
        if (k > 0 && StopRequested(control)) {
            out.stopped = true;
            // The window's texts and tables as the values before the stop leave them.
            if (parallel) RunCalThetaAndTecho(texts, sw, data, sink);
            break;
        }
        double x = f.x0, y = f.y0, z = f.z0, phi = f.phi0;
        OneDimPoint(param, k * step + f.vmin, x, y, z, phi);
        SetTrailTexts(texts, x, y, z, phi);
        const bool fromThreads = parallel && k < N;
        Scan1DPoint point =
            fromThreads ? PointFromThreads(steps[static_cast<std::size_t>(k)], texts, shown, sink)
                        : PointRunHere(texts, sw, data, sink);
        point.value = k * step + f.vmin;
        const FitTexts& now = fromThreads ? shown : texts;
        UryuseiNew::ReadBounded(now.trailTheta, point.thetaDeg);
        AddOneDimPoint(point, out);
        sink.Repaint();
        listing.Add(Format("%8.2f %8.2f %8.2f %8.2f %8s ", x, y, z, phi, now.trailTheta) +
                    now.techoResult);
        ++out.values;
        if (control) control->EndUnit(true);
    }
    listing.Add(heading);
    sink.EndUpdate(ReportRole::ModelReport);
    out.fileName = PathJoin(folder, "scan1Dout" + suf + ".txt");
    WriteTextFileAtomic(out.fileName, listing.lines);
    texts.trailX = keptX;
    texts.trailY = keptY;
    texts.trailZ = keptZ;
    texts.trailPhi = keptPhi;
    out.ran = true;
    return out;
}

}  // namespace melvo
