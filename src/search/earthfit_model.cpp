#include "search/earthfit_model.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geocentric.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/angles.h"
#include "model/srcomb.h"

namespace melvo::earthfit::detail {

namespace {

constexpr double kMetresPerKm = 1000.0;
// Soft walls: one unit of chi2 per this much beyond the limit.
constexpr double kHeightWallKm = 1.0;
constexpr double kSpanWallKm = 5.0;
constexpr double kDipWallDeg = 0.5;
constexpr double kAreaWallKm = 10.0;
constexpr double kDragWallC = 1e-4;
// A pair that did not echo costs one unit of chi2 (at weight 1) when its specular point lies
// this far inside the echoing stretch: weak, since real weak echoes get missed.
constexpr double kSilentDepthKm = 20.0;

// Latitude comes first here, and GeographicLib works in metres, hence the conversion both ways.
Vec3 Ecef(double latDeg, double lonDeg, double hKm) {
    double X = 0, Y = 0, Z = 0;
    GeographicLib::Geocentric::WGS84().Forward(latDeg, lonDeg, hKm * kMetresPerKm, X, Y, Z);
    return {X / kMetresPerKm, Y / kMetresPerKm, Z / kMetresPerKm};
}

}  // namespace

// On an early return ok stays false while a, b and h still hold the rejected input, so test ok
// before using the axes.
Frame MakeFrame(const Problem& p, double a, double b, double h) {
    Frame f;
    f.a = a;
    f.b = b;
    f.h = h;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(h)) return f;
    if (p.geometry == Geometry::Flat) {
        f.M = {a, b, h};
        f.E = {1, 0, 0};
        f.N = {0, 1, 0};
        f.U = {0, 0, 1};
        f.ok = true;
        return f;
    }
    if (std::fabs(b) >= 90.0) return f;
    // a is the longitude and b the latitude, so they swap places in this call.
    f.M = Ecef(b, a, h);
    const double sl = std::sin(a * kDegToRad), cl = std::cos(a * kDegToRad);
    const double sb = std::sin(b * kDegToRad), cb = std::cos(b * kDegToRad);
    f.E = {-sl, cl, 0.0};
    f.N = {-sb * cl, -sb * sl, cb};
    f.U = {cb * cl, cb * sl, sb};
    const double aKm = GeographicLib::Constants::WGS84_a() / kMetresPerKm;
    const double fl = GeographicLib::Constants::WGS84_f();
    const double e2 = fl * (2.0 - fl);
    // Both radii shrink or grow with latitude through w: at the equator w = 1, the east-west
    // radius is the full semi-axis and the north-south one is smaller by the factor 1 - e2.
    const double w = 1.0 - e2 * sb * sb;
    f.normalKm = aKm / std::sqrt(w);
    f.meridianKm = aKm * (1.0 - e2) / (w * std::sqrt(w));
    f.ok = true;
    return f;
}

namespace {

/// e^-c [q + sum_n c^n / n! (e^(n k q) - 1) / (n k)]: the drag path's series.
double DragSeries(double q, double c, double k) {
    double sum = q, term = 1.0;
    const double x = std::fabs(c) * std::exp(std::max(k * q, 0.0));
    for (int n = 1; n < 400; ++n) {
        term *= c / n;
        const double nk = n * k;
        const double e = std::fabs(nk) > 1e-12 ? std::expm1(nk * q) / nk : q;
        const double add = term * e;
        sum += add;
        if (n > x && std::fabs(add) <= 1e-17 * std::fabs(sum)) break;
    }
    return std::exp(-c) * sum;
}

/// The same integral in closed form, e^-c (Ei(c e^(k q)) - Ei(c)) / k (substituting u = c
/// e^(k q')). Its two terms cancel where c e^(k q) is small, so the series is the rule; this
/// serves where the series cannot: an accelerating trail (c < 0) far along, whose alternating
/// terms grow to e^|x| before they cancel, and terms whose e^(n k q) overflows.
double DragPathClosed(double q, double c, double k) {
    const double x = c * std::exp(k * q);
    // Ei(x) for x below -700 is smaller than e^-700 / 700 against Ei(c) of order ln |c|.
    const double far = x < -700.0 || !std::isfinite(x) ? 0.0 : std::expint(x);
    return std::exp(-c) * (far - std::expint(c)) / k;
}

/// Where the series' alternating terms of an accelerating trail (c < 0, |c| e^(k q) above
/// this) lose more than about five of the sixteen digits to cancellation.
constexpr double kSeriesCancellation = 10.0;

double PathOfSeries(double q, double c, double k) {
    if (k * q > 0 && c < 0 && -c * std::exp(k * q) > kSeriesCancellation)
        return DragPathClosed(q, c, k);
    const double s = DragSeries(q, c, k);
    return std::isfinite(s) || k == 0.0 ? s : DragPathClosed(q, c, k);
}

}  // namespace

double DragPath(double q, double c, double k) {
    if (c == 0.0 || !std::isfinite(q)) return q;
    // Where c e^(k q) reaches kStop the meteor has lost all but e^-kStop of its speed.
    constexpr double kStop = 50.0;
    const double ac = std::fabs(c);
    if (k * q > 0 && c > 0 && ac * std::exp(k * q) > kStop) {
        const double qStop = std::log(kStop / ac) / k;
        return PathOfSeries(qStop, c, k) + (q - qStop) / DragSpeedRatio(qStop, c, k);
    }
    return PathOfSeries(q, c, k);
}

double DragSpeedRatio(double q, double c, double k) {
    return c == 0.0 ? 1.0 : std::exp(-c * std::expm1(k * q));
}

void SetTimeSigma(Problem& p, double sigmaSec) {
    for (Problem::Echo& e : p.echoes)
        if (e.w > 0) e.w = 1.0 / sigmaSec;
}

namespace {

/// The trail through M: the dip that makes M the reference pair's specular point (the trail
/// is perpendicular to the sum of the unit vectors from M to its two stations) and the unit
/// vector of travel.
struct Line {
    bool ok = false;
    double theta = 0.0, ct = 0.0, st = 0.0, cp = 0.0, sp = 0.0;  ///< theta in radians
    Vec3 e{};
};

Line TrailLine(const Problem& p, const Frame& f, double phiDeg) {
    Line l;
    const Vec3 dS = Sub(p.src[static_cast<std::size_t>(p.refSrc)], f.M);
    const Vec3 dR = Sub(p.obs[static_cast<std::size_t>(p.refObs)], f.M);
    const double lS = Norm(dS), lR = Norm(dR);
    if (!(lS > 0) || !(lR > 0)) return l;
    const Vec3 bis{dS[0] / lS + dR[0] / lR, dS[1] / lS + dR[1] / lR, dS[2] / lS + dR[2] / lR};
    const double bU = Dot(bis, f.U);
    if (!(bU < 0)) return l;  // M on or below the stations' horizon
    l.cp = std::cos(phiDeg * kDegToRad);
    l.sp = std::sin(phiDeg * kDegToRad);
    const double hb = l.cp * Dot(bis, f.E) + l.sp * Dot(bis, f.N);
    l.theta = std::atan(hb / bU);
    l.ct = std::cos(l.theta);
    l.st = std::sin(l.theta);
    for (std::size_t k = 0; k < 3; ++k)
        l.e[k] = l.ct * (l.cp * f.E[k] + l.sp * f.N[k]) - l.st * f.U[k];
    l.ok = true;
    return l;
}

/// Feet of the stations on the trail line (along-trail position and distance), the echoes'
/// specular points and their times from the mirror point times V_M: working tables of this
/// thread, sized to the network once.
struct Feet {
    std::vector<double> tS, lSrc, tO, lObs, q, g;
    /// The shortest path source -> line -> observer divides the feet in the ratio of the
    /// distances, for any two points and any line.
    double Specular(int s, int o) const {
        const auto si = static_cast<std::size_t>(s), oi = static_cast<std::size_t>(o);
        const double sum = lSrc[si] + lObs[oi];
        return sum > 0 ? tS[si] + (tO[oi] - tS[si]) * lSrc[si] / sum : tS[si];
    }
};

void MakeFeet(const Problem& p, const Frame& f, const Line& l, double c, Feet& ft) {
    for (auto* v : {&ft.tS, &ft.lSrc}) v->assign(p.src.size(), 0.0);
    for (auto* v : {&ft.tO, &ft.lObs}) v->assign(p.obs.size(), 0.0);
    ft.q.assign(p.echoes.size(), 0.0);
    ft.g.assign(p.echoes.size(), 0.0);
    const Vec3& e = l.e;
    auto foot = [&](const Vec3& X, double& t, double& d) {
        const Vec3 v = Sub(X, f.M);
        t = Dot(v, e);
        const Vec3 perp{v[0] - t * e[0], v[1] - t * e[1], v[2] - t * e[2]};
        d = Norm(perp);
    };
    for (std::size_t k = 0; k < p.src.size(); ++k) foot(p.src[k], ft.tS[k], ft.lSrc[k]);
    for (std::size_t k = 0; k < p.obs.size(); ++k) foot(p.obs[k], ft.tO[k], ft.lObs[k]);
    const double kAir = l.st / p.scaleHeightKm;
    for (std::size_t i = 0; i < p.echoes.size(); ++i) {
        ft.q[i] = ft.Specular(p.echoes[i].s, p.echoes[i].o);
        ft.g[i] = DragPath(ft.q[i], c, kAir);
    }
}

/// t0 and 1/V_M by weighted least squares over the echoes taking part, and their stretch.
struct Timing {
    bool any = false, clipped = false;
    double t0 = 0.0, s = 0.0, qMin = 0.0, qMax = 0.0;
};

Timing FitTiming(const Problem& p, const Feet& ft, const double* fixedT0S) {
    Timing tm;
    double sw = 0, swq = 0, swt = 0, swqq = 0, swqt = 0;
    for (std::size_t i = 0; i < p.echoes.size(); ++i) {
        const Problem::Echo& ec = p.echoes[i];
        if (!(ec.w > 0)) continue;
        const double w2 = ec.w * ec.w, g = ft.g[i], q = ft.q[i];
        sw += w2;
        swq += w2 * g;
        swt += w2 * ec.t;
        swqq += w2 * g * g;
        swqt += w2 * g * ec.t;
        tm.qMin = tm.any ? std::min(tm.qMin, q) : q;
        tm.qMax = tm.any ? std::max(tm.qMax, q) : q;
        tm.any = true;
    }
    if (!tm.any) return tm;
    // 1/V clipped to the speed limits is the exact constrained optimum, since the problem is
    // quadratic in 1/V once t0 is profiled out.
    const double sMin = 1.0 / kMaxSpeedKms, sMax = 1.0 / kMinSpeedKms;
    if (fixedT0S) {
        tm.t0 = fixedT0S[0];
        tm.s = fixedT0S[1];
        return tm;
    }
    const double det = sw * swqq - swq * swq;
    tm.s = det > 1e-12 * sw * swqq ? (sw * swqt - swq * swt) / det : 0.5 * (sMin + sMax);
    if (tm.s < sMin || tm.s > sMax) {
        tm.s = std::clamp(tm.s, sMin, sMax);
        tm.clipped = true;
    }
    tm.t0 = (swt - tm.s * swq) / sw;
    return tm;
}

/// Fills the residual slots in their order and sums their squares.
struct Residuals {
    double* r;
    double sum = 0.0;
    int k = 0;
    bool wall = false;
    void Put(double v) {
        if (r) r[k] = v;
        ++k;
        sum += v * v;
    }
};

/// Times and ranges of the echoes.
void PutData(const Problem& p, const Frame& f, const Line& l, const Feet& ft, const Timing& tm,
             Residuals& out) {
    const std::size_t n = p.echoes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Problem::Echo& ec = p.echoes[i];
        out.Put(ec.w > 0 ? (ec.t - tm.t0 - ft.g[i] * tm.s) * ec.w : 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Problem::Echo& ec = p.echoes[i];
        if (!ec.ranged) continue;
        if (!(ec.w > 0)) {
            out.Put(0.0);
            continue;
        }
        const double q = ft.q[i];
        const Vec3 P{f.M[0] + q * l.e[0], f.M[1] + q * l.e[1], f.M[2] + q * l.e[2]};
        const double model = Norm(Sub(p.src[static_cast<std::size_t>(ec.s)], P)) +
                             Norm(Sub(p.obs[static_cast<std::size_t>(ec.o)], P));
        out.Put((ec.range - model) * p.rangeW);
    }
}

/// The height prior, the soft walls and the pairs that did not echo.
void PutPriorsAndWalls(const Problem& p, const Frame& f, const Line& l, const Feet& ft,
                       const Timing& tm, double c, Residuals& out) {
    out.Put(p.freeHeight ? (f.h - p.priorHeightKm) * p.priorW : 0.0);
    // Heights of the specular points from the osculating sphere along the trail's azimuth:
    // within metres of the ellipsoid over the few hundred km a trail spans.
    const double kappa =
        p.geometry == Geometry::Flat ? 0.0 : l.sp * l.sp / f.meridianKm + l.cp * l.cp / f.normalKm;
    const double curv = 0.5 * l.ct * l.ct * kappa / (1.0 + f.h * kappa);
    for (std::size_t i = 0; i < p.echoes.size(); ++i) {
        double v = 0;
        if (p.echoes[i].w > 0) {
            const double q = ft.q[i];
            const double hi = f.h - q * l.st + q * q * curv;
            v = (std::max(0.0, kMinEchoHeightKm - hi) + std::max(0.0, hi - kMaxEchoHeightKm)) /
                kHeightWallKm;
        }
        out.wall = out.wall || v > 0;
        out.Put(v);
    }
    const double span = std::max(0.0, tm.qMax - tm.qMin - kMaxSpanKm) / kSpanWallKm;
    const double dip = std::max(0.0, -l.theta / kDegToRad) / kDipWallDeg;
    const double area = std::max(0.0, Norm(Sub(f.M, p.centre)) - p.areaKm) / kAreaWallKm;
    out.wall = out.wall || span > 0 || dip > 0 || area > 0;
    out.Put(span);
    out.Put(dip);
    out.Put(area);
    // A meteor does not speed up (c >= 0), nor has it entered at many times its speed here.
    out.Put((std::max(0.0, -c) + std::max(0.0, c - kMaxDragC)) / kDragWallC);
    for (const auto& [so, ob] : p.silent) {
        const double qs = ft.Specular(so, ob);
        const double depth = std::min(qs - tm.qMin, tm.qMax - qs);
        out.Put(depth > 0 ? p.silentW * depth / kSilentDepthKm : 0.0);
    }
}

}  // namespace

double EvaluateMotion(const Problem& p, const Frame& f, double phiDeg, double c, double* r,
                      EvalDetail* d, const double* fixedT0S) {
    auto invalid = [&] {
        if (r) std::fill(r, r + p.NResiduals(), kInvalidResidual);
        if (d) d->ok = false;
        return std::numeric_limits<double>::infinity();
    };
    if (!f.ok || !std::isfinite(phiDeg)) return invalid();
    const Line l = TrailLine(p, f, phiDeg);
    if (!l.ok) return invalid();
    thread_local Feet ft;
    MakeFeet(p, f, l, c, ft);
    const Timing tm = FitTiming(p, ft, fixedT0S);
    if (!tm.any) return invalid();
    Residuals out{r};
    PutData(p, f, l, ft, tm, out);
    PutPriorsAndWalls(p, f, l, ft, tm, c, out);
    if (d) {
        const auto n = static_cast<std::ptrdiff_t>(p.echoes.size());
        d->ok = true;
        d->theta = l.theta / kDegToRad;
        d->t0 = tm.t0;
        d->s = tm.s;
        d->clipped = tm.clipped;
        d->wallActive = out.wall;
        d->e = l.e;
        d->q.assign(ft.q.begin(), ft.q.begin() + n);
        d->g.assign(ft.g.begin(), ft.g.begin() + n);
        d->k = l.st / p.scaleHeightKm;
    }
    return out.sum;
}

Problem MakeProblem(const EarthFitInput& in, const EarthFitSettings& s) {
    Problem p;
    p.geometry = s.geometry;
    auto place = [&](const StationIn& st) -> Vec3 {
        if (s.geometry == Geometry::Flat) return {st.xKm, st.yKm, 0.0};
        return Ecef(st.latDeg, st.lonDeg, 0.0);
    };
    for (const StationIn& st : in.sources) p.src.push_back(place(st));
    for (const StationIn& st : in.observers) p.obs.push_back(place(st));
    p.refSrc = in.refSrc;
    p.refObs = in.refObs;
    const double sigma = EffectiveSigmaSec(in, s);
    for (const EchoIn& e : in.echoes) {
        Problem::Echo pe;
        pe.s = e.src;
        pe.o = e.obs;
        pe.t = e.timeSec;
        // Every echo starts with the same weight; setting w to 0 later drops an echo while its
        // slots remain.
        pe.w = 1.0 / sigma;
        pe.ranged = e.rangeKm > 0;
        pe.range = e.rangeKm;
        p.echoes.push_back(pe);
    }
    p.silent = in.silentPairs;
    p.rangeW = 1.0 / (s.rangeSigmaKm > 0 ? s.rangeSigmaKm : 1.0);
    // The square root makes silentWeight itself multiply chi2 once the residual is squared.
    p.silentW = std::sqrt(std::max(s.silentWeight, 0.0));
    p.freeHeight = !s.fixedHeight;
    p.priorHeightKm = s.heightKm;
    p.priorW = s.heightSigmaKm > 0 ? 1.0 / s.heightSigmaKm : 0.0;
    p.origin = in.origin;
    if (!p.src.empty()) {
        const Vec3 c = p.src.front();
        p.centre = s.geometry == Geometry::Flat
                       ? c
                       : Ecef(in.sources.front().latDeg, in.sources.front().lonDeg, s.heightKm);
        double far = 0;
        for (const Vec3& x : p.src) far = std::max(far, Norm(Sub(x, c)));
        for (const Vec3& x : p.obs) far = std::max(far, Norm(Sub(x, c)));
        // With the farthest station 100 km away and marginKm = 300, the wall starts 700 km from
        // the centre.
        p.areaKm = far + 2.0 * std::max(s.marginKm, 0.0);
        // The centre is raised to the chosen height, as on the Earth, so that the height itself
        // does not use up the allowed distance.
        if (s.geometry == Geometry::Flat) p.centre[2] = s.heightKm;
    }
    return p;
}

}  // namespace melvo::earthfit::detail
