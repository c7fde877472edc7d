#include "search/xyscan.h"

#include <algorithm>
#include <cmath>

#include "common/angles.h"
#include "common/errors.h"
#include "common/format.h"
#include "common/textfile.h"
#include "model/inputlimits.h"
#include "search/heightchooser.h"
#include "search/scanstate.h"

namespace melvo {

namespace {

constexpr double kAcceptMargin = 0.00001;  ///< a best may exceed Prev by this and be accepted
constexpr double kNoBestYet = 9.9e50;
constexpr int kChooserKmPerStep = kZtryKmPerStep;

/// An unguarded conversion of a contour field: EConvertError for a text that is not a
/// number or one beyond the field bound.
double ContourFloat(const std::string& text) {
    const double v = StrToFloat(text);
    if (!(std::fabs(v) <= UryuseiNew::kMaxFieldMagnitude))
        throw EConvertError("'" + text + "' is out of range for this field");
    return v;
}

int ClampedCount(long long n) {
    return static_cast<int>(std::min<long long>(n, kScanGridMax));
}

std::string PointLine(double phi, double theta, double x, double y, double z, double zansa,
                      double vel) {
    return Format("%8.3f %8.3f %8.3f %8.3f %8.3f ", phi, theta, x, y, z) +
           Format("%15.7e %8.2f", zansa, vel);
}

}  // namespace

ScanOutcome RunScan(ScanRole role, FitTexts& texts, const FitSwitches& sw, const ScanModel& model,
                    ScanStore& store, FitSink& sink, const ScanTablePaths* paths,
                    const WorkControl* control) {
    using UryuseiNew::ReadBounded;
    ScanOutcome out;
    double Xc = 0, Dxy = 0, Yc = 0, Dz = 0, Dphi = 0, Ztry = 0, PhiTry = 0, Show = 0, Fctr = 0,
           Prev = 0;
    int Nxy = 0, Nz = 0, Nphi = 0;
    if (!ReadBounded(texts.centreX, Xc) || !ReadBounded(texts.stepXY, Dxy) ||
        !ReadBounded(texts.centreY, Yc) || !ReadBounded(texts.stepZ, Dz) ||
        !ReadBounded(texts.stepPhi, Dphi) || !ReadBounded(texts.centreZ, Ztry) ||
        !ReadBounded(texts.centrePhi, PhiTry) || !ReadBounded(texts.listThreshold, Show) ||
        !ReadBounded(texts.narrowFactor, Fctr) || !ReadBounded(texts.bestResidual, Prev) ||
        !TryStrToInt(texts.halfCountXY, Nxy) || !TryStrToInt(texts.halfCountZ, Nz) ||
        !TryStrToInt(texts.halfCountPhi, Nphi))
        return out;
    const bool contour = role == ScanRole::Contour;
    if (contour) {
        Nz = 0;
        Nphi = StrToInt(texts.contourHalfCountPhi);
        Dphi = ContourFloat(texts.contourStepPhi);
        Xc = ContourFloat(texts.contourCentreX);
        Yc = ContourFloat(texts.contourCentreY);
        Dxy = ContourFloat(texts.contourStepXY);
        Nxy = StrToInt(texts.contourHalfCountXY);
    }
    out.ran = true;
    if (Nphi > kMaxScanPhiHalfWidth) {
        // The residual map has azimuth layers -15..15 only.
        Nphi = kMaxScanPhiHalfWidth;
        out.nphiLimited = true;
        (contour ? texts.contourHalfCountPhi : texts.halfCountPhi) = Format("%d", Nphi);
        sink.Add(ReportRole::ScanBest,
                 Format("Nphi limited to %d: the residual map holds azimuth layers -%d..%d", Nphi,
                        Nphi, Nphi));
    }

    store.nPhiScan = Nphi;
    const bool silent = sw.silentScan;
    if (!silent) sink.Clear(ReportRole::ScanPoints);
    double Zmin = kNoBestYet;
    ScanPoint best;
    double bestX = 0, bestY = 0, bestZ = 0, bestPhi = 0;
    const long long nxy = Nxy;
    for (long long i = -Nphi; i <= Nphi; ++i) {
        const double phi = static_cast<double>(i) * Dphi + PhiTry;
        if (!silent) sink.Repaint();
        double cp = 1.0, sp = 0.0;
        UryuseiNew::PhiCosSin(phi, cp, sp);
        const int layer = static_cast<int>(i);
        for (long long j = -Nz; j <= Nz; ++j) {
            const double z = static_cast<double>(j) * Dz + Ztry;
            if (!silent) sink.BeginUpdate(ReportRole::ScanPoints);
            store.nGridX = store.nGridY = ClampedCount(2 * nxy + 1);
            for (long long a = -nxy; a <= nxy; ++a) {
                if (StopRequested(control)) {
                    out.stopped = true;
                    out.found = false;
                    return out;
                }
                const double x = static_cast<double>(a) * Dxy + Xc;
                const int r = ClampedCount(a + nxy + 1);
                for (long long b = -nxy; b <= nxy; ++b) {
                    const double y = static_cast<double>(b) * Dxy + Yc;
                    const int c = ClampedCount(b + nxy + 1);
                    ++out.points;
                    double& cell = store.zansaMap(layer, r, c);
                    cell = kNoResidualMark;
                    store.xGrid(r, c) = x;
                    store.yGrid(r, c) = y;
                    ScanPoint p;
                    if (!EvaluateScanPoint(model, cp, sp, x, y, z, p)) continue;
                    if (p.zansa > 0) cell = std::log10(p.zansa);
                    if (!(p.zansa <= Show)) continue;
                    if (!silent)
                        sink.Add(ReportRole::ScanPoints,
                                 PointLine(phi, p.theta, x, y, z, p.zansa, p.vel));
                    if (p.zansa < Zmin) {
                        Zmin = p.zansa;
                        best = p;
                        bestX = x;
                        bestY = y;
                        bestZ = z;
                        bestPhi = phi;
                        out.found = true;
                    }
                }
            }
            if (!silent) sink.EndUpdate(ReportRole::ScanPoints);
        }
    }

    const double phiFolded = FoldDegrees(bestPhi, Fold::OnceHalfOpen);

    if (out.found) {
        out.zmin = Zmin;
        out.x = bestX;
        out.y = bestY;
        out.z = bestZ;
        out.phi = phiFolded;
        out.theta = best.theta;
        out.vel = best.vel;
        if (store.scanCounter % 100 == 0 || !silent)
            sink.Add(ReportRole::ScanBest,
                     PointLine(bestPhi, best.theta, bestX, bestY, bestZ, Zmin, best.vel));
    }

    if (!contour && out.found && sw.successiveScan && Prev + kAcceptMargin >= Zmin) {
        AcceptBestPoint({{bestX, bestY, bestZ, phiFolded, best.theta, best.vel, Zmin},
                         ScanSteps{Dxy * Fctr, Dz * Fctr, Dphi * Fctr}},
                        texts);
        out.narrowed = true;
    }

    if (contour && paths) {
        if (!paths->zansMapPath.empty())
            WriteTextFileAtomic(paths->zansMapPath, ZansMapLines(store));
        if (!paths->xyMapPath.empty()) WriteTextFileAtomic(paths->xyMapPath, XyMapLines(store));
    }
    sink.Progress(0, -1);
    return out;
}

void CopyScanRegion(const ScanStore& from, ScanStore& to) {
    to.nGridX = from.nGridX;
    to.nGridY = from.nGridY;
    to.nPhiScan = from.nPhiScan;
    to.scanCounter = from.scanCounter;
    const int nPhi = std::min(from.nPhiScan, kScanPhiLayers);
    const int nx = std::min(from.nGridX, kScanGridMax), ny = std::min(from.nGridY, kScanGridMax);
    for (int r = 1; r <= nx; ++r)
        for (int c = 1; c <= ny; ++c) {
            to.xGrid(r, c) = from.xGrid(r, c);
            to.yGrid(r, c) = from.yGrid(r, c);
            for (int layer = -nPhi; layer <= nPhi; ++layer)
                to.zansaMap(layer, r, c) = from.zansaMap(layer, r, c);
        }
}

std::vector<std::string> XyMapLines(const ScanStore& store) {
    std::vector<std::string> lines;
    lines.push_back(Format("%d %d  Xgrid Ygrid", store.nGridX, store.nGridY));
    for (int r = 1; r <= store.nGridX; ++r) {
        std::string row = Format("%8.3f %8.3f", store.xGrid(r, 1), store.yGrid(r, 1));
        for (int c = 2; c <= store.nGridY; ++c)
            row += Format("%8.3f %8.3f ", store.xGrid(r, c), store.yGrid(r, c));
        lines.push_back(std::move(row));
    }
    return lines;
}

std::vector<std::string> ZansMapLines(const ScanStore& store) {
    return {Format("%d %d  zansa", store.nGridX, store.nGridY)};
}

std::string ChooserHeightText(int sbrPosition) {
    return Format("%d", sbrPosition * kChooserKmPerStep);
}

std::string ChangeScanHeight(FitTexts& texts, int sbrPosition, bool fixPhi, FitSink& sink) {
    ResetXY(texts, sbrPosition, fixPhi, sink);
    texts.centreZ = ChooserHeightText(sbrPosition);
    return texts.centreZ;
}

void ResetXY(FitTexts& texts, int sbrPosition, bool fixPhi, FitSink& sink) {
    texts.centreZ = ChooserHeightText(sbrPosition);
    texts.stepZ = "10";
    if (fixPhi) {
        texts.halfCountPhi = "0";
    } else {
        texts.centrePhi = texts.wavefrontPhi;
        texts.stepPhi = "10";
        texts.halfCountPhi = "5";
    }
    texts.centreX = "0";
    texts.stepXY = texts.startStepXY;
    texts.centreY = "0";
    texts.halfCountZ = "0";
    texts.halfCountXY = "5";
    texts.bestResidual = "1";
    texts.listThreshold = "1";
    sink.Clear(ReportRole::ScanPoints);
    sink.Clear(ReportRole::ScanBest);
}

void ResetDxyzp(FitTexts& texts) {
    texts.stepZ = "10";
    texts.stepPhi = "10";
    texts.stepXY = texts.startStepXY;
    texts.listThreshold = "1";
}

}  // namespace melvo
