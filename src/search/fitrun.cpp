#include "search/fitrun.h"

#include <vector>

#include "common/errors.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "model/caltheta.h"
#include "model/inputlimits.h"

namespace melvo {

namespace {

constexpr double kResetBelowDphiDeg = 0.5;
constexpr double kThresholdOverBest = 1.5;

void Forward(std::vector<std::string>& lines, FitSink& sink) {
    for (const auto& l : lines) sink.Add(ReportRole::ModelReport, l);
    lines.clear();
}

}  // namespace

bool RunCalThetaAndTecho(FitTexts& texts, const FitSwitches& sw, FitData& data, FitSink& sink,
                         UryuseiNew::CalTechoFigures* figures) {
    std::vector<std::string> report;
    std::vector<std::string>* r = sw.silentMode ? nullptr : &report;
    UryuseiNew::RunCalTheta(texts, data.combs, sw.silentMode, r);
    Forward(report, sink);
    const bool ran =
        UryuseiNew::RunCalTecho(texts, data.stations, data.combs, data.sel, sw.sxrMode,
                                sw.silentMode, data.model, data.windowTitle, r, figures);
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

Scan1DOutcome Run1DScan(Scan1DParam param, const std::string& folder, FitTexts& texts,
                        FitSwitches& sw, FitData& data, FitSink& sink, const WorkControl* control) {
    using UryuseiNew::ReadBounded;
    Scan1DOutcome out;
    const int index = static_cast<int>(param);
    if (index < 0 || index > 3) return out;
    double x0 = 0, y0 = 0, z0 = 0, phi0 = 0, vmin = 0, vmax = 0;
    int N = 0;
    if (!ReadBounded(texts.trailX, x0) || !ReadBounded(texts.trailY, y0) ||
        !ReadBounded(texts.trailZ, z0) || !ReadBounded(texts.trailPhi, phi0) ||
        !ReadBounded(texts.scan1DMin, vmin) || !ReadBounded(texts.scan1DMax, vmax) ||
        !TryStrToInt(texts.scan1DSteps, N))
        return out;
    if (N < 1) N = 1;
    if (N > kMax1DScanSteps)
        throw EConvertError(Format("1D scan: %d steps asked, at most %d", N, kMax1DScanSteps));
    const std::string keptX = texts.trailX, keptY = texts.trailY, keptZ = texts.trailZ,
                      keptPhi = texts.trailPhi;
    const Scan1DChoice& choice = kScan1DChoices[index];
    const std::string suf = choice.suffix;
    const double step = (vmax - vmin) / N;
    sw.silentMode = true;
    out.param = param;
    out.points.reserve(static_cast<std::size_t>(N) + 1);

    std::vector<std::string> lines;
    auto add = [&](std::string line) {
        sink.Add(ReportRole::ModelReport, line);
        lines.push_back(std::move(line));
    };
    const std::string heading = Format("%8s%s %8s%s %8s%s %8s%s %8s%s ", "x", suf, "y", suf, "z",
                                       suf, "phi", suf, "theta", suf) +
                                Format("%8s%s %8s%s %8s%s %8s%s %8s%s %8s%s", "zansa", suf, "IvLsq",
                                       suf, "IbLsq", suf, "Vzns", suf, "VLsq", suf, "gbLsq", suf);
    sink.Clear(ReportRole::ModelReport);
    add(data.windowTitle);
    add(std::string("1D scan for ") + choice.item);
    add(heading);
    sink.BeginUpdate(ReportRole::ModelReport);
    for (int k = 0; k <= N; ++k) {
        if (k > 0 && StopRequested(control)) {
            out.stopped = true;
            break;
        }
        const double v = k * step + vmin;
        double x = x0, y = y0, z = z0, phi = phi0;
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
        texts.trailX = Format("%8.3f", x);
        texts.trailY = Format("%8.3f", y);
        texts.trailZ = Format("%8.3f", z);
        texts.trailPhi = Format("%8.3f", phi);
        Scan1DPoint point;
        point.value = v;
        point.modelRan = RunCalThetaAndTecho(texts, sw, data, sink, &point.figures);
        UryuseiNew::ReadBounded(texts.trailTheta, point.thetaDeg);
        if (point.modelRan &&
            (out.best < 0 ||
             point.figures.zansa < out.points[static_cast<std::size_t>(out.best)].figures.zansa))
            out.best = static_cast<int>(out.points.size());
        out.points.push_back(point);
        sink.TextsChanged(texts);
        sink.Repaint();
        add(Format("%8.2f %8.2f %8.2f %8.2f %8s ", x, y, z, phi, texts.trailTheta) +
            texts.techoResult);
        ++out.values;
        if (control) control->EndUnit(true);
    }
    add(heading);
    sink.EndUpdate(ReportRole::ModelReport);
    out.fileName = PathJoin(folder, "scan1Dout" + suf + ".txt");
    WriteTextFileAtomic(out.fileName, lines);
    texts.trailX = keptX;
    texts.trailY = keptY;
    texts.trailZ = keptZ;
    texts.trailPhi = keptPhi;
    out.ran = true;
    return out;
}

}  // namespace melvo
