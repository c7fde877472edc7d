#include "search/earthfit.h"

#include <Eigen/Dense>
#include <GeographicLib/Geocentric.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "common/angles.h"
#include "search/autofit_parallel.h"
#include "search/autofit_random.h"
#include "search/earthfit_grid.h"
#include "search/earthfit_model.h"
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

Base MakeBase(const Problem& p, double a0, double b0) {
    Base base{a0, b0, 1.0, 1.0};
    if (p.geometry == Geometry::Earth) {
        const Frame f = detail::MakeFrame(p, a0, b0, 0.0);
        base.kmPerA = std::max(f.normalKm * std::cos(b0 * kDegToRad) * kDegToRad, 1e-3);
        base.kmPerB = f.meridianKm * kDegToRad;
    }
    return base;
}

/// Parameters of one refinement: da, db km, phi degrees, and h km when free.
struct Params {
    double da = 0.0, db = 0.0, phi = 0.0, h = 0.0;
};

Frame FrameAt(const Problem& p, const Base& base, const Params& x) {
    return detail::MakeFrame(p, base.a0 + x.da / base.kmPerA, base.b0 + x.db / base.kmPerB, x.h);
}

/// The residual vector over (da, db, phi[, h]) with t0 and 1/V profiled out, for Eigen's
/// Levenberg-Marquardt; the Jacobian by central differences.
struct LmFunctor : Eigen::DenseFunctor<double> {
    LmFunctor(const Problem& pr, const Base& b, double hFixed, int n)
        : Eigen::DenseFunctor<double>(n, pr.NResiduals()), p(pr), base(b), hKm(hFixed) {}
    const Problem& p;
    Base base;
    double hKm;

    Params Unpack(const Eigen::VectorXd& x) const {
        return {x[0], x[1], x[2], inputs() > 3 ? x[3] : hKm};
    }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& fvec) const {
        const Params q = Unpack(x);
        detail::Evaluate(p, FrameAt(p, base, q), q.phi, fvec.data(), nullptr);
        return 0;
    }
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& fjac) const {
        static constexpr double kSteps[4] = {kStepKm, kStepKm, kStepDeg, kStepKm};
        Eigen::VectorXd xp = x, fp(values()), fm(values());
        for (int j = 0; j < inputs(); ++j) {
            const double h = kSteps[j];
            xp[j] = x[j] + h;
            (*this)(xp, fp);
            xp[j] = x[j] - h;
            (*this)(xp, fm);
            xp[j] = x[j];
            fjac.col(j) = (fp - fm) / (2 * h);
        }
        return 2 * inputs();
    }
};

struct Refined {
    bool ok = false;         ///< a finite trail with a defined dip
    bool converged = false;  ///< the optimiser stopped on a tolerance
    double a = 0.0, b = 0.0, h = 0.0, phi = 0.0;
    double obj = std::numeric_limits<double>::infinity();
};

Refined Refine(const Problem& p, double a0, double b0, double h0, double phi0, int maxEvals) {
    const Base base = MakeBase(p, a0, b0);
    const int n = p.freeHeight ? 4 : 3;
    LmFunctor f(p, base, h0, n);
    Eigen::LevenbergMarquardt<LmFunctor> lm(f);
    lm.setMaxfev(std::max(maxEvals, 1));
    lm.setXtol(1e-12);
    lm.setFtol(1e-14);
    Eigen::VectorXd x(n);
    x[0] = 0.0;
    x[1] = 0.0;
    x[2] = phi0;
    if (n > 3) x[3] = h0;
    const auto status = lm.minimize(x);
    Refined r;
    const Params q = f.Unpack(x);
    r.a = base.a0 + q.da / base.kmPerA;
    r.b = base.b0 + q.db / base.kmPerB;
    r.h = q.h;
    r.phi = autofit::FoldAzimuth(q.phi);
    EvalDetail d;
    r.obj = detail::Evaluate(p, detail::MakeFrame(p, r.a, r.b, r.h), r.phi, nullptr, &d);
    r.ok = d.ok && std::isfinite(r.obj);
    using S = Eigen::LevenbergMarquardtSpace::Status;
    r.converged = status == S::RelativeReductionTooSmall || status == S::RelativeErrorTooSmall ||
                  status == S::RelativeErrorAndReductionTooSmall || status == S::CosinusTooSmall ||
                  status == S::FtolTooSmall || status == S::XtolTooSmall ||
                  status == S::GtolTooSmall;
    return r;
}

/// The km frame position of a mirror point given as (a, b) of the problem's geometry.
void FramePosition(const Problem& p, double a, double b, double& lon, double& lat, double& x,
                   double& y) {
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

Trail MakeTrail(const Problem& p, double a, double b, double h, double phi) {
    Trail t;
    EvalDetail d;
    t.chi2 = detail::Evaluate(p, detail::MakeFrame(p, a, b, h), phi, nullptr, &d);
    t.valid = d.ok && std::isfinite(t.chi2);
    FramePosition(p, a, b, t.lonDeg, t.latDeg, t.xKm, t.yKm);
    t.zKm = h;
    t.phiDeg = autofit::FoldAzimuth(phi);
    t.thetaDeg = d.theta;
    t.velKms = d.s > 0 ? 1.0 / d.s : 0.0;
    t.t0Sec = d.t0;
    return t;
}

/// (a, b) of a trail in the problem's geometry.
double TrailA(const Problem& p, const Trail& t) {
    return p.geometry == Geometry::Flat ? t.xKm : t.lonDeg;
}
double TrailB(const Problem& p, const Trail& t) {
    return p.geometry == Geometry::Flat ? t.yKm : t.latDeg;
}

void Direction(double phiDeg, double thetaDeg, double e[3]) {
    const double ph = phiDeg * kDegToRad, th = thetaDeg * kDegToRad;
    e[0] = std::cos(th) * std::cos(ph);
    e[1] = std::cos(th) * std::sin(ph);
    e[2] = -std::sin(th);
}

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

double DistanceKm(const Trail& a, const Trail& b) {
    return std::hypot(a.xKm - b.xKm, a.yKm - b.yKm, a.zKm - b.zKm);
}

/// The upper quantile of the standard normal for a tail probability (bisection on erfc).
double NormalUpper(double tail) {
    double lo = 0.0, hi = 40.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (0.5 * std::erfc(mid / std::numbers::sqrt2) > tail)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

/// The chi-square quantile exceeded with probability tail (Wilson-Hilferty).
double Chi2Upper(double tail, int dof) {
    const double k = dof, z = NormalUpper(tail);
    const double c = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * c * c * c;
}

void Tick(autofit::AutoFitControl* control) {
    if (control) control->done.fetch_add(1, std::memory_order_relaxed);
}

bool StopAsked(const autofit::AutoFitControl* control) {
    return control && control->stop.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- coarse search

struct Grid {
    double x0 = 0.0, y0 = 0.0, stepX = 1.0, stepY = 1.0, phi0 = -180.0, stepPhi = 10.0;
    int nx = 1, ny = 1, nphi = 1;
    double hKm = 90.0;
    std::size_t Index(int ip, int ix, int iy) const {
        return (static_cast<std::size_t>(ip) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(ix)) *
                   static_cast<std::size_t>(ny) +
               static_cast<std::size_t>(iy);
    }
};

Grid MakeGrid(const EarthFitInput& in, const EarthFitSettings& s) {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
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

/// Full parameters at the solution: da, db, phi, [h], t0, 1/V.
struct FullModel {
    const Problem& p;
    Base base;
    double hFixed;
    int nGeo;  ///< 3 or 4
    int N() const { return nGeo + 2; }
    Params Geo(const std::vector<double>& x) const {
        return {x[0], x[1], x[2], nGeo > 3 ? x[3] : hFixed};
    }
    void Residuals(const std::vector<double>& x, Eigen::VectorXd& r) const {
        const Params q = Geo(x);
        const double ts[2] = {x[static_cast<std::size_t>(nGeo)],
                              x[static_cast<std::size_t>(nGeo + 1)]};
        detail::Evaluate(p, FrameAt(p, base, q), q.phi, r.data(), nullptr, ts);
    }
    /// lon lat z phi theta vel t0 x y of the parameters.
    std::array<double, 9> Derived(const std::vector<double>& x) const {
        const Params q = Geo(x);
        const double a = base.a0 + q.da / base.kmPerA, b = base.b0 + q.db / base.kmPerB;
        EvalDetail d;
        detail::Evaluate(p, detail::MakeFrame(p, a, b, q.h), q.phi, nullptr, &d);
        std::array<double, 9> g{};
        FramePosition(p, a, b, g[0], g[1], g[7], g[8]);
        g[2] = q.h;
        g[3] = q.phi;
        g[4] = d.theta;
        const double s = x[static_cast<std::size_t>(nGeo + 1)];
        g[5] = s > 0 ? 1.0 / s : 0.0;
        g[6] = x[static_cast<std::size_t>(nGeo)];
        return g;
    }
    double Step(int j) const {
        if (j < 2) return kStepKm;
        if (j == 2) return kStepDeg;
        if (j < nGeo) return kStepKm;
        return j == nGeo ? kStepT0 : kStepS;
    }
};

struct CovOut {
    bool ok = false;
    Covariance cov;  ///< the seven named quantities
    Spreads sigma;
};

CovOut ComputeCovariance(const Problem& p, const Trail& best) {
    CovOut out;
    const Base base = MakeBase(p, TrailA(p, best), TrailB(p, best));
    FullModel m{p, base, best.zKm, p.freeHeight ? 4 : 3};
    const int n = m.N(), nr = p.NResiduals();
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    x[2] = best.phiDeg;
    if (m.nGeo > 3) x[3] = best.zKm;
    x[static_cast<std::size_t>(m.nGeo)] = best.t0Sec;
    x[static_cast<std::size_t>(m.nGeo + 1)] = best.velKms > 0 ? 1.0 / best.velKms : 0.0;

    Eigen::MatrixXd J(nr, n);
    Eigen::VectorXd rp(nr), rm(nr);
    Eigen::MatrixXd G(9, n);
    for (int j = 0; j < n; ++j) {
        const double h = m.Step(j);
        std::vector<double> xp = x, xm = x;
        xp[static_cast<std::size_t>(j)] += h;
        xm[static_cast<std::size_t>(j)] -= h;
        m.Residuals(xp, rp);
        m.Residuals(xm, rm);
        J.col(j) = (rp - rm) / (2 * h);
        const auto gp = m.Derived(xp), gm = m.Derived(xm);
        for (int i = 0; i < 9; ++i) {
            double dg = gp[static_cast<std::size_t>(i)] - gm[static_cast<std::size_t>(i)];
            if (i == 3) dg = autofit::FoldAzimuth(dg);
            G(i, j) = dg / (2 * h);
        }
    }
    const Eigen::MatrixXd F = J.transpose() * J;
    // The parameters' units differ by many orders (km, degrees, s, s/km): judge and invert
    // the Fisher matrix in its correlation form.
    const Eigen::VectorXd scale = F.diagonal().cwiseMax(1e-300).cwiseSqrt().cwiseInverse();
    const Eigen::MatrixXd Fs = scale.asDiagonal() * F * scale.asDiagonal();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(Fs);
    if (es.info() != Eigen::Success || !(es.eigenvalues().minCoeff() > kSingularFisher)) return out;
    const Eigen::MatrixXd C =
        scale.asDiagonal() * Fs.ldlt().solve(Eigen::MatrixXd::Identity(n, n)) * scale.asDiagonal();
    const Eigen::MatrixXd D = G * C * G.transpose();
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
    const double ct = std::cos(best.thetaDeg * kDegToRad);
    s.radiantDeg = std::sqrt(std::max(D(4, 4) + ct * ct * D(3, 3), 0.0));
    out.ok = true;
    return out;
}

// ---------------------------------------------------------------- Monte Carlo

Spreads DrawSpreads(const std::vector<Trail>& draws, const Trail& best, int& ok) {
    Spreads u;
    ok = 0;
    double mean[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, m[3] = {0, 0, 0};
    auto values = [&](const Trail& t, double v[9]) {
        v[0] = t.lonDeg;
        v[1] = t.latDeg;
        v[2] = t.zKm;
        v[3] = t.xKm;
        v[4] = t.yKm;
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
    detail::Evaluate(p, f, t.phiDeg, nullptr, &d);
    if (!d.ok) return rows;
    for (std::size_t i = 0; i < p.echoes.size(); ++i) {
        const Problem::Echo& ec = p.echoes[i];
        EchoFit r;
        r.label = in.echoes[i].label;
        r.comb = in.echoes[i].comb;
        r.observedSec = ec.t;
        r.alongKm = d.q[i];
        r.modelSec = d.t0 + d.q[i] * d.s;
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

double InferTimeResolution(const std::vector<double>& timesSec) {
    if (timesSec.empty()) return 0.0;
    double step = 1.0;
    for (int digits = 0; digits <= 6; ++digits, step /= 10.0) {
        bool all = true;
        for (const double t : timesSec) {
            const double units = t / step;
            if (std::fabs(units - std::round(units)) > 1e-6 * std::max(1.0, std::fabs(units))) {
                all = false;
                break;
            }
        }
        if (all) return step;
    }
    return 1e-6;
}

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
    auto slotOf = [](const std::vector<int>& slot, int k) {
        return k >= 1 && k < static_cast<int>(slot.size()) ? slot[static_cast<std::size_t>(k)] : -1;
    };
    const UryuseiNew::TSRcomb& ref = combs.srComb[1];
    in.refSrc = std::max(slotOf(srcSlot, ref.src), 0);
    in.refObs = std::max(slotOf(obsSlot, ref.obs), 0);

    const int n = std::min(sel.Items(), combs.srComb.high());
    std::vector<double> times;
    for (int k = 1; k <= n; ++k) {
        if (!sel.checked[k]) continue;
        const UryuseiNew::TSRcomb& c = combs.srComb[k];
        const int s = slotOf(srcSlot, c.src), o = slotOf(obsSlot, c.obs);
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
        e.rangeKm = c.range > 0 ? c.range : -1.0;
        e.comb = k;
        in.echoes.push_back(e);
        times.push_back(c.techo);
    }
    in.resolutionSec = InferTimeResolution(times);
    // Pairs of stations in use that no combination names did not echo.
    const int nc = std::clamp(combs.nSRcomb, 0, combs.srComb.high());
    for (int i = 0; i < static_cast<int>(in.sources.size()); ++i) {
        for (int j = 0; j < static_cast<int>(in.observers.size()); ++j) {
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
    return MakeTrail(p, lonDegOrXKm, latDegOrYKm, zKm, phiDeg);
}

EarthFitResult RunEarthFit(const EarthFitInput& input, const EarthFitSettings& settings,
                           autofit::AutoFitControl* control) {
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
    if (res.nEchoes < 2 || input.sources.empty() || input.observers.empty()) {
        res.message = "auto fit needs at least two checked combinations";
        return res;
    }
    const Problem p = detail::MakeProblem(input, settings);
    const int threads = autofit::ResolveThreads(settings.threads);
    const std::atomic<bool> never{false};
    const std::atomic<bool>& stop = control ? control->stop : never;

    const Grid g = MakeGrid(input, settings);
    const int nCand = std::max(settings.candidates, 1);
    const int draws = std::max(settings.draws, 0);
    const bool outliers = settings.outlierSearch && res.dof >= 2;
    if (control) {
        control->done.store(0);
        control->total.store(g.nx + nCand + (outliers ? res.nEchoes : 0) + draws);
    }
    const std::vector<double> z = ScanGrid(p, g, threads, stop, control);
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    const std::vector<Cell> starts = CoarseMinima(g, z, nCand);
    if (starts.empty()) {
        res.message = "auto fit found no descending trail in the search area";
        return res;
    }
    std::vector<Refined> refined(starts.size());
    autofit::ParallelFor(static_cast<int>(starts.size()), threads, stop, [&](int i) {
        const Cell& c = starts[static_cast<std::size_t>(i)];
        double a = 0, b = 0;
        GridPoint(p, g.x0 + c.ix * g.stepX, g.y0 + c.iy * g.stepY, a, b);
        refined[static_cast<std::size_t>(i)] =
            Refine(p, a, b, g.hKm, g.phi0 + c.ip * g.stepPhi, settings.maxEvaluations);
        Tick(control);
    });
    if (StopAsked(control)) {
        res.stopped = true;
        return res;
    }
    // Best first; equal objectives keep the coarse order, so the threads change nothing.
    std::vector<std::size_t> order(refined.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Refined &ra = refined[a], &rb = refined[b];
        if (ra.ok != rb.ok) return ra.ok;
        return ra.obj < rb.obj;
    });
    std::vector<Trail> minima;
    std::vector<bool> minimaConverged;
    for (const std::size_t i : order) {
        const Refined& r = refined[i];
        if (!r.ok) continue;
        const Trail t = MakeTrail(p, r.a, r.b, r.h, r.phi);
        bool same = false;
        for (const Trail& k : minima)
            same = same || (DistanceKm(t, k) < kSameKm && AngleDeg(t, k) < kSameDeg);
        if (same) continue;
        minima.push_back(t);
        minimaConverged.push_back(r.converged);
    }
    if (minima.empty()) {
        res.message = "auto fit: no refinement gave a trail";
        res.flags.push_back(EarthFitFlag::RefinementFailed);
        return res;
    }
    res.found = true;
    res.best = minima.front();
    res.chi2 = res.best.chi2;
    if (!minimaConverged.front()) res.flags.push_back(EarthFitFlag::RefinementFailed);
    if (res.dof < 0) res.flags.push_back(EarthFitFlag::FewEchoes);
    if (res.best.thetaDeg < kDipEdgeDeg) res.flags.push_back(EarthFitFlag::DipZeroEdge);
    {
        EvalDetail d;
        detail::Evaluate(
            p, detail::MakeFrame(p, TrailA(p, res.best), TrailB(p, res.best), res.best.zKm),
            res.best.phiDeg, nullptr, &d);
        if (d.clipped) res.flags.push_back(EarthFitFlag::SpeedAtLimit);
        if (d.wallActive) res.flags.push_back(EarthFitFlag::WallActive);
    }
    res.echoes = EchoTable(input, p, res.best);
    for (const EchoFit& e : res.echoes) {
        if (e.sigmaSec > 0)
            res.chi2Data += (e.residualSec / e.sigmaSec) * (e.residualSec / e.sigmaSec);
        if (e.ranged) res.chi2Data += std::pow((e.rangeKm - e.modelRangeKm) * p.rangeW, 2);
    }
    if (res.dof > 0) {
        res.sigmaPosteriorSec = res.sigmaSec * std::sqrt(res.chi2Data / res.dof);
        if (res.chi2Data > Chi2Upper(0.01, res.dof))
            res.flags.push_back(EarthFitFlag::TimingWorseThanStated);
    }

    const CovOut cov = ComputeCovariance(p, res.best);
    res.hasCovariance = cov.ok;
    if (cov.ok) {
        res.covariance = cov.cov;
        res.sigma = cov.sigma;
    }

    // Other distinct minima that fit about as well.
    const double posSigma = std::hypot(res.sigma.xKm, res.sigma.yKm, res.sigma.zKm);
    for (std::size_t i = 1; i < minima.size(); ++i) {
        const double dchi = minima[i].chi2 - res.best.chi2;
        if (!(dchi < kAlternativeDeltaChi2)) break;
        const bool apart =
            DistanceKm(minima[i], res.best) > std::max(kDistinctKm, 3 * posSigma) ||
            AngleDeg(minima[i], res.best) > std::max(kDistinctDeg, 3 * res.sigma.radiantDeg);
        if (!apart) continue;
        res.alternatives.push_back({minima[i], dchi});
        if (static_cast<int>(res.alternatives.size()) >= kMaxAlternatives) break;
    }
    if (!res.alternatives.empty()) res.flags.push_back(EarthFitFlag::Ambiguous);

    // One echo that does not fit: the refit without each echo in turn.
    if (outliers) {
        std::vector<Refined> without(static_cast<std::size_t>(res.nEchoes));
        autofit::ParallelFor(res.nEchoes, threads, stop, [&](int i) {
            Problem q = p;
            q.echoes[static_cast<std::size_t>(i)].w = 0.0;
            without[static_cast<std::size_t>(i)] =
                Refine(q, TrailA(p, res.best), TrailB(p, res.best), res.best.zKm, res.best.phiDeg,
                       settings.maxEvaluations);
            Tick(control);
        });
        if (StopAsked(control)) {
            res.stopped = true;
            return res;
        }
        int worst = -1;
        double drop = 0;
        for (int i = 0; i < res.nEchoes; ++i) {
            const Refined& r = without[static_cast<std::size_t>(i)];
            if (r.ok && res.chi2 - r.obj > drop) {
                drop = res.chi2 - r.obj;
                worst = i;
            }
        }
        const double z1 = NormalUpper(0.5 * kOutlierFalseAlarm / res.nEchoes);
        if (worst >= 0 && drop > z1 * z1) {
            Outlier& o = res.outlier;
            o.found = true;
            o.echo = worst;
            o.label = input.echoes[static_cast<std::size_t>(worst)].label;
            o.deltaChi2 = drop;
            const Refined& r = without[static_cast<std::size_t>(worst)];
            Problem q = p;
            q.echoes[static_cast<std::size_t>(worst)].w = 0.0;
            o.without = MakeTrail(q, r.a, r.b, r.h, r.phi);
            o.dofWithout = res.dof - 1;
            res.flags.push_back(EarthFitFlag::OutlierEcho);
        }
    }

    // The Monte Carlo with the same errors, as a check of the covariance.
    if (draws > 0) {
        res.draws.assign(static_cast<std::size_t>(draws), Trail{});
        autofit::ParallelFor(draws, threads, stop, [&](int i) {
            Problem q = p;
            autofit::DrawRandom rng(settings.seed, static_cast<std::uint64_t>(i));
            for (Problem::Echo& e : q.echoes) {
                e.t += rng.Normal() / e.w;
                if (e.ranged) e.range += rng.Normal() / q.rangeW;
            }
            if (q.freeHeight && q.priorW > 0) q.priorHeightKm += rng.Normal() / q.priorW;
            const Refined r = Refine(q, TrailA(p, res.best), TrailB(p, res.best), res.best.zKm,
                                     res.best.phiDeg, settings.maxEvaluations);
            if (r.ok) res.draws[static_cast<std::size_t>(i)] = MakeTrail(q, r.a, r.b, r.h, r.phi);
            Tick(control);
        });
        if (StopAsked(control)) {
            res.stopped = true;
            return res;
        }
        int ok = 0;
        res.monteCarlo = DrawSpreads(res.draws, res.best, ok);
        res.drawsFailed = draws - ok;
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
