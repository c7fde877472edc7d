#include "search/earthfit.h"

#include <Eigen/Dense>
#include <GeographicLib/Geocentric.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "common/angles.h"
#include "search/autofit_parallel.h"
#include "search/autofit_random.h"
#include "search/earthfit_grid.h"
#include "search/earthfit_model.h"
#include "search/earthfit_stats.h"
#include "search/gridminima.h"

namespace melvo::earthfit {

using detail::EvalDetail;
using detail::Frame;
using detail::Problem;

namespace {

constexpr double kDipEdgeDeg = 0.5;
constexpr double kIllRadiantDeg = 10.0;
constexpr double kIllPositionKm = 50.0;
constexpr double kIllSpeedFraction = 0.2;
constexpr double kAlternativeDeltaChi2 = 4.0;
constexpr int kMaxAlternatives = 5;
// Two refined minima closer than this are one.
constexpr double kSameKm = 1.0;
constexpr double kSameDeg = 0.3;
// Alternatives must lie apart by more than this, and by more than three sigma.
constexpr double kDistinctKm = 2.0;
constexpr double kDistinctDeg = 1.0;
// The outlier test: family-wise false alarm rate over all echoes of an event.
constexpr double kOutlierFalseAlarm = 0.001;
// Steps of the numerical derivatives: km, degrees of azimuth, km of height, s, s/km.
constexpr double kStepKm = 1e-3;
constexpr double kStepDeg = 1e-4;
constexpr double kStepT0 = 1e-6;
constexpr double kStepS = 1e-7;
constexpr double kMetresPerKm = 1000.0;
// Step of the numerical derivative by the scale height, km.
constexpr double kStepScaleHeightKm = 0.05;
// Smallest eigenvalue of the Fisher matrix in correlation form below which some combination
// of the parameters counts as undetermined.
constexpr double kSingularFisher = 1e-10;

/// Linear parametrisation around a base point: a, b km east and north of it on its tangent
/// plane, mapped to longitude and latitude by the radii of curvature there (Earth), or the
/// km frame itself (Flat). Only a parametrisation: the model is exact wherever it lands.
struct Base {
    double a0 = 0.0, b0 = 0.0;
    double kmPerA = 1.0, kmPerB = 1.0;
};

// Near a pole the length of a degree of longitude goes to zero, and the floor of 1e-3 keeps the
// divisions by kmPerA finite. At latitude 60 with a normal radius of 6394 km, a degree of
// longitude is 6394 * 0.5 * 0.01745 = 55.8 km.
Base MakeBase(const Problem& p, double a0, double b0) {
    Base base{a0, b0, 1.0, 1.0};
    if (p.geometry == Geometry::Earth) {
        const Frame f = detail::MakeFrame(p, a0, b0, 0.0);
        base.kmPerA = std::max(f.normalKm * std::cos(b0 * kDegToRad) * kDegToRad, 1e-3);
        base.kmPerB = f.meridianKm * kDegToRad;
    }
    return base;
}

/// Parameters of one refinement: da, db km, phi degrees, h km when free, and the drag
/// parameter c when the motion decelerates.
struct Params {
    double da = 0.0, db = 0.0, phi = 0.0, h = 0.0, c = 0.0;
};

// Turns the km offsets back into the problem's own coordinates. With 55.8 km to the degree, da =
// 5.58 moves the longitude by 0.1 degree. In the flat geometry both factors are 1.
Frame FrameAt(const Problem& p, const Base& base, const Params& x) {
    return detail::MakeFrame(p, base.a0 + x.da / base.kmPerA, base.b0 + x.db / base.kmPerB, x.h);
}

/// Which parameters a refinement moves: the layout of its vector is da, db, phi, [h], [c].
struct Layout {
    bool height = true, drag = false;
    int Geo() const { return height ? 4 : 3; }
    int N() const { return Geo() + (drag ? 1 : 0); }
    Params Unpack(const Eigen::VectorXd& x, double hFixed) const {
        Params q{x[0], x[1], x[2], height ? x[3] : hFixed, 0.0};
        if (drag) q.c = x[Geo()];
        return q;
    }
};

constexpr double kStepC = 1e-6;

/// The residual vector over (da, db, phi[, h][, c]) with t0 and 1/V_M profiled out, for
/// Eigen's Levenberg-Marquardt; the Jacobian by central differences.
struct LmFunctor : Eigen::DenseFunctor<double> {
    LmFunctor(const Problem& pr, const Base& b, double hFixed, Layout l)
        : Eigen::DenseFunctor<double>(l.N(), pr.NResiduals()),
          p(pr),
          base(b),
          hKm(hFixed),
          layout(l) {}
    const Problem& p;
    Base base;
    double hKm;
    Layout layout;

    Params Unpack(const Eigen::VectorXd& x) const { return layout.Unpack(x, hKm); }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& fvec) const {
        const Params q = Unpack(x);
        detail::EvaluateMotion(p, FrameAt(p, base, q), q.phi, q.c, fvec.data(), nullptr);
        return 0;
    }
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& fjac) const {
        Eigen::VectorXd xp = x, fp(values()), fm(values());
        // The azimuth and the drag parameter leave the mirror point where it is: their
        // columns share the frame at x (the same doubles MakeFrame gives there).
        const Frame at = FrameAt(p, base, Unpack(x));
        for (int j = 0; j < inputs(); ++j) {
            const bool drag = layout.drag && j == layout.Geo();
            const double h = j == 2 ? kStepDeg : (drag ? kStepC : kStepKm);
            auto eval = [&](Eigen::VectorXd& f) {
                if (j != 2 && !drag) {
                    (*this)(xp, f);
                    return;
                }
                const Params q = Unpack(xp);
                detail::EvaluateMotion(p, at, q.phi, q.c, f.data(), nullptr);
            };
            xp[j] = x[j] + h;
            eval(fp);
            xp[j] = x[j] - h;
            eval(fm);
            xp[j] = x[j];
            fjac.col(j) = (fp - fm) / (2 * h);
        }
        return 2 * inputs();
    }
};

/// A starting point or a refined trail in the problem's geometry.
struct Point {
    double a = 0.0, b = 0.0, h = 0.0, phi = 0.0, c = 0.0;
};

struct Refined {
    bool ok = false;         ///< a finite trail with a defined dip
    bool converged = false;  ///< the optimiser stopped on a tolerance
    Point at;
    double obj = std::numeric_limits<double>::infinity();
    Trail trail;  ///< MakeTrail at at, from the same evaluation
};

/// The km frame position of a mirror point given as (a, b) of the problem's geometry.
void FramePosition(const Problem& p, double a, double b, double& lon, double& lat, double& x,
                   double& y) {
    // The pair is km in the flat geometry and degrees in the other, so the conversion runs in
    // opposite directions. The given half of g passes through to the outputs beside the computed
    // half.
    Ulonlat::Tgeopos g;
    if (p.geometry == Geometry::Flat) {
        g.x = a;
        g.y = b;
        Ulonlat::XY2LonLat(g, p.origin);
    } else {
        g.lon = a;
        g.lat = b;
        Ulonlat::LonLat2xy(g, p.origin);
    }
    lon = g.lon;
    lat = g.lat;
    x = g.x;
    y = g.y;
}

/// The trail at x from its evaluation there (chi2 and d).
Trail TrailFrom(const Problem& p, const Point& x, double chi2, const EvalDetail& d) {
    Trail t;
    t.chi2 = chi2;
    t.valid = d.ok && std::isfinite(t.chi2);
    FramePosition(p, x.a, x.b, t.lonDeg, t.latDeg, t.xKm, t.yKm);
    t.zKm = x.h;
    t.phiDeg = autofit::FoldAzimuth(x.phi);
    t.thetaDeg = d.theta;
    t.velKms = d.s > 0 ? 1.0 / d.s : 0.0;
    t.t0Sec = d.t0;
    t.dragC = x.c;
    return t;
}

/// Levenberg-Marquardt from x0; the drag parameter moves when drag is set (else it stays 0).
Refined Refine(const Problem& p, const Point& x0, bool drag, int maxEvals) {
    const Base base = MakeBase(p, x0.a, x0.b);
    const Layout layout{p.freeHeight, drag};
    LmFunctor f(p, base, x0.h, layout);
    Eigen::LevenbergMarquardt<LmFunctor> lm(f);
    lm.setMaxfev(std::max(maxEvals, 1));
    lm.setXtol(1e-12);
    lm.setFtol(1e-14);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(layout.N());
    x[2] = x0.phi;
    if (layout.height) x[3] = x0.h;
    if (drag) x[layout.Geo()] = x0.c;
    const auto status = lm.minimize(x);
    Refined r;
    const Params q = f.Unpack(x);
    r.at = {base.a0 + q.da / base.kmPerA, base.b0 + q.db / base.kmPerB, q.h,
            autofit::FoldAzimuth(q.phi), drag ? q.c : 0.0};
    EvalDetail d;
    r.obj = detail::EvaluateMotion(p, detail::MakeFrame(p, r.at.a, r.at.b, r.at.h), r.at.phi,
                                   r.at.c, nullptr, &d);
    r.ok = d.ok && std::isfinite(r.obj);
    r.trail = TrailFrom(p, r.at, r.obj, d);
    using S = Eigen::LevenbergMarquardtSpace::Status;
    r.converged = status == S::RelativeReductionTooSmall || status == S::RelativeErrorTooSmall ||
                  status == S::RelativeErrorAndReductionTooSmall || status == S::CosinusTooSmall ||
                  status == S::FtolTooSmall || status == S::XtolTooSmall ||
                  status == S::GtolTooSmall;
    return r;
}

Trail MakeTrail(const Problem& p, const Point& x) {
    EvalDetail d;
    const double chi2 =
        detail::EvaluateMotion(p, detail::MakeFrame(p, x.a, x.b, x.h), x.phi, x.c, nullptr, &d);
    return TrailFrom(p, x, chi2, d);
}

/// (a, b) of a trail in the problem's geometry.
double TrailA(const Problem& p, const Trail& t) {
    return p.geometry == Geometry::Flat ? t.xKm : t.lonDeg;
}
double TrailB(const Problem& p, const Trail& t) {
    return p.geometry == Geometry::Flat ? t.yKm : t.latDeg;
}
Point TrailPoint(const Problem& p, const Trail& t) {
    return {TrailA(p, t), TrailB(p, t), t.zKm, t.phiDeg, t.dragC};
}

// Unit vector with the azimuth counted from the first axis towards the second and a positive dip
// pointing down: phi 0 and theta 30 give (0.866, 0, -0.5).
void Direction(double phiDeg, double thetaDeg, double e[3]) {
    const double ph = phiDeg * kDegToRad, th = thetaDeg * kDegToRad;
    e[0] = std::cos(th) * std::cos(ph);
    e[1] = std::cos(th) * std::sin(ph);
    e[2] = -std::sin(th);
}

// The arctangent of cross product over dot product stays accurate for nearly parallel directions,
// where an arccosine loses digits; the merge limit is only 0.3 degree. Working on vectors also
// makes azimuths 359 and 1 close neighbours.
double AngleDeg(const Trail& a, const Trail& b) {
    double u[3], v[3];
    Direction(a.phiDeg, a.thetaDeg, u);
    Direction(b.phiDeg, b.thetaDeg, v);
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                      u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
           kDegToRad;
}

// Uses the km frame fields, which MakeTrail fills in both geometries, so the limits in km hold for
// either.
double DistanceKm(const Trail& a, const Trail& b) {
    return std::hypot(a.xKm - b.xKm, a.yKm - b.yKm, a.zKm - b.zKm);
}

// Relaxed order suffices because the counter only shows progress and publishes no other data.
// Without a control nothing is counted.
void Tick(autofit::AutoFitControl* control) {
    if (control) control->done.fetch_add(1, std::memory_order_relaxed);
}

// RunEarthFit asks this after each parallel stage, since a stopped stage may leave slots unfilled
// that must not be read as results.
bool StopAsked(const autofit::AutoFitControl* control) {
    return control && control->stop.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- coarse search

struct Grid {
    double x0 = 0.0, y0 = 0.0, stepX = 1.0, stepY = 1.0, phi0 = -180.0, stepPhi = 10.0;
    int nx = 1, ny = 1, nphi = 1;
    double hKm = 90.0;
    // Azimuth varies slowest and y fastest. With nx 4 and ny 5, the cell (1, 2, 3) lies at (1 * 4
    // + 2) * 5 + 3 = 33. CoarseMinima passes the sizes in this same order, so a change here must
    // be made there too.
    std::size_t Index(int ip, int ix, int iy) const {
        return (static_cast<std::size_t>(ip) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(ix)) *
                   static_cast<std::size_t>(ny) +
               static_cast<std::size_t>(iy);
    }
};

Grid MakeGrid(const EarthFitInput& in, const EarthFitSettings& s) {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // The first station sets all four edges; otherwise the zeros above would pull the origin into
    // the box.
    bool first = true;
    auto widen = [&](const StationIn& st) {
        xmin = first ? st.xKm : std::min(xmin, st.xKm);
        xmax = first ? st.xKm : std::max(xmax, st.xKm);
        ymin = first ? st.yKm : std::min(ymin, st.yKm);
        ymax = first ? st.yKm : std::max(ymax, st.yKm);
        first = false;
    };
    for (const StationIn& st : in.sources) widen(st);
    for (const StationIn& st : in.observers) widen(st);
    xmin -= s.marginKm;
    xmax += s.marginKm;
    ymin -= s.marginKm;
    ymax += s.marginKm;
    Grid g;
    const int maxCells = std::max(s.maxCoarseCells, 2);
    // Two points at least, because the steps are divided by the count less one. An extent of 100
    // km at a wished step of 30 gives ceil(3.33) + 1 = 5 points, and the real step becomes 25.
    // Only the cap maxCells can make the real step coarser than wished.
    auto cells = [&](double extent) {
        const double step = std::max(s.coarseStepKm, 1e-3);
        return std::clamp(static_cast<int>(std::ceil(extent / step)) + 1, 2, maxCells);
    };
    g.nx = cells(xmax - xmin);
    g.ny = cells(ymax - ymin);
    g.x0 = xmin;
    g.y0 = ymin;
    g.stepX = (xmax - xmin) / (g.nx - 1);
    g.stepY = (ymax - ymin) / (g.ny - 1);
    // Rounds to a whole number of azimuths and derives the step from it, so the grid closes on
    // itself without a gap. A wish of 7 degrees gives 51 azimuths of 7.06 degrees. The floor of
    // 0.5 limits the count to 720.
    g.nphi = std::max(1, static_cast<int>(std::lround(360.0 / std::max(s.coarsePhiStepDeg, 0.5))));
    g.stepPhi = 360.0 / g.nphi;
    g.hKm = s.heightKm;
    return g;
}

/// (a, b) of a grid point given in the km frame.
void GridPoint(const Problem& p, double x, double y, double& a, double& b) {
    if (p.geometry == Geometry::Flat) {
        a = x;
        b = y;
        return;
    }
    // The grid is even in km, so each point needs its own conversion to longitude and latitude.
    Ulonlat::Tgeopos g;
    g.x = x;
    g.y = y;
    Ulonlat::XY2LonLat(g, p.origin);
    a = g.lon;
    b = g.lat;
}

/// The objective at every grid point (infinity where no dip is defined), one column of the
/// km frame per work item so that each mirror point's horizon is made once.
std::vector<double> ScanGrid(const Problem& p, const Grid& g, int threads,
                             const std::atomic<bool>& stop, autofit::AutoFitControl* control) {
    std::vector<double> z(static_cast<std::size_t>(g.nphi) * static_cast<std::size_t>(g.nx) *
                              static_cast<std::size_t>(g.ny),
                          std::numeric_limits<double>::infinity());
    // Every azimuth of a mirror point at once (detail::EvaluateAzimuths, the same values as
    // detail::Evaluate): what depends on the point alone is made once for all of them.
    const detail::GridAzimuths az = detail::GridAzimuths::Steps(g.phi0, g.stepPhi, g.nphi);
    autofit::ParallelFor(g.nx, threads, stop, [&](int ix) {
        thread_local std::vector<double> column;
        column.resize(static_cast<std::size_t>(g.nphi));
        for (int iy = 0; iy < g.ny; ++iy) {
            double a = 0, b = 0;
            GridPoint(p, g.x0 + ix * g.stepX, g.y0 + iy * g.stepY, a, b);
            const Frame f = detail::MakeFrame(p, a, b, g.hKm);
            detail::EvaluateAzimuths(p, f, az, column.data());
            for (int ip = 0; ip < g.nphi; ++ip) {
                const double v = column[static_cast<std::size_t>(ip)];
                if (std::isfinite(v)) z[g.Index(ip, ix, iy)] = v;
            }
        }
        Tick(control);
    });
    return z;
}

using Cell = GridCell;

/// Local minima of the grid (azimuth cyclic): LocalGridMinima.
std::vector<Cell> CoarseMinima(const Grid& g, const std::vector<double>& z, int keep) {
    return LocalGridMinima({g.nphi, g.nx, g.ny, true}, z, keep);
}

// ---------------------------------------------------------------- covariance

/// Full parameters at the solution: da, db, phi, [h], [c], t0, 1/V_M.
struct FullModel {
    const Problem& p;
    Base base;
    double hFixed;
    Layout layout;
    double qFirst;  ///< km along the trail of the first echo
    int N() const { return layout.N() + 2; }
    Params Geo(const std::vector<double>& x) const {
        Eigen::VectorXd v(layout.N());
        for (int j = 0; j < layout.N(); ++j) v[j] = x[static_cast<std::size_t>(j)];
        return layout.Unpack(v, hFixed);
    }
    double T0(const std::vector<double>& x) const {
        return x[static_cast<std::size_t>(layout.N())];
    }
    double S(const std::vector<double>& x) const {
        return x[static_cast<std::size_t>(layout.N() + 1)];
    }
    void Residuals(const std::vector<double>& x, Eigen::VectorXd& r) const {
        const Params q = Geo(x);
        const double ts[2] = {T0(x), S(x)};
        detail::EvaluateMotion(p, FrameAt(p, base, q), q.phi, q.c, r.data(), nullptr, ts);
    }
    static constexpr int kDerived = 12;
    /// lon lat z phi theta vel t0 x y, then v_initial, v_inf, deceleration at M.
    std::array<double, kDerived> Derived(const std::vector<double>& x) const {
        const Params q = Geo(x);
        const double a = base.a0 + q.da / base.kmPerA, b = base.b0 + q.db / base.kmPerB;
        EvalDetail d;
        detail::EvaluateMotion(p, detail::MakeFrame(p, a, b, q.h), q.phi, q.c, nullptr, &d);
        std::array<double, kDerived> g{};
        FramePosition(p, a, b, g[0], g[1], g[7], g[8]);
        g[2] = q.h;
        g[3] = q.phi;
        g[4] = d.theta;
        const double s = S(x);
        const double v = s > 0 ? 1.0 / s : 0.0;
        g[5] = v;
        g[6] = T0(x);
        g[9] = v * detail::DragSpeedRatio(qFirst, q.c, d.k);
        g[10] = v * std::exp(q.c);
        g[11] = q.c * d.k * v * v;
        return g;
    }
    double Step(int j) const {
        if (j == 2) return kStepDeg;
        if (j < layout.Geo()) return kStepKm;
        if (j < layout.N()) return kStepC;
        return j == layout.N() ? kStepT0 : kStepS;
    }
};

struct CovOut {
    bool ok = false;
    Covariance cov;  ///< the seven named quantities
    Spreads sigma;
    double vInitial = 0.0, vInf = 0.0, decel = 0.0;  ///< one-sigmas of the kinematics
};

/// The Jacobian of the residuals (J) and of the derived quantities (G) at x.
void Jacobians(const FullModel& m, const std::vector<double>& x, Eigen::MatrixXd& J,
               Eigen::MatrixXd& G) {
    const int n = m.N(), nr = m.p.NResiduals();
    J.resize(nr, n);
    G.resize(FullModel::kDerived, n);
    Eigen::VectorXd rp(nr), rm(nr);
    for (int j = 0; j < n; ++j) {
        const double h = m.Step(j);
        std::vector<double> xp = x, xm = x;
        xp[static_cast<std::size_t>(j)] += h;
        xm[static_cast<std::size_t>(j)] -= h;
        m.Residuals(xp, rp);
        m.Residuals(xm, rm);
        J.col(j) = (rp - rm) / (2 * h);
        const auto gp = m.Derived(xp), gm = m.Derived(xm);
        for (int i = 0; i < FullModel::kDerived; ++i) {
            double dg = gp[static_cast<std::size_t>(i)] - gm[static_cast<std::size_t>(i)];
            if (i == 3) dg = autofit::FoldAzimuth(dg);
            G(i, j) = dg / (2 * h);
        }
    }
}

/// The km along the trail of the first echo taking part at trail t.
double FirstEchoKm(const Problem& p, const Trail& t) {
    EvalDetail d;
    detail::EvaluateMotion(p, detail::MakeFrame(p, TrailA(p, t), TrailB(p, t), t.zKm), t.phiDeg,
                           t.dragC, nullptr, &d);
    double first = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < p.echoes.size() && i < d.q.size(); ++i) {
        if (!(p.echoes[i].w > 0)) continue;
        first = any ? std::min(first, d.q[i]) : d.q[i];
        any = true;
    }
    return first;
}

/// The covariance at best; with drag, of the decelerating motion (c free) even where best
/// has c at its wall 0, so that a constant-speed answer can say how much deceleration the
/// data leave room for.
CovOut ComputeCovariance(const Problem& p, const Trail& at, bool drag) {
    CovOut out;
    Trail best = at;
    // Off the wall by more than the derivative's step, where the wall is flat.
    if (drag) best.dragC = std::max(best.dragC, 2 * kStepC);
    const Base base = MakeBase(p, TrailA(p, best), TrailB(p, best));
    const Layout layout{p.freeHeight, drag};
    FullModel m{p, base, best.zKm, layout, FirstEchoKm(p, best)};
    const int n = m.N();
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    x[2] = best.phiDeg;
    if (layout.height) x[3] = best.zKm;
    if (layout.drag) x[static_cast<std::size_t>(layout.Geo())] = best.dragC;
    x[static_cast<std::size_t>(layout.N())] = best.t0Sec;
    x[static_cast<std::size_t>(layout.N() + 1)] = best.velKms > 0 ? 1.0 / best.velKms : 0.0;

    Eigen::MatrixXd J, G;
    Jacobians(m, x, J, G);
    const Eigen::MatrixXd F = J.transpose() * J;
    // The parameters' units differ by many orders (km, degrees, s, s/km): judge and invert
    // the Fisher matrix in its correlation form.
    const Eigen::VectorXd scale = F.diagonal().cwiseMax(1e-300).cwiseSqrt().cwiseInverse();
    const Eigen::MatrixXd Fs = scale.asDiagonal() * F * scale.asDiagonal();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(Fs);
    if (es.info() != Eigen::Success || !(es.eigenvalues().minCoeff() > kSingularFisher)) return out;
    const Eigen::MatrixXd C =
        scale.asDiagonal() * Fs.ldlt().solve(Eigen::MatrixXd::Identity(n, n)) * scale.asDiagonal();
    Eigen::MatrixXd D = G * C * G.transpose();
    if (drag) {
        // The scale height as a considered parameter: the fit's parameters follow an error
        // dH of it by -C J^T J_H dH, the derived quantities by (G_H - G C J^T J_H) dH.
        const int nr = p.NResiduals();
        Eigen::VectorXd rp(nr), rm(nr);
        Problem ph = p, pl = p;
        const double dh = kStepScaleHeightKm;
        ph.scaleHeightKm += dh;
        pl.scaleHeightKm -= dh;
        const FullModel mh{ph, base, best.zKm, layout, m.qFirst};
        const FullModel ml{pl, base, best.zKm, layout, m.qFirst};
        mh.Residuals(x, rp);
        ml.Residuals(x, rm);
        const Eigen::VectorXd jH = (rp - rm) / (2 * dh);
        const auto gp = mh.Derived(x), gm = ml.Derived(x);
        Eigen::VectorXd gH(FullModel::kDerived);
        for (int i = 0; i < FullModel::kDerived; ++i)
            gH[i] = (gp[static_cast<std::size_t>(i)] - gm[static_cast<std::size_t>(i)]) / (2 * dh);
        const Eigen::VectorXd shift = gH - G * (C * (J.transpose() * jH));
        D +=
            (detail::kScaleHeightSigmaKm * detail::kScaleHeightSigmaKm) * shift * shift.transpose();
    }
    if (!D.allFinite()) return out;
    out.cov.names = {"lon_deg", "lat_deg", "z_km", "phi_deg", "theta_deg", "vel_kms", "t0_s"};
    out.cov.matrix.resize(49);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) out.cov.matrix[static_cast<std::size_t>(i * 7 + j)] = D(i, j);
    auto sd = [&](int i) { return std::sqrt(std::max(D(i, i), 0.0)); };
    Spreads& s = out.sigma;
    s.lonDeg = sd(0);
    s.latDeg = sd(1);
    s.zKm = sd(2);
    s.phiDeg = sd(3);
    s.thetaDeg = sd(4);
    s.velKms = sd(5);
    s.t0Sec = sd(6);
    s.xKm = sd(7);
    s.yKm = sd(8);
    out.vInitial = sd(9);
    out.vInf = sd(10);
    out.decel = sd(11);
    const double ct = std::cos(best.thetaDeg * kDegToRad);
    s.radiantDeg = std::sqrt(std::max(D(4, 4) + ct * ct * D(3, 3), 0.0));
    out.ok = true;
    return out;
}

// ---------------------------------------------------------------- Monte Carlo

Spreads DrawSpreads(const std::vector<Trail>& draws, const Trail& best, int& ok) {
    Spreads u;
    ok = 0;
    // The first pass sums the values and the unit vectors of the valid draws; the second sums the
    // squared deviations from their means.
    double mean[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, m[3] = {0, 0, 0};
    auto values = [&](const Trail& t, double v[9]) {
        v[0] = t.lonDeg;
        v[1] = t.latDeg;
        v[2] = t.zKm;
        v[3] = t.xKm;
        v[4] = t.yKm;
        // Taken relative to the best azimuth, so that draws on both sides of the fold do not tear
        // the mean apart: 179 and -179 differ by 2 degrees, not 358.
        v[5] = autofit::FoldAzimuth(t.phiDeg - best.phiDeg);
        v[6] = t.thetaDeg;
        v[7] = t.velKms;
        v[8] = t.t0Sec;
    };
    for (const Trail& t : draws) {
        if (!t.valid) continue;
        ++ok;
        double v[9];
        values(t, v);
        for (int i = 0; i < 9; ++i) mean[i] += v[i];
        double e[3];
        Direction(t.phiDeg, t.thetaDeg, e);
        for (int d = 0; d < 3; ++d) m[d] += e[d];
    }
    // One draw has no spread, and the division by ok - 1 below needs two. The count still reaches
    // the caller through ok.
    if (ok < 2) return u;
    for (double& v : mean) v /= ok;
    const double mlen = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    double var[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, va = 0;
    for (const Trail& t : draws) {
        if (!t.valid) continue;
        double v[9];
        values(t, v);
        for (int i = 0; i < 9; ++i) var[i] += (v[i] - mean[i]) * (v[i] - mean[i]);
        double e[3];
        Direction(t.phiDeg, t.thetaDeg, e);
        // Angle between this draw and the mean direction, found as in AngleDeg. It needs no
        // azimuth, so it stays meaningful for steep trails whose azimuth scatters widely.
        const double c[3] = {e[1] * m[2] - e[2] * m[1], e[2] * m[0] - e[0] * m[2],
                             e[0] * m[1] - e[1] * m[0]};
        const double a = std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / mlen,
                                    (e[0] * m[0] + e[1] * m[1] + e[2] * m[2]) / mlen) /
                         kDegToRad;
        va += a * a;
    }
    const double dn = ok - 1;
    u.lonDeg = std::sqrt(var[0] / dn);
    u.latDeg = std::sqrt(var[1] / dn);
    u.zKm = std::sqrt(var[2] / dn);
    u.xKm = std::sqrt(var[3] / dn);
    u.yKm = std::sqrt(var[4] / dn);
    u.phiDeg = std::sqrt(var[5] / dn);
    u.thetaDeg = std::sqrt(var[6] / dn);
    u.velKms = std::sqrt(var[7] / dn);
    u.t0Sec = std::sqrt(var[8] / dn);
    u.radiantDeg = std::sqrt(va / dn);
    return u;
}

std::vector<EchoFit> EchoTable(const EarthFitInput& in, const Problem& p, const Trail& t) {
    std::vector<EchoFit> rows;
    EvalDetail d;
    const Frame f = detail::MakeFrame(p, TrailA(p, t), TrailB(p, t), t.zKm);
    detail::EvaluateMotion(p, f, t.phiDeg, t.dragC, nullptr, &d);
    if (!d.ok) return rows;
    for (std::size_t i = 0; i < p.echoes.size(); ++i) {
        const Problem::Echo& ec = p.echoes[i];
        EchoFit r;
        r.label = in.echoes[i].label;
        r.comb = in.echoes[i].comb;
        r.observedSec = ec.t;
        r.alongKm = d.q[i];
        r.modelSec = d.t0 + d.g[i] * d.s;
        r.residualSec = ec.t - r.modelSec;
        r.sigmaSec = ec.w > 0 ? 1.0 / ec.w : 0.0;
        const detail::Vec3 P{f.M[0] + d.q[i] * d.e[0], f.M[1] + d.q[i] * d.e[1],
                             f.M[2] + d.q[i] * d.e[2]};
        if (p.geometry == Geometry::Flat) {
            Ulonlat::Tgeopos g;
            g.x = P[0];
            g.y = P[1];
            Ulonlat::XY2LonLat(g, p.origin);
            r.lonDeg = g.lon;
            r.latDeg = g.lat;
            r.zKm = P[2];
        } else {
            double hM = 0;
            GeographicLib::Geocentric::WGS84().Reverse(P[0] * kMetresPerKm, P[1] * kMetresPerKm,
                                                       P[2] * kMetresPerKm, r.latDeg, r.lonDeg, hM);
            r.zKm = hM / kMetresPerKm;
        }
        r.ranged = ec.ranged;
        if (ec.ranged) {
            r.rangeKm = ec.range;
            r.modelRangeKm = detail::Norm(detail::Sub(p.src[static_cast<std::size_t>(ec.s)], P)) +
                             detail::Norm(detail::Sub(p.obs[static_cast<std::size_t>(ec.o)], P));
        }
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// Short keys for the flags. A value outside the enumerators falls through to an empty string,
// never a null pointer.
const char* FlagName(EarthFitFlag f) {
    switch (f) {
        case EarthFitFlag::FewEchoes:
            return "few_echoes";
        case EarthFitFlag::DipZeroEdge:
            return "dip_zero_edge";
        case EarthFitFlag::IllConditioned:
            return "ill_conditioned";
        case EarthFitFlag::Ambiguous:
            return "ambiguous";
        case EarthFitFlag::TimingWorseThanStated:
            return "timing_worse_than_stated";
        case EarthFitFlag::OutlierEcho:
            return "outlier_echo";
        case EarthFitFlag::RefinementFailed:
            return "refinement_failed";
        case EarthFitFlag::SpeedAtLimit:
            return "speed_at_limit";
        case EarthFitFlag::WallActive:
            return "wall_active";
    }
    return "";
}

const char* FlagText(EarthFitFlag f) {
    switch (f) {
        case EarthFitFlag::FewEchoes:
            return "fewer echoes than parameters: the trail is not determined by the data";
        case EarthFitFlag::DipZeroEdge:
            return "best trail on the dip-0 edge (theta 0): probably not a real minimum";
        case EarthFitFlag::IllConditioned:
            return "spread too large or covariance singular: the fit is ill-conditioned";
        case EarthFitFlag::Ambiguous:
            return "another trail fits about as well (delta chi2 < 4): see the alternatives";
        case EarthFitFlag::TimingWorseThanStated:
            return "the residuals are larger than the stated timing error allows";
        case EarthFitFlag::OutlierEcho:
            return "one echo does not fit: see the fit without it";
        case EarthFitFlag::RefinementFailed:
            return "the refinement did not converge: the trail is not a reliable minimum";
        case EarthFitFlag::SpeedAtLimit:
            return "the speed sits at a limit (11 or 73 km/s)";
        case EarthFitFlag::WallActive:
            return "a physical limit (echo height, span, descending) holds the trail";
    }
    return "";
}

bool EarthFitResult::HasFlag(EarthFitFlag f) const {
    return std::find(flags.begin(), flags.end(), f) != flags.end();
}

// Finds the coarsest decimal step, from 1 down to 1e-6, on which all the times lie. For 1.25 and
// 3.5 the steps 1 and 0.1 fail and 0.01 fits with 125 and 350 units. Trailing zeros are invisible
// here: 1.20 and 3.50 give 0.1. An empty list gives 0, which EffectiveSigmaSec replaces by its
// default.
double InferTimeResolution(const std::vector<double>& timesSec) {
    if (timesSec.empty()) return 0.0;
    double step = 1.0;
    for (int digits = 0; digits <= 6; ++digits, step /= 10.0) {
        bool all = true;
        for (const double t : timesSec) {
            const double units = t / step;
            // Decimal fractions are not exact in binary, so a whole number of units is accepted
            // within a small relative tolerance.
            if (std::fabs(units - std::round(units)) > 1e-6 * std::max(1.0, std::fabs(units))) {
                all = false;
                break;
            }
        }
        if (all) return step;
    }
    return 1e-6;
}

// A stated error wins. Otherwise the times count as rounded to the resolution, and a uniform error
// of that width has a standard deviation of width / sqrt(12): 0.01 s gives 0.0029 s.
double EffectiveSigmaSec(const EarthFitInput& in, const EarthFitSettings& s) {
    if (s.sigmaSec > 0) return s.sigmaSec;
    const double res = in.resolutionSec > 0 ? in.resolutionSec : kDefaultResolutionSec;
    return res / std::sqrt(12.0);
}

EarthFitInput BuildEarthFitInput(const Ulonlat::Stations& stations,
                                 const UryuseiNew::SRcombTables& combs,
                                 const UryuseiNew::CombSelection& sel) {
    EarthFitInput in;
    in.origin = stations.sourceList[1];
    // Maps a one-based table number to the place in the compact list, with -1 for a station that
    // is not in use. Index 0 stays unused.
    std::vector<int> srcSlot(static_cast<std::size_t>(stations.sourceList.high()) + 1, -1);
    std::vector<int> obsSlot(static_cast<std::size_t>(stations.observerList.high()) + 1, -1);
    auto gather = [](const Ulonlat::StationTable& list, int count, std::vector<int>& slot,
                     std::vector<StationIn>& out) {
        for (int k = 1; k <= std::min(count, list.high()); ++k) {
            if (!list[k].inUse) continue;
            slot[static_cast<std::size_t>(k)] = static_cast<int>(out.size());
            out.push_back({list[k].name, list[k].lon, list[k].lat, list[k].x, list[k].y});
        }
    };
    gather(stations.sourceList, stations.nSource, srcSlot, in.sources);
    gather(stations.observerList, stations.nObserver, obsSlot, in.observers);
    // A number outside the table counts like a station not in use.
    auto slotOf = [](const std::vector<int>& slot, int k) {
        return k >= 1 && k < static_cast<int>(slot.size()) ? slot[static_cast<std::size_t>(k)] : -1;
    };
    const UryuseiNew::TSRcomb& ref = combs.srComb[1];
    // A reference pair that is not in use falls back to the first station of each list.
    in.refSrc = std::max(slotOf(srcSlot, ref.src), 0);
    in.refObs = std::max(slotOf(obsSlot, ref.obs), 0);

    const int n = std::min(sel.Items(), combs.srComb.high());
    std::vector<double> times;
    for (int k = 1; k <= n; ++k) {
        if (!sel.checked[k]) continue;
        const UryuseiNew::TSRcomb& c = combs.srComb[k];
        const int s = slotOf(srcSlot, c.src), o = slotOf(obsSlot, c.obs);
        // Counted rather than dropped silently, so that the report can name the number left out.
        if (s < 0 || o < 0) {
            ++in.nLeftOut;
            continue;
        }
        EchoIn e;
        e.src = s;
        e.obs = o;
        const auto b = c.ID.find_first_not_of(' ');
        const auto last = c.ID.find_last_not_of(" \r\n\t");
        e.label = b == std::string::npos ? "" : c.ID.substr(b, last - b + 1);
        e.timeSec = c.techo;
        // The value -1 stands for no range; later code tests for a range greater than 0.
        e.rangeKm = c.range > 0 ? c.range : -1.0;
        // Keeps the one-based number of the table, so a result can be traced to its combination.
        e.comb = k;
        in.echoes.push_back(e);
        times.push_back(c.techo);
    }
    in.resolutionSec = InferTimeResolution(times);
    // Pairs of stations in use that no combination names did not echo.
    const int nc = std::clamp(combs.nSRcomb, 0, combs.srComb.high());
    for (int i = 0; i < static_cast<int>(in.sources.size()); ++i) {
        for (int j = 0; j < static_cast<int>(in.observers.size()); ++j) {
            // Checked or not makes no difference here: a combination that is merely unchecked
            // still names its pair and does not make it silent.
            bool named = false;
            for (int k = 1; k <= nc && !named; ++k)
                named = slotOf(srcSlot, combs.srComb[k].src) == i &&
                        slotOf(obsSlot, combs.srComb[k].obs) == j;
            if (!named) in.silentPairs.emplace_back(i, j);
        }
    }
    return in;
}

Trail EvaluateEarthTrail(const EarthFitInput& input, const EarthFitSettings& settings,
                         double lonDegOrXKm, double latDegOrYKm, double zKm, double phiDeg) {
    const Problem p = detail::MakeProblem(input, settings);
    return MakeTrail(p, {lonDegOrXKm, latDegOrYKm, zKm, phiDeg, 0.0});
}

namespace {

// ---------------------------------------------------------------- stages

/// What every stage of one run reads.
struct Run {
    const EarthFitInput& in;
    const EarthFitSettings& s;
    int threads;
    const std::atomic<bool>& stop;
    autofit::AutoFitControl* control;
    bool stated;      ///< the timing error is given, not estimated
    double floorSec;  ///< the written resolution / sqrt(12): the least timing error
};

/// The coarse minima of the constant-speed grid as starting points.
std::vector<Point> CoarseStarts(const Run& run, const Problem& p, const Grid& g) {
    const std::vector<double> z = ScanGrid(p, g, run.threads, run.stop, run.control);
    std::vector<Point> starts;
    if (StopAsked(run.control)) return starts;
    for (const Cell& c : CoarseMinima(g, z, std::max(run.s.candidates, 1))) {
        Point x;
        GridPoint(p, g.x0 + c.ix * g.stepX, g.y0 + c.iy * g.stepY, x.a, x.b);
        x.h = g.hKm;
        x.phi = g.phi0 + c.ip * g.stepPhi;
        starts.push_back(x);
    }
    return starts;
}

/// The refinement of every start at constant speed, in parallel.
std::vector<Refined> RefineStarts(const Run& run, const Problem& p,
                                  const std::vector<Point>& starts) {
    std::vector<Refined> out(starts.size());
    autofit::ParallelFor(static_cast<int>(starts.size()), run.threads, run.stop, [&](int i) {
        out[static_cast<std::size_t>(i)] =
            Refine(p, starts[static_cast<std::size_t>(i)], false, run.s.maxEvaluations);
        Tick(run.control);
    });
    return out;
}

struct Minimum {
    Trail trail;
    bool converged = false;
};

/// The distinct refined minima, best first; equal objectives keep the coarse order, so the
/// threads change nothing.
std::vector<Minimum> DistinctMinima(const std::vector<Refined>& refined) {
    std::vector<std::size_t> order(refined.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Refined &ra = refined[a], &rb = refined[b];
        if (ra.ok != rb.ok) return ra.ok;
        return ra.obj < rb.obj;
    });
    std::vector<Minimum> minima;
    for (const std::size_t i : order) {
        const Refined& r = refined[i];
        if (!r.ok) continue;
        const Trail& t = r.trail;
        bool same = false;
        for (const Minimum& k : minima)
            same = same || (DistanceKm(t, k.trail) < kSameKm && AngleDeg(t, k.trail) < kSameDeg);
        if (!same) minima.push_back({t, r.converged});
    }
    return minima;
}

/// Degrees of freedom of the data taking part: times, ranges and the height prior less the
/// parameters (mirror point, azimuth, height when free, t0, 1/V_M, and c when decelerating).
int DataDof(const Problem& p, bool drag) {
    int n = 0;
    for (const Problem::Echo& e : p.echoes)
        if (e.w > 0) n += e.ranged ? 2 : 1;
    const bool prior = p.freeHeight && p.priorW > 0;
    return n + (prior ? 1 : 0) - (p.freeHeight ? 6 : 5) - (drag ? 1 : 0);
}

/// Sum of the squared time residuals of the echoes taking part, s^2.
double TimeRss(const Problem& p, const Trail& t) {
    EvalDetail d;
    detail::EvaluateMotion(p, detail::MakeFrame(p, TrailA(p, t), TrailB(p, t), t.zKm), t.phiDeg,
                           t.dragC, nullptr, &d);
    if (!d.ok) return std::numeric_limits<double>::infinity();
    double rss = 0;
    for (std::size_t i = 0; i < p.echoes.size(); ++i) {
        const Problem::Echo& e = p.echoes[i];
        if (!(e.w > 0)) continue;
        const double r = e.t - d.t0 - d.g[i] * d.s;
        rss += r * r;
    }
    return rss;
}

/// Degrees of freedom of the time residuals alone: the times taking part less the share of
/// the parameters they carry, the trace of the time rows' hat matrix. The height prior, the
/// ranges, the walls and the silent pairs are not times and carry the rest (DataDof counts
/// the prior and the ranges as data: their chi2 has those degrees of freedom, but the time
/// residuals' sum of squares, which tells sigma, has only these). Where the data pin the
/// height down the prior carries almost nothing and one degree of freedom fewer is left than
/// DataDof says; where the prior holds the height it carries almost one. DataDof less the
/// prior and ranges where the Fisher matrix is singular.
double TimeDof(const Problem& p, const Trail& t) {
    int nTimes = 0, nOther = 0;
    for (const Problem::Echo& e : p.echoes)
        if (e.w > 0) {
            ++nTimes;
            nOther += e.ranged ? 1 : 0;
        }
    const bool prior = p.freeHeight && p.priorW > 0;
    const bool drag = t.dragC != 0.0;
    const double fallback = DataDof(p, drag) - nOther - (prior ? 1 : 0);
    Trail at = t;
    if (drag) at.dragC = std::max(at.dragC, 2 * kStepC);
    const Base base = MakeBase(p, TrailA(p, at), TrailB(p, at));
    const Layout layout{p.freeHeight, drag};
    const FullModel m{p, base, at.zKm, layout, FirstEchoKm(p, at)};
    std::vector<double> x(static_cast<std::size_t>(m.N()), 0.0);
    x[2] = at.phiDeg;
    if (layout.height) x[3] = at.zKm;
    if (layout.drag) x[static_cast<std::size_t>(layout.Geo())] = at.dragC;
    x[static_cast<std::size_t>(layout.N())] = at.t0Sec;
    x[static_cast<std::size_t>(layout.N() + 1)] = at.velKms > 0 ? 1.0 / at.velKms : 0.0;
    Eigen::MatrixXd J, G;
    Jacobians(m, x, J, G);
    const Eigen::Index nt = static_cast<Eigen::Index>(p.echoes.size());
    const Eigen::MatrixXd F = J.transpose() * J;
    const Eigen::VectorXd scale = F.diagonal().cwiseMax(1e-300).cwiseSqrt().cwiseInverse();
    const Eigen::MatrixXd Fs = scale.asDiagonal() * F * scale.asDiagonal();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(Fs);
    if (es.info() != Eigen::Success || !(es.eigenvalues().minCoeff() > kSingularFisher))
        return fallback;
    const Eigen::MatrixXd C = scale.asDiagonal() *
                              Fs.ldlt().solve(Eigen::MatrixXd::Identity(m.N(), m.N())) *
                              scale.asDiagonal();
    const Eigen::MatrixXd Jt = J.topRows(nt);
    // To six decimals: round-off must not move the weights off the stated value in an
    // event the times determine exactly.
    const double carried = std::round((C * (Jt.transpose() * Jt)).trace() * 1e6) / 1e6;
    if (!std::isfinite(carried)) return fallback;
    return nTimes - std::clamp(carried, 0.0, static_cast<double>(m.N()));
}

/// The timing error a trail's residuals give, with its floor and prior: the posterior on
/// the time residuals' own degrees of freedom (TimeDof). The echoes' working weight stays
/// the rms per degree of freedom of the whole objective (DataDof, the prior and ranges
/// counted as data), which only balances the times against the prior and the walls.
stats::SigmaEstimate SigmaAt(const Run& run, const Problem& p, const Trail& t) {
    const double rss = TimeRss(p, t);
    stats::SigmaEstimate e = stats::EstimateSigma(rss, TimeDof(p, t), run.floorSec);
    const int dof = DataDof(p, t.dragC != 0.0);
    e.weightSec = dof >= 1 ? std::max(std::sqrt(rss / dof), run.floorSec) : e.sigmaSec;
    return e;
}

/// One refinement from t in p's present weights; t itself when it does not improve.
Trail Polish(const Run& run, const Problem& p, const Trail& t, bool& converged) {
    const Trail here = MakeTrail(p, TrailPoint(p, t));
    const Refined r = Refine(p, TrailPoint(p, t), t.dragC != 0.0, run.s.maxEvaluations);
    converged = r.converged;
    return r.ok && r.obj <= here.chi2 ? r.trail : here;
}

/// The answer of one set of echoes: the constant-speed fit, the timing error estimated
/// from its residuals (unless stated) with the weights of p set to it, and the decelerating
/// fit when the likelihood-ratio test prefers it.
struct Settled {
    Trail constant, best;
    Trail drag;  ///< the decelerating fit, whether chosen or not (invalid when not tried)
    bool converged = true;
    double deltaChi2 = 0.0;  ///< constant minus decelerating, in the final weights
    stats::SigmaEstimate sigma;
};

/// The likelihood-ratio test of deceleration: one more parameter, so the drop in chi2 is
/// chi2(1) under constant speed (F(1, nu) with an estimated sigma, i.e. a squared Student-t);
/// with c held at 0 by its wall half the constant-speed events give no drop at all, so the
/// two-sided 1 % point makes a 0.5 % false alarm.
constexpr double kDecelFalseAlarm = 0.01;
constexpr double kDragStartsC[] = {1e-3, 1e-2};

Settled Settle(const Run& run, Problem& p, const Trail& start) {
    Settled out;
    Trail c = start;
    c.dragC = 0.0;
    // A stated timing error keeps the weights of the search; an estimated one is settled
    // in two rounds (the weights move the minimum only through the prior, walls and ranges).
    for (int pass = 0; pass < (run.stated ? 0 : 2); ++pass) {
        out.sigma = SigmaAt(run, p, c);
        detail::SetTimeSigma(p, out.sigma.weightSec);
        bool conv = true;
        c = Polish(run, p, c, conv);
        out.converged = conv;
    }
    out.constant = out.best = c;
    if (!run.s.deceleration || DataDof(p, true) < 1) return out;
    // Two starts of the drag parameter, a gentle and a strong deceleration (about 0.1 and
    // 1 km/s^2 at 40 km/s and a 45 degree dip), the better kept.
    // Two independent refits, on the threads; kept in the starts' order.
    constexpr int kStarts = static_cast<int>(std::size(kDragStartsC));
    std::array<Trail, kStarts> fits;
    std::array<bool, kStarts> fitConverged{};
    autofit::ParallelFor(kStarts, run.threads, run.stop, [&](int k) {
        const auto i = static_cast<std::size_t>(k);
        Trail d0 = c;
        d0.dragC = kDragStartsC[i];
        bool ci = true;
        fits[i] = Polish(run, p, d0, ci);
        fitConverged[i] = ci;
    });
    bool conv = true;
    Trail d;
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const Trail& di = fits[i];
        if (di.valid && di.dragC != 0.0 && (!d.valid || di.chi2 < d.chi2)) {
            d = di;
            conv = fitConverged[i];
        }
    }
    if (!d.valid) return out;
    out.drag = d;
    out.deltaChi2 = c.chi2 - d.chi2;
    double stat = out.deltaChi2, nu = 0.0;
    stats::SigmaEstimate sd;
    if (!run.stated) {
        sd = SigmaAt(run, p, d);
        const double ratio = out.sigma.weightSec / sd.sigmaSec;
        stat *= ratio * ratio;
        nu = sd.nu;
    }
    const double z = stats::StudentUpper(0.5 * kDecelFalseAlarm, nu);
    if (!(stat > z * z)) return out;
    if (!run.stated) {
        detail::SetTimeSigma(p, sd.weightSec);
        out.sigma = sd;
        out.constant = MakeTrail(p, TrailPoint(p, c));
        d = Polish(run, p, d, conv);
        out.deltaChi2 = out.constant.chi2 - d.chi2;
        out.drag = d;
    }
    out.best = d;
    out.converged = conv;
    return out;
}

/// The outlier test: the refit without each echo in turn (the largest residuals first in a
/// large network), the drop of chi2 externally studentised (sigma estimated without the
/// echo) and judged at a family-wise false alarm rate over every echo of the event, in the
/// answer's own motion: an echo is an outlier when it departs from the motion the event was
/// found to follow. (Judged in the decelerating motion where the answer keeps constant speed,
/// the test would give up a degree of freedom, in a small network most of its power, and let
/// the drag parameter soak the outlier up.)
///
/// A gross outlier can pull the search into another valley, where the refit without it from
/// the answer stays (the answer's other minima were no better starts). So where the event is
/// small enough to try every echo, and for the two echoes that look worst in a large one
/// (whose answer an echo rarely moves far), the whole search is run again without the echo.
/// The drop is taken from the best fit with every echo that any of these trails gives, so
/// that a valley the first search missed does not pass for an outlier.
constexpr int kOutlierRefits = 16;
constexpr int kOutlierSearchesLarge = 2;
/// The whole search runs again only where the answer's timing error says the echoes do not
/// fit: an estimated one above this (meteor echoes are timed to a few milliseconds; a gross
/// echo in the answer's valley, or a valley it pulled the search into, spreads tens of them),
/// or, stated, a chi2 above its 1 % point. A well-fitting event keeps the cheap refits.
constexpr double kSearchAgainSigmaSec = 0.012;
constexpr double kSearchAgainChi2Tail = 0.01;

/// The likelihood-ratio test of deceleration on p's echoes, as the answer's (Settle): the
/// constant-speed fit c and the decelerating d both in p's weights (sigma weightSec), the
/// estimated timing error the decelerating fit's.
bool DecelerationSignificant(const Run& run, const Problem& p, const Trail& c, const Trail& d,
                             double weightSec) {
    if (!c.valid || !d.valid || d.dragC == 0.0) return false;
    double stat = c.chi2 - d.chi2, nu = 0.0;
    if (!run.stated) {
        const stats::SigmaEstimate sd = SigmaAt(run, p, d);
        stat *= (weightSec / sd.sigmaSec) * (weightSec / sd.sigmaSec);
        nu = sd.nu;
    }
    const double z = stats::StudentUpper(0.5 * kDecelFalseAlarm, nu);
    return stat > z * z;
}

/// The best constant-speed trail of q by the whole search (coarse grid, refinements), on one
/// thread and without progress: one of several run side by side.
Trail SearchAgain(const Run& run, const Problem& q, const Grid& g) {
    const Run one{run.in, run.s, 1, run.stop, nullptr, run.stated, run.floorSec};
    const std::vector<Point> starts = CoarseStarts(one, q, g);
    if (starts.empty()) return {};
    const std::vector<Minimum> minima = DistinctMinima(RefineStarts(one, q, starts));
    return minima.empty() ? Trail{} : minima.front().trail;
}

Outlier FindOutlier(const Run& run, const Problem& p, const Grid& g, const Settled& st,
                    double sigmaSec) {
    Outlier o;
    const Trail& best = st.best;
    std::vector<int> tried;
    std::vector<double> size;
    {
        EvalDetail d;
        detail::EvaluateMotion(p, detail::MakeFrame(p, TrailA(p, best), TrailB(p, best), best.zKm),
                               best.phiDeg, best.dragC, nullptr, &d);
        if (!d.ok) return o;
        for (std::size_t i = 0; i < p.echoes.size(); ++i) {
            if (!(p.echoes[i].w > 0)) continue;
            tried.push_back(static_cast<int>(i));
            size.push_back(std::fabs(p.echoes[i].t - d.t0 - d.g[i] * d.s));
        }
    }
    const int nUsed = static_cast<int>(tried.size());
    if (nUsed > kOutlierRefits) {
        std::vector<int> idx(tried.size());
        for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            return size[static_cast<std::size_t>(a)] > size[static_cast<std::size_t>(b)];
        });
        std::vector<int> top;
        for (int k = 0; k < kOutlierRefits; ++k)
            top.push_back(tried[static_cast<std::size_t>(idx[static_cast<std::size_t>(k)])]);
        std::sort(top.begin(), top.end());
        tried = top;
    }
    const std::size_t n = tried.size();
    auto without = [&](std::size_t k) {
        Problem q = p;
        q.echoes[static_cast<std::size_t>(tried[k])].w = 0.0;
        return q;
    };
    // The motions tried: the answer's; at constant speed also the decelerating one, chosen
    // where the echoes left show a deceleration the echo hid.
    const bool answerDrag = best.dragC != 0.0;
    const bool tryDrag = !answerDrag && st.drag.valid && st.drag.dragC != 0.0;
    const double dragStart = answerDrag ? best.dragC : st.drag.dragC;
    struct Refit {
        Trail fit[2];                 ///< without the echo: constant speed, decelerating
        double with[2] = {0.0, 0.0};  ///< the least chi2 with every echo in each motion
        bool decelerating = false;    ///< the motion chosen without the echo
    };
    std::vector<Refit> refit(n);
    for (Refit& r : refit) {
        r.with[0] = st.constant.chi2;
        r.with[1] = answerDrag ? best.chi2 : st.drag.chi2;
        r.decelerating = answerDrag;
    }
    // The refit in motion m from t: kept where it fits the echoes left better; the trail
    // itself judged with every echo too, in case it lies in a valley below the answer's.
    auto consider = [&](std::size_t k, const Problem& q, Trail t, int m) {
        t.dragC = m == 1 ? (t.dragC != 0.0 ? t.dragC : dragStart) : 0.0;
        bool conv = true;
        const Trail r = Polish(run, q, t, conv);
        if (!r.valid) return;
        Refit& f = refit[k];
        if (!f.fit[m].valid || r.chi2 < f.fit[m].chi2) f.fit[m] = r;
        const Trail all = MakeTrail(p, TrailPoint(p, r));
        if (all.valid) f.with[m] = std::min(f.with[m], all.chi2);
    };
    auto considerAll = [&](std::size_t k, const Problem& q, const Trail& c, const Trail& d) {
        if (!answerDrag) consider(k, q, c, 0);
        if (answerDrag || (tryDrag && DataDof(q, true) >= 1)) consider(k, q, d, 1);
    };
    auto choose = [&](std::size_t k, const Problem& q) {
        Refit& f = refit[k];
        f.decelerating = answerDrag ||
                         (tryDrag && DecelerationSignificant(run, q, f.fit[0], f.fit[1], sigmaSec));
    };
    autofit::ParallelFor(static_cast<int>(n), run.threads, run.stop, [&](int k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const Problem q = without(kk);
        considerAll(kk, q, st.constant, answerDrag ? best : st.drag);
        choose(kk, q);
        Tick(run.control);
    });
    auto statistic = [&](std::size_t k, double& z) {
        const Refit& f = refit[k];
        const int m = f.decelerating ? 1 : 0;
        const Trail& t = f.fit[m];
        if (!t.valid) return 0.0;
        double stat = f.with[m] - t.chi2, nu = 0.0;
        if (!run.stated) {
            const stats::SigmaEstimate e = SigmaAt(run, without(k), t);
            stat *= (sigmaSec / e.sigmaSec) * (sigmaSec / e.sigmaSec);
            nu = e.nu;
        }
        z = stats::StudentUpper(0.5 * kOutlierFalseAlarm / nUsed, nu);
        return stat;
    };
    // The whole search again: every echo tried in a small event, the worst looking in a
    // large one.
    std::vector<std::size_t> again;
    {
        std::vector<double> ratio(n);
        for (std::size_t k = 0; k < n; ++k) {
            double z = 1.0;
            ratio[k] = statistic(k, z) / (z * z);
            again.push_back(k);
        }
        if (nUsed > kOutlierRefits) {
            std::stable_sort(again.begin(), again.end(),
                             [&](std::size_t a, std::size_t b) { return ratio[a] > ratio[b]; });
            again.resize(std::min(again.size(), static_cast<std::size_t>(kOutlierSearchesLarge)));
        }
    }
    const bool misfit =
        run.stated ? best.chi2 > stats::Chi2Upper(kSearchAgainChi2Tail,
                                                  std::max(1, DataDof(p, best.dragC != 0.0)))
                   : st.sigma.sigmaSec > kSearchAgainSigmaSec;
    if (!misfit) again.clear();
    autofit::ParallelFor(static_cast<int>(again.size()), run.threads, run.stop, [&](int i) {
        const std::size_t k = again[static_cast<std::size_t>(i)];
        const Problem q = without(k);
        const Trail t = SearchAgain(run, q, g);
        if (!t.valid) return;
        considerAll(k, q, t, t);
        choose(k, q);
    });
    double worstExcess = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        double z = 1.0;
        const double stat = statistic(k, z);
        if (stat > z * z && stat / (z * z) > worstExcess) {
            worstExcess = stat / (z * z);
            o.found = true;
            o.echo = tried[k];
            o.label = run.in.echoes[static_cast<std::size_t>(tried[k])].label;
            const Refit& f = refit[k];
            const int m = f.decelerating ? 1 : 0;
            o.deltaChi2 = f.with[m] - f.fit[m].chi2;
            o.without = f.fit[m];
            o.dofWithout = DataDof(without(k), f.fit[m].dragC != 0.0);
        }
    }
    return o;
}

/// Other distinct minima that fit about as well, judged in the final weights.
std::vector<Alternative> FindAlternatives(const Problem& p, const std::vector<Minimum>& minima,
                                          const Trail& best, const Spreads& sigma) {
    std::vector<Trail> again;
    for (const Minimum& m : minima) {
        Point x = TrailPoint(p, m.trail);
        x.c = 0.0;
        again.push_back(MakeTrail(p, x));
    }
    std::stable_sort(again.begin(), again.end(),
                     [](const Trail& a, const Trail& b) { return a.chi2 < b.chi2; });
    std::vector<Alternative> out;
    const double posSigma = std::hypot(sigma.xKm, sigma.yKm, sigma.zKm);
    for (std::size_t i = 1; i < again.size(); ++i) {
        const double dchi = again[i].chi2 - again.front().chi2;
        if (!(dchi < kAlternativeDeltaChi2)) break;
        const bool apart = DistanceKm(again[i], best) > std::max(kDistinctKm, 3 * posSigma) ||
                           AngleDeg(again[i], best) > std::max(kDistinctDeg, 3 * sigma.radiantDeg);
        if (!apart) continue;
        out.push_back({again[i], dchi});
        if (static_cast<int>(out.size()) >= kMaxAlternatives) break;
    }
    return out;
}

/// The Monte Carlo with the errors the fit reports (the estimated timing error when it is
/// estimated), as a check of the covariance.
/// A draw moved away from best by the widening of each quantity (the radiant follows the
/// stretched azimuth and dip).
Trail Stretched(Trail d, const Trail& best, const Spreads& by) {
    auto away = [](double& v, double from, double r) { v = from + r * (v - from); };
    away(d.lonDeg, best.lonDeg, by.lonDeg);
    away(d.latDeg, best.latDeg, by.latDeg);
    away(d.zKm, best.zKm, by.zKm);
    away(d.xKm, best.xKm, by.xKm);
    away(d.yKm, best.yKm, by.yKm);
    d.phiDeg = autofit::FoldAzimuth(best.phiDeg +
                                    by.phiDeg * autofit::FoldAzimuth(d.phiDeg - best.phiDeg));
    away(d.thetaDeg, best.thetaDeg, by.thetaDeg);
    away(d.velKms, best.velKms, by.velKms);
    away(d.t0Sec, best.t0Sec, by.t0Sec);
    return d;
}

void MonteCarlo(const Run& run, const Problem& fitted, EarthFitResult& res) {
    const int draws = std::max(run.s.draws, 0);
    if (draws == 0) return;
    Problem p = fitted;
    if (!run.stated) detail::SetTimeSigma(p, res.sigmaSec);
    res.draws.assign(static_cast<std::size_t>(draws), Trail{});
    const Trail best = res.best;
    const Spreads by = res.sigmaWidening;
    autofit::ParallelFor(draws, run.threads, run.stop, [&](int i) {
        Problem q = p;
        autofit::DrawRandom rng(run.s.seed, static_cast<std::uint64_t>(i));
        for (Problem::Echo& e : q.echoes) {
            const double n = rng.Normal();
            if (e.w > 0) e.t += n / e.w;
            if (e.ranged) e.range += rng.Normal() / q.rangeW;
        }
        if (q.freeHeight && q.priorW > 0) q.priorHeightKm += rng.Normal() / q.priorW;
        const Refined r = Refine(q, TrailPoint(p, best), best.dragC != 0.0, run.s.maxEvaluations);
        if (r.ok) res.draws[static_cast<std::size_t>(i)] = Stretched(r.trail, best, by);
        Tick(run.control);
    });
    int ok = 0;
    res.monteCarlo = DrawSpreads(res.draws, res.best, ok);
    res.drawsFailed = draws - ok;
}

/// The kinematics of the answer with one-sigmas (already widened by f).
Kinematics MakeKinematics(const Problem& p, const Trail& best, const CovOut& cov, bool hasCov,
                          double f, double deltaChi2) {
    Kinematics k;
    k.deltaChi2 = deltaChi2;
    const double v = best.velKms, sv = hasCov ? cov.sigma.velKms : 0.0;
    k.mirrorSpeedKms = k.initialSpeedKms = k.infinitySpeedKms = v;
    k.mirrorSpeedSigmaKms = k.initialSpeedSigmaKms = k.infinitySpeedSigmaKms = sv;
    if (best.dragC == 0.0) return k;
    k.model = KinematicModel::Decelerating;
    const double kAir = std::sin(best.thetaDeg * kDegToRad) / p.scaleHeightKm;
    k.initialSpeedKms = v * detail::DragSpeedRatio(FirstEchoKm(p, best), best.dragC, kAir);
    k.infinitySpeedKms = v * std::exp(best.dragC);
    k.decelKms2 = best.dragC * kAir * v * v;
    if (hasCov) {
        k.initialSpeedSigmaKms = cov.vInitial * f;
        k.infinitySpeedSigmaKms = cov.vInf * f;
        k.decelSigmaKms2 = cov.decel * f;
    }
    return k;
}

/// Spreads and covariance of res widened to those of the decelerating fit's covariance wide
/// (already scaled by f) wherever those are wider; the correlations of the answer's own
/// covariance are kept.
void WidenToModel(EarthFitResult& res, const CovOut& wide, double f) {
    Spreads& s = res.sigma;
    const Spreads& w = wide.sigma;
    double* mine[] = {&s.lonDeg, &s.latDeg, &s.zKm, &s.phiDeg, &s.thetaDeg, &s.velKms, &s.t0Sec};
    const double theirs[] = {w.lonDeg, w.latDeg, w.zKm, w.phiDeg, w.thetaDeg, w.velKms, w.t0Sec};
    Spreads& by = res.sigmaWidening;
    double* ratioOut[] = {&by.lonDeg,   &by.latDeg, &by.zKm,  &by.phiDeg,
                          &by.thetaDeg, &by.velKms, &by.t0Sec};
    std::array<double, 7> ratio{};
    for (std::size_t i = 0; i < 7; ++i) {
        const double to = std::max(*mine[i], theirs[i] * f);
        ratio[i] = *mine[i] > 0 ? to / *mine[i] : 1.0;
        *ratioOut[i] = ratio[i];
        *mine[i] = to;
    }
    const std::size_t n = res.covariance.names.size();
    if (n == 7 && res.covariance.matrix.size() == 49)
        for (std::size_t i = 0; i < 7; ++i)
            for (std::size_t j = 0; j < 7; ++j)
                res.covariance.matrix[i * 7 + j] *= ratio[i] * ratio[j];
    auto widen = [&](double& v, double other, double& r) {
        const double to = std::max(v, other * f);
        r = v > 0 ? to / v : 1.0;
        v = to;
    };
    widen(s.xKm, w.xKm, by.xKm);
    widen(s.yKm, w.yKm, by.yKm);
    widen(s.radiantDeg, w.radiantDeg, by.radiantDeg);
}

/// Flags, echo table, chi2, timing error, covariance and kinematics of the answer.
/// Returns the factor the spreads were widened by.
double Describe(const Run& run, const Problem& p, const Settled& st, bool converged,
                EarthFitResult& res) {
    res.best = st.best;
    res.chi2 = res.best.chi2;
    const bool drag = res.best.dragC != 0.0;
    res.nParameters = (p.freeHeight ? 6 : 5) + (drag ? 1 : 0);
    res.dof = DataDof(p, drag);
    if (!converged) res.flags.push_back(EarthFitFlag::RefinementFailed);
    if (res.dof < 0) res.flags.push_back(EarthFitFlag::FewEchoes);
    if (res.best.thetaDeg < kDipEdgeDeg) res.flags.push_back(EarthFitFlag::DipZeroEdge);
    EvalDetail d;
    detail::EvaluateMotion(
        p, detail::MakeFrame(p, TrailA(p, res.best), TrailB(p, res.best), res.best.zKm),
        res.best.phiDeg, res.best.dragC, nullptr, &d);
    if (d.clipped) res.flags.push_back(EarthFitFlag::SpeedAtLimit);
    if (d.wallActive) res.flags.push_back(EarthFitFlag::WallActive);
    res.echoes = EchoTable(run.in, p, res.best);
    res.chi2Data = 0.0;
    for (const EchoFit& e : res.echoes) {
        if (e.sigmaSec > 0)
            res.chi2Data += (e.residualSec / e.sigmaSec) * (e.residualSec / e.sigmaSec);
        if (e.ranged && e.sigmaSec > 0)
            res.chi2Data += std::pow((e.rangeKm - e.modelRangeKm) * p.rangeW, 2);
    }
    double f = 1.0;
    if (run.stated) {
        res.sigmaSource = SigmaSource::Stated;
        res.sigmaSigmaSec = 0.0;
    } else {
        res.sigmaSec = st.sigma.sigmaSec;
        res.sigmaSigmaSec = st.sigma.sigmaSigmaSec;
        res.sigmaSource = res.dof > 0 ? SigmaSource::Estimated : SigmaSource::Prior;
        // The covariance is at the weights' sigma: scaled to the posterior's, widened as a
        // Student-t.
        f = stats::StudentWidening(st.sigma.nu) * st.sigma.sigmaSec / st.sigma.weightSec;
    }
    if (res.dof > 0) {
        const double weight = run.stated ? res.sigmaSec : st.sigma.weightSec;
        res.sigmaPosteriorSec = weight * std::sqrt(res.chi2Data / res.dof);
        if (run.stated && res.chi2Data > stats::Chi2Upper(0.01, res.dof))
            res.flags.push_back(EarthFitFlag::TimingWorseThanStated);
    }
    const CovOut cov = ComputeCovariance(p, res.best, res.best.dragC != 0.0);
    res.hasCovariance = cov.ok;
    if (cov.ok) {
        res.covariance = cov.cov;
        for (double& v : res.covariance.matrix) v *= f * f;
        res.sigma = cov.sigma;
        for (double* v : {&res.sigma.lonDeg, &res.sigma.latDeg, &res.sigma.zKm, &res.sigma.xKm,
                          &res.sigma.yKm, &res.sigma.phiDeg, &res.sigma.thetaDeg, &res.sigma.velKms,
                          &res.sigma.t0Sec, &res.sigma.radiantDeg})
            *v *= f;
    }
    CovOut widened = cov;
    widened.sigma = res.sigma;
    res.kinematics = MakeKinematics(p, res.best, widened, cov.ok, f, st.deltaChi2);
    // At constant speed the decelerating fit's covariance says how much deceleration (and
    // how much faster an entry) the data leave room for. The test keeps the constant speed
    // also for many meteors that do decelerate a little, whose constant-speed spreads are
    // then too narrow (a lower average speed shifts the trail along itself): the answer's
    // spreads are the wider model's wherever those are wider, so that the choice of the
    // model is part of its uncertainty.
    if (res.kinematics.model == KinematicModel::ConstantSpeed && st.drag.valid) {
        const CovOut dc = ComputeCovariance(p, MakeTrail(p, TrailPoint(p, st.drag)), true);
        Kinematics& k = res.kinematics;
        if (dc.ok) {
            k.decelSigmaKms2 = dc.decel * f;
            k.infinitySpeedSigmaKms = std::max(k.infinitySpeedSigmaKms, dc.vInf * f);
            k.initialSpeedSigmaKms = std::max(k.initialSpeedSigmaKms, dc.vInitial * f);
            k.mirrorSpeedSigmaKms = std::max(k.mirrorSpeedSigmaKms, dc.sigma.velKms * f);
            if (res.hasCovariance) WidenToModel(res, dc, f);
        }
    }
    return f;
}

/// The result before any fit: counts, degrees of freedom of the constant-speed motion, and
/// the timing error as given.
EarthFitResult Counted(const EarthFitInput& input, const EarthFitSettings& settings) {
    EarthFitResult res;
    res.geometry = settings.geometry;
    res.nEchoes = static_cast<int>(input.echoes.size());
    res.nLeftOut = input.nLeftOut;
    for (const EchoIn& e : input.echoes) res.nRanged += e.rangeKm > 0 ? 1 : 0;
    const bool free = !settings.fixedHeight;
    const bool prior = free && settings.heightSigmaKm > 0;
    res.nParameters = free ? 6 : 5;
    res.dof = res.nEchoes + res.nRanged + (prior ? 1 : 0) - res.nParameters;
    res.sigmaSec = EffectiveSigmaSec(input, settings);
    res.sigmaSource = settings.sigmaSec > 0 ? SigmaSource::Stated : SigmaSource::Estimated;
    return res;
}

/// The outlier test on the settled answer; a failing echo is left out (unless kept) and the
/// answer settled again without it, the fit with it kept in res.withOutlier.
void OutlierStage(const Run& run, Problem& p, const Grid& g, Settled& st, bool& converged,
                  EarthFitResult& res) {
    res.outlier = FindOutlier(run, p, g, st, run.stated ? res.sigmaSec : st.sigma.weightSec);
    if (StopAsked(run.control) || !res.outlier.found) return;
    res.flags.push_back(EarthFitFlag::OutlierEcho);
    if (run.s.keepOutliers) return;
    res.outlierRemoved = true;
    res.withOutlier = st.best;
    p.echoes[static_cast<std::size_t>(res.outlier.echo)].w = 0.0;
    st = Settle(run, p, res.outlier.without);
    converged = converged && st.converged;
}

}  // namespace

EarthFitResult RunEarthFit(const EarthFitInput& input, const EarthFitSettings& settings,
                           autofit::AutoFitControl* control) {
    EarthFitResult res = Counted(input, settings);
    if (res.nEchoes < 2 || input.sources.empty() || input.observers.empty()) {
        res.message = "auto fit needs at least two checked combinations";
        return res;
    }
    Problem p = detail::MakeProblem(input, settings);
    const std::atomic<bool> never{false};
    const Run run{input,
                  settings,
                  autofit::ResolveThreads(settings.threads),
                  control ? control->stop : never,
                  control,
                  settings.sigmaSec > 0,
                  EffectiveSigmaSec(input, settings)};

    const Grid g = MakeGrid(input, settings);
    const int nCand = std::max(settings.candidates, 1);
    const bool outliers = settings.outlierSearch && res.dof >= 2;
    if (control) {
        control->done.store(0);
        control->total.store(g.nx + nCand + (outliers ? std::min(res.nEchoes, kOutlierRefits) : 0) +
                             std::max(settings.draws, 0));
    }
    const std::vector<Point> starts = CoarseStarts(run, p, g);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    if (starts.empty()) {
        res.message = "auto fit found no descending trail in the search area";
        return res;
    }
    const std::vector<Refined> refined = RefineStarts(run, p, starts);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    const std::vector<Minimum> minima = DistinctMinima(refined);
    if (minima.empty()) {
        res.message = "auto fit: no refinement gave a trail";
        res.flags.push_back(EarthFitFlag::RefinementFailed);
        return res;
    }
    res.found = true;
    Settled st = Settle(run, p, minima.front().trail);
    bool converged = minima.front().converged && st.converged;

    if (outliers) OutlierStage(run, p, g, st, converged, res);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    const double widened = Describe(run, p, st, converged, res);
    // Distinct from the answer by the data's own spreads (the widening is for the interval).
    Spreads apart = res.sigma;
    apart.xKm /= widened;
    apart.yKm /= widened;
    apart.zKm /= widened;
    apart.radiantDeg /= widened;
    res.alternatives = FindAlternatives(p, minima, res.best, apart);
    if (!res.alternatives.empty()) res.flags.push_back(EarthFitFlag::Ambiguous);
    MonteCarlo(run, p, res);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    const Spreads& s = res.sigma;
    const bool ill = !res.hasCovariance || s.radiantDeg > kIllRadiantDeg ||
                     std::hypot(s.xKm, s.yKm) > kIllPositionKm ||
                     s.velKms > kIllSpeedFraction * std::fabs(res.best.velKms);
    if (ill) res.flags.push_back(EarthFitFlag::IllConditioned);
    return res;
}

EarthFitResult RunEarthFit(const Ulonlat::Stations& stations, const UryuseiNew::SRcombTables& combs,
                           const UryuseiNew::CombSelection& sel, const EarthFitSettings& settings,
                           autofit::AutoFitControl* control) {
    return RunEarthFit(BuildEarthFitInput(stations, combs, sel), settings, control);
}

}  // namespace melvo::earthfit
