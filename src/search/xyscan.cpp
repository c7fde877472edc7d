#include "search/xyscan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/angles.h"
#include "common/errors.h"
#include "common/format.h"
#include "common/textfile.h"
#include "model/inputlimits.h"
#include "search/heightchooser.h"
#include "search/scanpool.h"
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

/// The grid of one scan: azimuth, height, x and y indices from -half to +half around the
/// centres, in that order of nesting.
struct ScanGrid {
    long long nPhi, nZ, nXY;
    double dPhi, phi0, dZ, z0, dXY, x0, y0;

    long long Side() const { return 2 * nXY + 1; }
    long long PlanePoints() const { return Side() * Side(); }
    long long Planes() const { return (2 * nPhi + 1) * (2 * nZ + 1); }
    long long Points() const { return Planes() * PlanePoints(); }
    double Phi(long long i) const { return static_cast<double>(i) * dPhi + phi0; }
    double Z(long long j) const { return static_cast<double>(j) * dZ + z0; }
    double X(long long a) const { return static_cast<double>(a) * dXY + x0; }
    double Y(long long b) const { return static_cast<double>(b) * dXY + y0; }
};

/// The best point so far: the first point, in the scan's order, of the smallest residual.
struct ScanBest {
    double zmin = kNoBestYet;
    ScanPoint point;
    double x = 0, y = 0, z = 0, phi = 0;
};

/// The work of a point in units of about a nanosecond: a few per station foot and per
/// combination, and the elevation's arc tangent.
long long PointWork(const ScanModel& m) {
    return 4LL * (m.nSrc + m.nObs + m.nItems) + 40;
}
/// Scans with less work run on the calling thread: handing them out costs more than it
/// gains (waking a thread, and on a busy machine waiting for one the system runs late), so
/// that a small scan never takes longer on threads than on one. About a millisecond.
constexpr long long kMinParallelWork = 1'000'000;
/// Work per chunk handed to a thread at the least (about 0.1 ms), and points.
constexpr long long kMinChunkWork = 100'000;
constexpr long long kMinChunkPoints = 256;
/// Points the scan on one thread evaluates ahead of taking them, at the most (whole rows,
/// at least one).
constexpr long long kAheadPoints = 4096;
/// Points evaluated ahead of the serial pass at the most (whole planes of the grid).
constexpr long long kBlockPoints = 1LL << 18;

/// What the serial pass needs of one evaluated point.
struct EvaluatedPoint {
    double cell;   ///< the map's value: log10 of the residual, or kNoResidualMark
    double zansa;  ///< NaN when the point gives no residual
    double theta, vel;
};

/// The serial pass over one grid point at (phi, x, y, z) with its map cell: records the map,
/// lists the point and keeps the best. zansa NaN stands for a point without residual.
inline void TakePoint(double phi, double x, double y, double z, double zansa, double theta,
                      double vel, double show, bool silent, FitSink& sink, ScanOutcome& out,
                      ScanBest& best) {
    if (!(zansa <= show)) return;
    if (!silent) sink.Add(ReportRole::ScanPoints, PointLine(phi, theta, x, y, z, zansa, vel));
    if (zansa < best.zmin) {
        best.zmin = zansa;
        best.point.theta = theta;
        best.point.zansa = zansa;
        best.point.vel = vel;
        best.x = x;
        best.y = y;
        best.z = z;
        best.phi = phi;
        out.found = true;
    }
}

/// The scan on the calling thread alone: each plane's points evaluated, then taken in turn.
/// False when a stop request came (looked at before each row).
bool ScanOnThisThread(const ScanGrid& g, double show, bool silent, bool map, const ScanModel& model,
                      ScanStore& store, FitSink& sink, const WorkControl* control, ScanOutcome& out,
                      ScanBest& best) {
    if (!silent) sink.Clear(ReportRole::ScanPoints);
    thread_local ScanScratch scratch;
    thread_local std::vector<ScanPoint> points;
    thread_local std::vector<char> valid;
    scratch.Fit(model);
    const long long nxy = g.nXY;
    for (long long i = -g.nPhi; i <= g.nPhi; ++i) {
        const double phi = g.Phi(i);
        if (!silent) sink.Repaint();
        double cp = 1.0, sp = 0.0;
        UryuseiNew::PhiCosSin(phi, cp, sp);
        const int layer = static_cast<int>(i);
        for (long long j = -g.nZ; j <= g.nZ; ++j) {
            const double z = g.Z(j);
            if (!silent) sink.BeginUpdate(ReportRole::ScanPoints);
            const long long side = g.Side();
            store.nGridX = store.nGridY = ClampedCount(side);
            const long long rowsAhead = std::max(1LL, kAheadPoints / side);
            std::size_t e = 0;
            for (long long a = -nxy; a <= nxy; ++a) {
                if (StopRequested(control)) return false;
                if ((a + nxy) % rowsAhead == 0) {
                    // The next rows' points evaluated first, a group at a time in the scan's
                    // order (across the rows), then taken in turn: evaluating has no effect
                    // beyond them.
                    const long long rows = std::min(rowsAhead, nxy - a + 1), n = rows * side;
                    points.resize(static_cast<std::size_t>(n));
                    valid.resize(static_cast<std::size_t>(n));
                    long long ra = a, rb = -nxy;  // grid indices of the next point
                    for (long long k = 0; k < n; k += kScanGroup) {
                        const int count = static_cast<int>(std::min<long long>(kScanGroup, n - k));
                        ScanTrial trials[kScanGroup];
                        bool ok[kScanGroup] = {};
                        for (int h = 0; h < count; ++h) {
                            trials[h] = {cp, sp, g.X(ra), g.Y(rb), z};
                            if (++rb > nxy) {
                                rb = -nxy;
                                ++ra;
                            }
                        }
                        EvaluateScanGroup(model, scratch, trials, count, points.data() + k, ok);
                        for (int h = 0; h < count; ++h)
                            valid[static_cast<std::size_t>(k + h)] = ok[h];
                    }
                    e = 0;
                }
                const double x = g.X(a);
                const int r = ClampedCount(a + nxy + 1);
                for (long long b = -nxy; b <= nxy; ++b, ++e) {
                    const double y = g.Y(b);
                    const ScanPoint& p = points[e];
                    ++out.points;
                    if (map) {
                        const int c = ClampedCount(b + nxy + 1);
                        store.zansaMap(layer, r, c) =
                            valid[e] && p.zansa > 0 ? std::log10(p.zansa) : kNoResidualMark;
                        store.xGrid(r, c) = x;
                        store.yGrid(r, c) = y;
                    }
                    if (!valid[e]) continue;
                    TakePoint(phi, x, y, z, p.zansa, p.theta, p.vel, show, silent, sink, out, best);
                }
            }
            if (!silent) sink.EndUpdate(ReportRole::ScanPoints);
        }
    }
    return true;
}

/// cos and sin of every azimuth layer of the grid, indexed from 0 for -nPhi.
void LayerCosSin(const ScanGrid& g, std::vector<double>& cosPhi, std::vector<double>& sinPhi) {
    const auto layers = static_cast<std::size_t>(2 * g.nPhi + 1);
    cosPhi.resize(layers);
    sinPhi.resize(layers);
    for (long long i = -g.nPhi; i <= g.nPhi; ++i)
        UryuseiNew::PhiCosSin(g.Phi(i), cosPhi[static_cast<std::size_t>(i + g.nPhi)],
                              sinPhi[static_cast<std::size_t>(i + g.nPhi)]);
}

/// One thread's chunk: the points of places first + begin .. first + end - 1 in the scan's
/// order evaluated a group at a time (across rows and planes alike) into slots[begin..end).
/// kMap: the map's cells are wanted (a template argument, so that the test leaves the loop).
template <bool kMap>
void EvaluateChunkInto(const ScanGrid& g, const ScanModel& model, ScanScratch& scratch,
                       const double* cosOf, const double* sinOf, long long first, long long begin,
                       long long end, EvaluatedPoint* slots) {
    // The grid indices of the chunk's first point; the loop steps them on from there in the
    // scan's order (b fastest, then a, j and i).
    const long long plane = g.PlanePoints(), side = g.Side(), nzs = 2 * g.nZ + 1;
    const long long index = first + begin;
    const long long planeIndex = index / plane, inPlane = index % plane;
    long long i = planeIndex / nzs - g.nPhi, j = planeIndex % nzs - g.nZ;
    long long a = inPlane / side - g.nXY, b = inPlane % side - g.nXY;
    const auto trialHere = [&] {
        const auto layer = static_cast<std::size_t>(i + g.nPhi);
        return ScanTrial{cosOf[layer], sinOf[layer], g.X(a), g.Y(b), g.Z(j)};
    };
    const auto stepOn = [&] {
        if (++b > g.nXY) {
            b = -g.nXY;
            if (++a > g.nXY) {
                a = -g.nXY;
                if (++j > g.nZ) {
                    j = -g.nZ;
                    ++i;
                }
            }
        }
    };
    const auto keep = [](EvaluatedPoint& e, bool valid, const ScanPoint& p) {
        if (valid) {
            e.cell = kMap && p.zansa > 0 ? std::log10(p.zansa) : kNoResidualMark;
            e.zansa = p.zansa;
        } else {
            e.cell = kNoResidualMark;
            e.zansa = std::numeric_limits<double>::quiet_NaN();
        }
        e.theta = p.theta;
        e.vel = p.vel;
    };
    for (long long k = begin; k < end; k += kScanGroup) {
        const int count = static_cast<int>(std::min<long long>(kScanGroup, end - k));
        ScanTrial trials[kScanGroup];
        ScanPoint p[kScanGroup];
        bool valid[kScanGroup] = {};
        for (int h = 0; h < count; ++h) {
            trials[h] = trialHere();
            stepOn();
        }
        EvaluateScanGroup(model, scratch, trials, count, p, valid);
        for (int h = 0; h < count; ++h) keep(slots[k + h], valid[h], p[h]);
    }
}

/// EvaluateChunkInto on this thread's scratch.
void EvaluateChunk(const ScanGrid& g, const ScanModel& model, bool map, const double* cosOf,
                   const double* sinOf, long long first, long long begin, long long end,
                   EvaluatedPoint* slots) {
    thread_local ScanScratch scratch;
    scratch.Fit(model);
    if (map)
        EvaluateChunkInto<true>(g, model, scratch, cosOf, sinOf, first, begin, end, slots);
    else
        EvaluateChunkInto<false>(g, model, scratch, cosOf, sinOf, first, begin, end, slots);
}

/// The serial pass over the evaluated planes from..from + count - 1 (slots from the first),
/// as ScanOnThisThread takes its points. False when a stop request came (looked at before
/// each row; evaluated false, a stop on the threads, stops at the first row).
bool TakeBlock(const ScanGrid& g, long long from, long long count, const EvaluatedPoint* e,
               bool evaluated, double show, bool silent, bool map, ScanStore& store, FitSink& sink,
               const WorkControl* control, ScanOutcome& out, ScanBest& best) {
    const long long nzs = 2 * g.nZ + 1;
    for (long long planeIndex = from; planeIndex < from + count; ++planeIndex) {
        const long long i = planeIndex / nzs - g.nPhi, j = planeIndex % nzs - g.nZ;
        const double phi = g.Phi(i);
        if (!silent && j == -g.nZ) sink.Repaint();
        const int layer = static_cast<int>(i);
        const double z = g.Z(j);
        if (!silent) sink.BeginUpdate(ReportRole::ScanPoints);
        store.nGridX = store.nGridY = ClampedCount(g.Side());
        for (long long a = -g.nXY; a <= g.nXY; ++a) {
            if (!evaluated || StopRequested(control)) return false;
            const double x = g.X(a);
            const int r = ClampedCount(a + g.nXY + 1);
            for (long long b = -g.nXY; b <= g.nXY; ++b, ++e) {
                const double y = g.Y(b);
                ++out.points;
                if (map) {
                    const int c = ClampedCount(b + g.nXY + 1);
                    store.zansaMap(layer, r, c) = e->cell;
                    store.xGrid(r, c) = x;
                    store.yGrid(r, c) = y;
                }
                TakePoint(phi, x, y, z, e->zansa, e->theta, e->vel, show, silent, sink, out, best);
            }
        }
        if (!silent) sink.EndUpdate(ReportRole::ScanPoints);
    }
    return true;
}

/// The scan with its points evaluated on threads, a block of whole planes at a time, into
/// a table indexed by the point's place in the scan's order; the serial pass then reads the
/// table in that order, exactly as ScanOnThisThread takes its points. False when a stop
/// request came: looked at between chunks on the threads (the pass then stops at the
/// block's first row) and before each row of the pass, as ScanOnThisThread looks.
bool ScanInParallel(const ScanGrid& g, double show, const FitSwitches& sw, bool map, int threads,
                    const ScanModel& model, ScanStore& store, FitSink& sink,
                    const WorkControl* control, ScanOutcome& out, ScanBest& best) {
    const bool silent = sw.silentScan;
    const long long plane = g.PlanePoints(), planes = g.Planes();
    const long long planesPerBlock = std::max(1LL, kBlockPoints / plane);
    thread_local std::vector<EvaluatedPoint> table;
    thread_local std::vector<double> cosPhi, sinPhi;
    LayerCosSin(g, cosPhi, sinPhi);
    // The workers see their own thread_local tables: hand them this thread's by pointer.
    const double* const cosOf = cosPhi.data();
    const double* const sinOf = sinPhi.data();

    long long done = 0;  // planes taken by the serial pass
    bool firstBlock = true;
    const std::atomic<bool>* const stop = control ? &control->stop : nullptr;
    while (done < planes) {
        const long long blockPlanes = std::min(planesPerBlock, planes - done);
        const long long n = blockPlanes * plane;
        if (table.size() < static_cast<std::size_t>(n)) table.resize(static_cast<std::size_t>(n));
        const long long chunkPoints =
            std::max({kMinChunkPoints, kMinChunkWork / PointWork(model),
                      (n + 4 * threads - 1) / (4 * static_cast<long long>(threads))});
        const int chunks = static_cast<int>((n + chunkPoints - 1) / chunkPoints);
        EvaluatedPoint* const slots = table.data();
        const long long first = done * plane;
        auto evaluate = [&](int chunk) {
            const long long begin = chunk * chunkPoints;
            EvaluateChunk(g, model, map, cosOf, sinOf, first, begin,
                          std::min(n, begin + chunkPoints), slots);
        };
        // Stopped on the threads, the pass below stops at its first row, where a scan in
        // turn would stop had the request come then.
        const bool evaluated = RunChunks(chunks, threads, stop, evaluate);
        if (firstBlock && !silent) sink.Clear(ReportRole::ScanPoints);
        firstBlock = false;
        if (!TakeBlock(g, done, blockPlanes, slots, evaluated, show, silent, map, store, sink,
                       control, out, best))
            return false;
        done += blockPlanes;
    }
    return true;
}

}  // namespace

std::string ScanGridProblem(int halfXY, int halfZ, int halfPhi) {
    const auto bound = [](const char* what, int n, int most) {
        return n > most ? Format("%s half-width %d: must be at most %d", what, n, most)
                        : std::string();
    };
    // A negative half-width is an empty scan, as it has always been.
    for (const std::string& p :
         {bound("x/y", halfXY, kMaxScanXYHalfWidth), bound("height", halfZ, kMaxScanZHalfWidth)})
        if (!p.empty()) return p;
    const ScanGrid g{std::max(0, std::min(halfPhi, kMaxScanPhiHalfWidth)),
                     std::max(0, halfZ),
                     std::max(0, halfXY),
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0};
    if (g.Points() > kMaxScanPoints)
        return Format(
            "half-widths x/y %d, height %d, azimuth %d give %d points: at most %d in "
            "one scan",
            halfXY, halfZ, std::min(halfPhi, kMaxScanPhiHalfWidth), g.Points(), kMaxScanPoints);
    return "";
}

namespace {

/// The numbers of a scan's fields: centres, steps, half-counts, the listing threshold, the
/// narrowing factor and the best residual so far.
struct ScanFields {
    double Xc = 0, Dxy = 0, Yc = 0, Dz = 0, Dphi = 0, Ztry = 0, PhiTry = 0, Show = 0, Fctr = 0,
           Prev = 0;
    int Nxy = 0, Nz = 0, Nphi = 0;
};

/// The fields of a scan of this role; false when one of the scan's own is not a number. The
/// contour scan takes its azimuth and x/y from its own fields, converted unguarded
/// (EConvertError), and scans one height.
bool ReadScanFields(ScanRole role, const FitTexts& texts, ScanFields& f) {
    using UryuseiNew::ReadBounded;
    if (!ReadBounded(texts.centreX, f.Xc) || !ReadBounded(texts.stepXY, f.Dxy) ||
        !ReadBounded(texts.centreY, f.Yc) || !ReadBounded(texts.stepZ, f.Dz) ||
        !ReadBounded(texts.stepPhi, f.Dphi) || !ReadBounded(texts.centreZ, f.Ztry) ||
        !ReadBounded(texts.centrePhi, f.PhiTry) || !ReadBounded(texts.listThreshold, f.Show) ||
        !ReadBounded(texts.narrowFactor, f.Fctr) || !ReadBounded(texts.bestResidual, f.Prev) ||
        !TryStrToInt(texts.halfCountXY, f.Nxy) || !TryStrToInt(texts.halfCountZ, f.Nz) ||
        !TryStrToInt(texts.halfCountPhi, f.Nphi))
        return false;
    if (role == ScanRole::Contour) {
        f.Nz = 0;
        f.Nphi = StrToInt(texts.contourHalfCountPhi);
        f.Dphi = ContourFloat(texts.contourStepPhi);
        f.Xc = ContourFloat(texts.contourCentreX);
        f.Yc = ContourFloat(texts.contourCentreY);
        f.Dxy = ContourFloat(texts.contourStepXY);
        f.Nxy = StrToInt(texts.contourHalfCountXY);
    }
    return true;
}

/// The azimuth half-width cut to the residual map's layers -15..15, its field rewritten and
/// the cut reported.
void LimitAzimuthHalfWidth(bool contour, ScanFields& f, FitTexts& texts, FitSink& sink,
                           ScanOutcome& out) {
    if (f.Nphi <= kMaxScanPhiHalfWidth) return;
    f.Nphi = kMaxScanPhiHalfWidth;
    out.nphiLimited = true;
    (contour ? texts.contourHalfCountPhi : texts.halfCountPhi) = Format("%d", f.Nphi);
    sink.Add(ReportRole::ScanBest,
             Format("Nphi limited to %d: the residual map holds azimuth layers -%d..%d", f.Nphi,
                    f.Nphi, f.Nphi));
}

/// The best point into the outcome (azimuth folded), listed every hundredth scan of a batch
/// or when the scan is not silent.
void RecordBest(const ScanBest& best, const FitSwitches& sw, const ScanStore& store, FitSink& sink,
                ScanOutcome& out) {
    out.zmin = best.zmin;
    out.x = best.x;
    out.y = best.y;
    out.z = best.z;
    out.phi = FoldDegrees(best.phi, Fold::OnceHalfOpen);
    out.theta = best.point.theta;
    out.vel = best.point.vel;
    if (store.scanCounter % 100 == 0 || !sw.silentScan)
        sink.Add(ReportRole::ScanBest, PointLine(best.phi, best.point.theta, best.x, best.y, best.z,
                                                 best.zmin, best.point.vel));
}

}  // namespace

ScanOutcome RunScan(ScanRole role, FitTexts& texts, const FitSwitches& sw, const ScanModel& model,
                    ScanStore& store, FitSink& sink, const ScanTablePaths* paths,
                    const WorkControl* control) {
    ScanOutcome out;
    ScanFields f;
    if (!ReadScanFields(role, texts, f)) return out;
    const bool contour = role == ScanRole::Contour;
    out.ran = true;
    LimitAzimuthHalfWidth(contour, f, texts, sink, out);

    store.nPhiScan = f.Nphi;
    const ScanGrid grid{f.Nphi, f.Nz, f.Nxy, f.Dphi, f.PhiTry, f.Dz, f.Ztry, f.Dxy, f.Xc, f.Yc};
    ScanBest best;
    const int threads = ScanThreadsFor(sw.threads);
    const bool parallel = threads > 1 && grid.Points() * PointWork(model) >= kMinParallelWork &&
                          grid.PlanePoints() <= kBlockPoints;
    const bool map = contour || sw.residualMap;
    const bool whole = parallel ? ScanInParallel(grid, f.Show, sw, map, threads, model, store, sink,
                                                 control, out, best)
                                : ScanOnThisThread(grid, f.Show, sw.silentScan, map, model, store,
                                                   sink, control, out, best);
    if (!whole) {
        out.stopped = true;
        out.found = false;
        return out;
    }
    out.onThreads = parallel;
    if (out.found) RecordBest(best, sw, store, sink, out);

    if (!contour && out.found && sw.successiveScan && f.Prev + kAcceptMargin >= best.zmin) {
        AcceptBestPoint(
            {{best.x, best.y, best.z, out.phi, best.point.theta, best.point.vel, best.zmin},
             ScanSteps{f.Dxy * f.Fctr, f.Dz * f.Fctr, f.Dphi * f.Fctr}},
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
