#include "search/autofit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/angles.h"
#include "common/format.h"
#include "model/inputlimits.h"
#include "search/autofit_optim.h"
#include "search/autofit_parallel.h"
#include "search/autofit_random.h"
#include "search/gridminima.h"

namespace melvo::autofit {

namespace {

/// No valid point has a residual above 4 (two unit-sum patterns compared), so anything
/// invalid scores above that, growing with the distance from the valid region.
constexpr double kInvalidScore = 4.0;
constexpr double kDipEdgeDeg = 0.5;
constexpr double kIllRadiantDeg = 10.0;
constexpr double kIllPositionKm = 50.0;
constexpr double kIllSpeedFraction = 0.2;
constexpr double kIllFailedFraction = 0.1;
constexpr double kRefineHeightStepKm = 10.0;
constexpr double kDrawStepKm = 3.0;
constexpr double kDrawStepDeg = 2.0;
constexpr double kDrawHeightStepKm = 5.0;
// The finer look around the best few refined trails.
constexpr int kLocalRegions = 3;
constexpr int kLocalHalfCells = 10;
constexpr double kLocalStepKm = 5.0;
constexpr int kLocalHalfPhiCells = 6;
constexpr double kLocalStepDeg = 2.5;
constexpr int kLocalStarts = 8;

/// The region a trail may lie in: the coarse search area widened once more by the margin, so
/// that the refinement may leave the grid but cannot run off along a valley to infinity.
struct Bounds {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

/// The box around every station of the problem, widened by widenKm on each side.
Bounds StationBox(const FitProblem& p, double widenKm) {
    Bounds b{std::min(p.S1.x, p.O1.x), std::max(p.S1.x, p.O1.x), std::min(p.S1.y, p.O1.y),
             std::max(p.S1.y, p.O1.y)};
    auto widen = [&](double x, double y) {
        b.xMin = std::min(b.xMin, x);
        b.xMax = std::max(b.xMax, x);
        b.yMin = std::min(b.yMin, y);
        b.yMax = std::max(b.yMax, y);
    };
    for (int k = 0; k < p.nSrc; ++k)
        widen(p.srcX[static_cast<std::size_t>(k)], p.srcY[static_cast<std::size_t>(k)]);
    for (int k = 0; k < p.nObs; ++k)
        widen(p.obsX[static_cast<std::size_t>(k)], p.obsY[static_cast<std::size_t>(k)]);
    b.xMin -= widenKm;
    b.xMax += widenKm;
    b.yMin -= widenKm;
    b.yMax += widenKm;
    return b;
}

struct Objective {
    const FitProblem& problem;
    const Bounds& box;
    bool freeHeight;
    double zFixedKm;
    double zMinKm;
    double zMaxKm;

    double operator()(const ParamVec& p) const {
        double z = freeHeight ? p[3] : zFixedKm;
        double outside =
            std::max({box.xMin - p[0], p[0] - box.xMax, box.yMin - p[1], p[1] - box.yMax, 0.0});
        if (z < zMinKm) {
            outside += zMinKm - z;
            z = zMinKm;
        } else if (z > zMaxKm) {
            outside += z - zMaxKm;
            z = zMaxKm;
        }
        const PointResult r = EvaluateTrail(problem, p[0], p[1], z, p[2]);
        if (!r.valid) return kInvalidScore + outside + (r.theta < 0 ? -r.theta : 1.0);
        if (outside > 0) return kInvalidScore + outside;
        return r.zansa;
    }
};

TrailFit MakeTrail(const FitProblem& problem, double x, double y, double z, double phi) {
    TrailFit t;
    const PointResult r = EvaluateTrail(problem, x, y, z, phi);
    t.valid = r.valid;
    t.x = x;
    t.y = y;
    t.z = z;
    t.phi = FoldAzimuth(phi);
    t.theta = r.theta;
    t.zansa = r.zansa;
    t.vel = r.vel;
    return t;
}

bool HeightInRange(double z, const AutoFitSettings& s) {
    return z >= s.minHeightKm && z <= s.maxHeightKm;
}

TrailFit Refine(const FitProblem& problem, const TrailFit& start, const AutoFitSettings& s,
                double stepKm, double stepDeg, double stepZKm) {
    const Bounds box = StationBox(problem, 2.0 * s.marginKm);
    const Objective f{problem, box, s.freeHeight, start.z, s.minHeightKm, s.maxHeightKm};
    ParamVec x{start.x, start.y, start.phi, start.z};
    const ParamVec step{stepKm, stepKm, stepDeg, stepZKm};
    const int dims = s.freeHeight ? 4 : 3;
    int evals = 0;
    MinimiseSimplex(f, x, step, dims, SimplexOptions{}, evals);
    const double z = s.freeHeight ? std::clamp(x[3], s.minHeightKm, s.maxHeightKm) : start.z;
    return MakeTrail(problem, x[0], x[1], z, x[2]);
}

/// Better of two trails: valid first, then the smaller residual.
bool Better(const TrailFit& a, const TrailFit& b) {
    if (a.valid != b.valid) return a.valid;
    return a.zansa < b.zansa;
}

void Tick(AutoFitControl* control) {
    if (control) control->done.fetch_add(1, std::memory_order_relaxed);
}

bool StopAsked(const AutoFitControl* control) {
    return control && control->stop.load(std::memory_order_relaxed);
}

struct CoarseGrid {
    double x0 = 0.0, y0 = 0.0, stepX = 0.0, stepY = 0.0, phi0 = -180.0, stepPhi = 10.0;
    int nx = 1, ny = 1, nphi = 1;
    bool cyclicPhi = true;  ///< the azimuths go once round the circle
    double zKm = 90.0;
    std::size_t Index(int ip, int ix, int iy) const {
        return (static_cast<std::size_t>(ip) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(ix)) *
                   static_cast<std::size_t>(ny) +
               static_cast<std::size_t>(iy);
    }
};

/// The coarse grid: the box around the stations widened by the margin.
CoarseGrid MakeGrid(const FitProblem& p, const AutoFitSettings& s) {
    const Bounds b = StationBox(p, s.marginKm);
    const double xmin = b.xMin, xmax = b.xMax, ymin = b.yMin, ymax = b.yMax;
    CoarseGrid g;
    const int maxCells = std::max(s.maxCoarseCells, 2);
    auto cells = [&](double extent) {
        const double step = std::max(s.coarseStepKm, 1e-3);
        // Clamped as a double: a box wider than INT_MAX steps would not fit the int (and a
        // NaN extent compares false and takes the least).
        const double n = std::ceil(extent / step) + 1.0;
        if (!(n > 2.0)) return 2;
        return n < static_cast<double>(maxCells) ? static_cast<int>(n) : maxCells;
    };
    g.nx = cells(xmax - xmin);
    g.ny = cells(ymax - ymin);
    g.x0 = xmin;
    g.y0 = ymin;
    g.stepX = (xmax - xmin) / (g.nx - 1);
    g.stepY = (ymax - ymin) / (g.ny - 1);
    g.nphi = std::max(1, static_cast<int>(std::lround(360.0 / std::max(s.coarsePhiStepDeg, 0.5))));
    g.stepPhi = 360.0 / g.nphi;
    g.phi0 = -180.0;
    g.zKm = s.heightKm;
    return g;
}

using Cell = GridCell;

/// Local minima of a grid (azimuth cyclic when the grid goes round): LocalGridMinima.
std::vector<Cell> CoarseMinima(const CoarseGrid& g, const std::vector<double>& z, int keep) {
    return LocalGridMinima({g.nphi, g.nx, g.ny, g.cyclicPhi}, z, keep);
}

double WrapDeg(double d) {
    return FoldDegrees(d, Fold::WholeHalfOpen);
}

void Direction(double phiDeg, double thetaDeg, double e[3]) {
    const double p = phiDeg * kDegToRad, t = thetaDeg * kDegToRad;
    e[0] = std::cos(t) * std::cos(p);
    e[1] = std::cos(t) * std::sin(p);
    e[2] = -std::sin(t);
}

/// Residuals of every grid point at the grid's height (infinity where no descending trail
/// exists), one azimuth layer per work item.
std::vector<double> ScanGrid(const FitProblem& problem, const CoarseGrid& g, int threads,
                             const std::atomic<bool>& stop, AutoFitControl* control) {
    std::vector<double> z(static_cast<std::size_t>(g.nphi) * static_cast<std::size_t>(g.nx) *
                              static_cast<std::size_t>(g.ny),
                          std::numeric_limits<double>::infinity());
    ParallelFor(g.nphi, threads, stop, [&](int ip) {
        const double phi = g.phi0 + ip * g.stepPhi;
        for (int ix = 0; ix < g.nx; ++ix) {
            const double x = g.x0 + ix * g.stepX;
            for (int iy = 0; iy < g.ny; ++iy) {
                const double y = g.y0 + iy * g.stepY;
                const PointResult r = EvaluateTrail(problem, x, y, g.zKm, phi);
                if (r.valid) z[g.Index(ip, ix, iy)] = r.zansa;
            }
        }
        Tick(control);
    });
    return z;
}

/// Each start cell refined on its own; the simplex starts at half the cell size, and a
/// second pass with smaller steps gives narrow valleys less chance to stop it early.
std::vector<TrailFit> RefineCells(const FitProblem& problem, const CoarseGrid& g,
                                  const std::vector<Cell>& starts, const AutoFitSettings& settings,
                                  int threads, const std::atomic<bool>& stop,
                                  AutoFitControl* control) {
    const double stepKm = std::max(g.stepX, g.stepY);
    std::vector<TrailFit> refined(starts.size());
    ParallelFor(static_cast<int>(starts.size()), threads, stop, [&](int i) {
        const Cell& c = starts[static_cast<std::size_t>(i)];
        const TrailFit s = MakeTrail(problem, g.x0 + c.ix * g.stepX, g.y0 + c.iy * g.stepY, g.zKm,
                                     g.phi0 + c.ip * g.stepPhi);
        const TrailFit r =
            Refine(problem, s, settings, stepKm / 2, g.stepPhi / 2, kRefineHeightStepKm);
        refined[static_cast<std::size_t>(i)] =
            Refine(problem, r, settings, stepKm / 20, g.stepPhi / 20, kRefineHeightStepKm / 4);
        Tick(control);
    });
    return refined;
}

}  // namespace

double FoldAzimuth(double phiDeg) {
    return FoldDegrees(phiDeg, Fold::WholeHalfOpen);
}

const char* FlagName(AutoFitFlag f) {
    switch (f) {
        case AutoFitFlag::FewerEchoesThanParameters:
            return "few_echoes";
        case AutoFitFlag::DipZeroEdge:
            return "dip_zero_edge";
        case AutoFitFlag::IllConditioned:
            return "ill_conditioned";
    }
    return "";
}

const char* FlagText(AutoFitFlag f) {
    switch (f) {
        case AutoFitFlag::FewerEchoesThanParameters:
            return "fewer echoes than parameters: the trail is not determined by the data";
        case AutoFitFlag::DipZeroEdge:
            return "best trail on the dip-0 edge (theta 0): probably not a real minimum";
        case AutoFitFlag::IllConditioned:
            return "spread too large: the fit is ill-conditioned";
    }
    return "";
}

bool AutoFitResult::HasFlag(AutoFitFlag f) const {
    return std::find(flags.begin(), flags.end(), f) != flags.end();
}

TrailFit RefineTrail(const FitProblem& problem, const TrailFit& start,
                     const AutoFitSettings& settings) {
    return Refine(problem, start, settings, kDrawStepKm, kDrawStepDeg, kDrawHeightStepKm);
}

Uncertainty MonteCarlo(const FitProblem& problem, const TrailFit& best,
                       const AutoFitSettings& settings, AutoFitControl* control) {
    Uncertainty u;
    const int n = std::max(settings.draws, 0);
    if (n == 0 || !(settings.sigmaSec > 0) || !best.valid) return u;
    std::vector<TrailFit> fits(static_cast<std::size_t>(n));
    const std::atomic<bool> never{false};
    const std::atomic<bool>& stop = control ? control->stop : never;
    ParallelFor(n, ResolveThreads(settings.threads), stop, [&](int i) {
        FitProblem draw = problem;
        DrawRandom rng(settings.seed, static_cast<std::uint64_t>(i));
        // The reference echo's own error shifts every relative time.
        const double refErr = settings.sigmaSec * rng.Normal();
        for (int k = 0; k < draw.nItems; ++k) {
            const double err = k == draw.firstItem ? refErr : settings.sigmaSec * rng.Normal();
            draw.itemT[static_cast<std::size_t>(k)] += err - refErr;
        }
        fits[static_cast<std::size_t>(i)] = RefineTrail(draw, best, settings);
        Tick(control);
    });
    if (StopAsked(control)) return u;

    // Moments in draw order, so that the sums do not depend on the threads.
    double sx = 0, sy = 0, sz = 0, sp = 0, st = 0, sv = 0, m[3] = {0, 0, 0};
    int ok = 0;
    for (const TrailFit& f : fits) {
        if (!f.valid) continue;
        ++ok;
        sx += f.x;
        sy += f.y;
        sz += f.z;
        sp += WrapDeg(f.phi - best.phi);
        st += f.theta;
        sv += f.vel;
        double e[3];
        Direction(f.phi, f.theta, e);
        for (int d = 0; d < 3; ++d) m[d] += e[d];
    }
    u.draws = ok;
    u.failed = n - ok;
    for (const TrailFit& f : fits)
        if (f.valid) u.refits.push_back(f);
    if (ok < 2) return u;
    const double mx = sx / ok, my = sy / ok, mz = sz / ok, mp = sp / ok, mt = st / ok, mv = sv / ok;
    const double mlen = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    double vx = 0, vy = 0, vz = 0, vp = 0, vt = 0, vv = 0, va = 0;
    for (const TrailFit& f : fits) {
        if (!f.valid) continue;
        vx += (f.x - mx) * (f.x - mx);
        vy += (f.y - my) * (f.y - my);
        vz += (f.z - mz) * (f.z - mz);
        const double dp = WrapDeg(f.phi - best.phi) - mp;
        vp += dp * dp;
        vt += (f.theta - mt) * (f.theta - mt);
        vv += (f.vel - mv) * (f.vel - mv);
        double e[3];
        Direction(f.phi, f.theta, e);
        const double c[3] = {e[1] * m[2] - e[2] * m[1], e[2] * m[0] - e[0] * m[2],
                             e[0] * m[1] - e[1] * m[0]};
        const double sinA = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / mlen;
        const double cosA = (e[0] * m[0] + e[1] * m[1] + e[2] * m[2]) / mlen;
        const double a = std::atan2(sinA, cosA) / kDegToRad;
        va += a * a;
    }
    const double dn = ok - 1;
    u.xKm = std::sqrt(vx / dn);
    u.yKm = std::sqrt(vy / dn);
    u.zKm = std::sqrt(vz / dn);
    u.phiDeg = std::sqrt(vp / dn);
    u.thetaDeg = std::sqrt(vt / dn);
    u.velKms = std::sqrt(vv / dn);
    u.radiantDeg = std::sqrt(va / dn);
    return u;
}

AutoFitResult RunAutoFit(const FitProblem& problem, const AutoFitSettings& settings,
                         AutoFitControl* control) {
    AutoFitResult res;
    res.nEchoes = problem.nItems;
    res.nLeftOut = problem.nLeftOut;
    res.nParameters = settings.freeHeight ? 5 : 4;
    if (problem.nItems < 2) {
        res.message = "auto fit needs at least two checked combinations";
        return res;
    }
    if (!HeightInRange(settings.heightKm, settings)) {
        res.message = "auto fit: the height is outside the search range";
        return res;
    }
    // Stations farther apart than any typed length may be square into INF in the residual.
    const Bounds box = StationBox(problem, 0.0);
    for (const double v : {box.xMin, box.xMax, box.yMin, box.yMax}) {
        if (!(std::fabs(v) <= UryuseiNew::kMaxFieldMagnitude)) {
            res.message = "auto fit: a station lies farther than " +
                          melvo::ValueText(UryuseiNew::kMaxFieldMagnitude) +
                          " km from the first source";
            return res;
        }
    }
    const int threads = ResolveThreads(settings.threads);
    const std::atomic<bool> never{false};
    const std::atomic<bool>& stop = control ? control->stop : never;

    // Coarse grid over every azimuth and the whole area, at the chosen height.
    const CoarseGrid g = MakeGrid(problem, settings);
    const int nCand = std::max(settings.candidates, 1);
    const int draws = (settings.sigmaSec > 0) ? std::max(settings.draws, 0) : 0;
    if (control) {
        control->done.store(0);
        control->total.store(g.nphi + nCand + draws);
    }
    const std::vector<double> z = ScanGrid(problem, g, threads, stop, control);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    const std::vector<Cell> starts = CoarseMinima(g, z, nCand);
    if (starts.empty()) {
        res.message = "auto fit found no descending trail in the search area";
        return res;
    }
    if (control)
        control->total.store(g.nphi + static_cast<int>(starts.size()) + kLocalRegions + draws);
    std::vector<TrailFit> refined =
        RefineCells(problem, g, starts, settings, threads, stop, control);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    std::stable_sort(refined.begin(), refined.end(), Better);

    // A true minimum can sit in a basin narrower than the coarse cells, next to a false one
    // that catches the simplex; a finer grid around the best few results looks for it.
    std::vector<TrailFit> local;
    std::vector<const TrailFit*> regions;
    for (const TrailFit& t : refined) {
        if (static_cast<int>(regions.size()) >= kLocalRegions) break;
        if (!t.valid) continue;
        bool near = false;
        for (const TrailFit* r : regions)
            near = near || (std::hypot(t.x - r->x, t.y - r->y) < kLocalStepKm &&
                            std::fabs(WrapDeg(t.phi - r->phi)) < kLocalStepDeg);
        if (!near) regions.push_back(&t);
    }
    for (const TrailFit* r : regions) {
        CoarseGrid lg;
        lg.nx = lg.ny = 2 * kLocalHalfCells + 1;
        lg.stepX = lg.stepY = kLocalStepKm;
        lg.x0 = r->x - kLocalHalfCells * kLocalStepKm;
        lg.y0 = r->y - kLocalHalfCells * kLocalStepKm;
        lg.nphi = 2 * kLocalHalfPhiCells + 1;
        lg.stepPhi = kLocalStepDeg;
        lg.phi0 = r->phi - kLocalHalfPhiCells * kLocalStepDeg;
        lg.cyclicPhi = false;
        lg.zKm = r->z;
        const std::vector<double> lz = ScanGrid(problem, lg, threads, stop, nullptr);
        const std::vector<Cell> ls = CoarseMinima(lg, lz, kLocalStarts);
        const std::vector<TrailFit> lr =
            RefineCells(problem, lg, ls, settings, threads, stop, nullptr);
        local.insert(local.end(), lr.begin(), lr.end());
        Tick(control);
    }
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    refined.insert(refined.end(), local.begin(), local.end());
    std::stable_sort(refined.begin(), refined.end(), Better);
    res.candidates = refined;
    if (!refined.front().valid) {
        res.message = "auto fit found no descending trail in the search area";
        return res;
    }
    res.found = true;
    res.best = refined.front();

    // n echoes give n - 1 time differences against the reference echo.
    if (res.nEchoes - 1 < res.nParameters)
        res.flags.push_back(AutoFitFlag::FewerEchoesThanParameters);
    if (res.best.theta < kDipEdgeDeg) res.flags.push_back(AutoFitFlag::DipZeroEdge);

    if (draws > 0) {
        res.uncertainty = MonteCarlo(problem, res.best, settings, control);
        if (StopAsked(control)) {
            res.stopped = true;
            return res;
        }
        res.hasUncertainty = res.uncertainty.draws >= 2;
        const Uncertainty& u = res.uncertainty;
        const bool ill = !res.hasUncertainty || u.radiantDeg > kIllRadiantDeg ||
                         std::hypot(u.xKm, u.yKm) > kIllPositionKm ||
                         u.velKms > kIllSpeedFraction * std::fabs(res.best.vel) ||
                         u.failed > kIllFailedFraction * draws;
        if (ill) res.flags.push_back(AutoFitFlag::IllConditioned);
    }
    return res;
}

AutoFitResult RunAutoFit(const Ulonlat::Stations& stations, const UryuseiNew::SRcombTables& combs,
                         const UryuseiNew::CombSelection& sel, const AutoFitSettings& settings,
                         AutoFitControl* control) {
    return RunAutoFit(BuildFitProblem(stations, combs, sel), settings, control);
}

}  // namespace melvo::autofit
