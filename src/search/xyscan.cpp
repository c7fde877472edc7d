#include "search/xyscan.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/format.h"
#include "common/textfile.h"
#include "model/inputlimits.h"
#include "search/heightchooser.h"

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
                    ScanStore& store, FitSink& sink, const ScanTablePaths* paths) {
    using UryuseiNew::ReadBounded;
    ScanOutcome out;
    double Xc = 0, Dxy = 0, Yc = 0, Dz = 0, Dphi = 0, Ztry = 0, PhiTry = 0, Show = 0, Fctr = 0,
           Prev = 0;
    int Nxy = 0, Nz = 0, Nphi = 0;
    if (!ReadBounded(texts.edXtry, Xc) || !ReadBounded(texts.edDxy, Dxy) ||
        !ReadBounded(texts.edYtry, Yc) || !ReadBounded(texts.edDz, Dz) ||
        !ReadBounded(texts.edDphi, Dphi) || !ReadBounded(texts.edZtry, Ztry) ||
        !ReadBounded(texts.edPhiTry, PhiTry) || !ReadBounded(texts.edZansaShow, Show) ||
        !ReadBounded(texts.edShiborikomiFCTR, Fctr) ||
        !ReadBounded(texts.edZansaMinPrevious, Prev) || !TryStrToInt(texts.edNXY, Nxy) ||
        !TryStrToInt(texts.edNz, Nz) || !TryStrToInt(texts.edNphi, Nphi))
        return out;
    const bool contour = role == ScanRole::Contour;
    if (contour) {
        Nz = 0;
        Nphi = StrToInt(texts.edNphiDraw);
        Dphi = ContourFloat(texts.edDphiDraw);
        Xc = ContourFloat(texts.edXcenter);
        Yc = ContourFloat(texts.edYcenter);
        Dxy = ContourFloat(texts.edDXYdraw);
        Nxy = StrToInt(texts.edNxyDraw);
    }
    out.ran = true;
    if (Nphi > kMaxScanPhiHalfWidth) {
        // The residual map has azimuth layers -15..15 only.
        Nphi = kMaxScanPhiHalfWidth;
        out.nphiLimited = true;
        (contour ? texts.edNphiDraw : texts.edNphi) = Format("%d", Nphi);
        sink.Memo8Add(Format("Nphi limited to %d: the residual map holds azimuth layers -%d..%d",
                             Nphi, Nphi, Nphi));
    }

    store.nPhiScan = Nphi;
    const bool silent = sw.silentScan;
    if (!silent) sink.Memo7Clear();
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
            if (!silent) sink.Memo7BeginUpdate();
            store.nGridX = store.nGridY = ClampedCount(2 * nxy + 1);
            for (long long a = -nxy; a <= nxy; ++a) {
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
                    if (!silent) sink.Memo7Add(PointLine(phi, p.theta, x, y, z, p.zansa, p.vel));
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
            if (!silent) sink.Memo7EndUpdate();
        }
    }

    double phiFolded = bestPhi;
    if (phiFolded < -180.0)
        phiFolded += 360.0;
    else if (phiFolded >= 180.0)
        phiFolded -= 360.0;

    if (out.found) {
        out.zmin = Zmin;
        out.x = bestX;
        out.y = bestY;
        out.z = bestZ;
        out.phi = phiFolded;
        out.theta = best.theta;
        out.vel = best.vel;
        if (store.scanCounter % 100 == 0 || !silent)
            sink.Memo8Add(PointLine(bestPhi, best.theta, bestX, bestY, bestZ, Zmin, best.vel));
    }

    if (!contour && out.found && sw.successiveScan && Prev + kAcceptMargin >= Zmin) {
        texts.edMx = Format("%8.3f", bestX);
        texts.edMy = Format("%8.3f", bestY);
        texts.edMz = Format("%8.3f", bestZ);
        texts.edPhi = Format("%8.3f", phiFolded);
        texts.lblZansaINFO = Format("%15.7e", Zmin);
        texts.edXdraw = texts.edMx;
        texts.edYdraw = texts.edMy;
        texts.edZdraw = texts.edMz;
        texts.edPHIdraw = texts.edPhi;
        texts.edTHdraw = Format("%8.3f", best.theta);
        texts.edVelDraw = Format("%8.3f", best.vel);
        texts.edZansaMinPrevious = Format("%15.7e", Zmin);
        texts.edXtry = texts.edMx;
        texts.edYtry = texts.edMy;
        texts.edZtry = texts.edMz;
        texts.edPhiTry = Format("%8.3f", phiFolded);
        texts.edDxy = Format("%8.5f", Dxy * Fctr);
        texts.edDz = Format("%8.5f", Dz * Fctr);
        texts.edDphi = Format("%8.5f", Dphi * Fctr);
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
    texts.edZtry = ChooserHeightText(sbrPosition);
    return texts.edZtry;
}

void ResetXY(FitTexts& texts, int sbrPosition, bool fixPhi, FitSink& sink) {
    texts.edZtry = ChooserHeightText(sbrPosition);
    texts.edDz = "10";
    if (fixPhi) {
        texts.edNphi = "0";
    } else {
        texts.edPhiTry = texts.edPhiLSEQ;
        texts.edDphi = "10";
        texts.edNphi = "5";
    }
    texts.edXtry = "0";
    texts.edDxy = texts.edDXYmax;
    texts.edYtry = "0";
    texts.edNz = "0";
    texts.edNXY = "5";
    texts.edZansaMinPrevious = "1";
    texts.edZansaShow = "1";
    sink.Memo7Clear();
    sink.Memo8Clear();
}

void ResetDxyzp(FitTexts& texts) {
    texts.edDz = "10";
    texts.edDphi = "10";
    texts.edDxy = texts.edDXYmax;
    texts.edZansaShow = "1";
}

}  // namespace melvo
