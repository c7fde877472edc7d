#include "plot/contour.h"

#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "common/rounding.h"

namespace melvo {
namespace {

/// The cells of the store that the last scan says it filled, limited to the store's bounds.
struct FilledRange {
    int layerLo, layerHi, rows, cols;
};

FilledRange Filled(const ScanStore& scan) {
    const int nPhi = std::min(scan.nPhiScan, kScanPhiLayers);
    return {-nPhi, nPhi, std::clamp(scan.nGridX, 0, kScanGridMax),
            std::clamp(scan.nGridY, 0, kScanGridMax)};
}

/// start + (end - start) * f, separately in x and y.
void Along(const ContourVertex& start, const ContourVertex& end, double f, double& x, double& y) {
    x = start.x + (end.x - start.x) * f;
    y = start.y + (end.y - start.y) * f;
}

}  // namespace

ContourLevels MakeContourLevels(double level1, double level2, double interval) {
    ContourLevels lv;
    lv.interval = interval < 0 ? -interval : interval;
    if (lv.interval == 0) lv.interval = 1.0;
    lv.lmin = std::min(level1, level2);
    lv.lmax = std::max(level1, level2);
    if ((lv.lmax - lv.lmin) / lv.interval > kMaxContourLevels) {
        lv.tooMany = true;
        return lv;
    }
    for (double L = lv.lmin; L <= lv.lmax;) {
        lv.values.push_back(L);
        const double next = L + lv.interval;
        if (!(next > L) || static_cast<int>(lv.values.size()) > kMaxContourLevels) break;
        L = next;
    }
    return lv;
}

ContourExtremes ScanExtremes(const ScanStore& scan) {
    ContourExtremes ex;
    const FilledRange f = Filled(scan);
    for (int i = f.layerLo; i <= f.layerHi; ++i)
        for (int r = 1; r <= f.rows; ++r)
            for (int c = 1; c <= f.cols; ++c) {
                const double v = scan.zansaMap(i, r, c);
                if (!(v >= kContourMissingBelow)) continue;
                if (v > ex.vmax) ex.vmax = v;
                if (v < ex.vmin) ex.vmin = v;
            }
    return ex;
}

std::string ExtremesLabel(const ContourExtremes& ex) {
    return Format("zns min,max-> %6.1f %6.1f", ex.vmin, ex.vmax);
}

void FillMinimumMap(ScanStore& scan) {
    const FilledRange f = Filled(scan);
    for (int r = 1; r <= f.rows; ++r)
        for (int c = 1; c <= f.cols; ++c) {
            double m = kContourNoValue;
            for (int i = f.layerLo; i <= f.layerHi; ++i) {
                const double v = scan.zansaMap(i, r, c);
                if (v >= kContourMissingBelow && v < m) m = v;
            }
            scan.zansaMap(kMinimumMapLayer, r, c) = m;
        }
}

ContourColour LevelColour(double level, double vmin, double interval) {
    const int n = Round((level - vmin) / interval);
    if (n >= 0 && n <= 2) return ContourColour::Black;
    if (n >= 3 && n <= 5) return ContourColour::Green;
    if (n >= 6 && n <= 8) return ContourColour::Blue;
    if (n >= 9 && n <= 11) return ContourColour::Aqua;
    if (n >= 12 && n <= 14) return ContourColour::Yellow;
    return ContourColour::Red;
}

void ContourTriangle(const ContourVertex& A, const ContourVertex& B, const ContourVertex& C,
                     const ContourLevels& levels, double vmin, const ContourSink& sink) {
    // The six orders are tried in this sequence so that ties resolve the same way every time.
    const ContourVertex *hi, *mid, *lo;
    if (A.v >= B.v && B.v >= C.v) {
        hi = &A;
        mid = &B;
        lo = &C;
    } else if (B.v >= C.v && C.v >= A.v) {
        hi = &B;
        mid = &C;
        lo = &A;
    } else if (C.v >= A.v && A.v >= B.v) {
        hi = &C;
        mid = &A;
        lo = &B;
    } else if (A.v >= C.v && C.v >= B.v) {
        hi = &A;
        mid = &C;
        lo = &B;
    } else if (C.v >= B.v && B.v >= A.v) {
        hi = &C;
        mid = &B;
        lo = &A;
    } else if (B.v >= A.v && A.v >= C.v) {
        hi = &B;
        mid = &A;
        lo = &C;
    } else {
        return;  // a value that is not a number has no order
    }
    if (hi->v > levels.lmax || lo->v < levels.lmin) return;

    const double rHM = hi->v - mid->v > 0 ? 1.0 / (hi->v - mid->v) : 0.0;
    const double rHL = hi->v - lo->v > 0 ? 1.0 / (hi->v - lo->v) : 0.0;
    const double rML = mid->v - lo->v > 0 ? 1.0 / (mid->v - lo->v) : 0.0;

    // The level sequence is the same for every triangle; the first level at or above lo is
    // found by bisection instead of by walking up from Lmin again.
    auto it = std::lower_bound(levels.values.begin(), levels.values.end(), lo->v);
    ContourPiece piece;
    for (; it != levels.values.end() && *it <= hi->v; ++it) {
        const double L = *it;
        Along(*lo, *hi, (L - lo->v) * rHL, piece.qx, piece.qy);
        if (L <= mid->v)
            Along(*lo, *mid, (L - lo->v) * rML, piece.px, piece.py);
        else
            Along(*mid, *hi, (L - mid->v) * rHM, piece.px, piece.py);
        piece.level = L;
        piece.colour = LevelColour(L, vmin, levels.interval);
        sink(piece);
    }
}

void TraceContours(const ScanStore& scan, const ContourLevels& levels, double vmin,
                   const ContourSink& sink) {
    const FilledRange f = Filled(scan);
    auto vertex = [&scan](int r, int c) {
        return ContourVertex{scan.xGrid(r, c), scan.yGrid(r, c),
                             scan.zansaMap(kMinimumMapLayer, r, c)};
    };
    for (int r = 1; r <= f.rows - 1; ++r)
        for (int c = 1; c <= f.cols - 1; ++c) {
            const ContourVertex a = vertex(r, c), b = vertex(r + 1, c), cc = vertex(r, c + 1),
                                d = vertex(r + 1, c + 1);
            ContourTriangle(a, b, cc, levels, vmin, sink);
            ContourTriangle(d, b, cc, levels, vmin, sink);
        }
}

}  // namespace melvo
