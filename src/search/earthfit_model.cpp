#include "search/earthfit_model.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geocentric.hpp>
#include <algorithm>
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

Vec3 Ecef(double latDeg, double lonDeg, double hKm) {
    double X = 0, Y = 0, Z = 0;
    GeographicLib::Geocentric::WGS84().Forward(latDeg, lonDeg, hKm * kMetresPerKm, X, Y, Z);
    return {X / kMetresPerKm, Y / kMetresPerKm, Z / kMetresPerKm};
}

}  // namespace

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
    f.M = Ecef(b, a, h);
    const double sl = std::sin(a * kDegToRad), cl = std::cos(a * kDegToRad);
    const double sb = std::sin(b * kDegToRad), cb = std::cos(b * kDegToRad);
    f.E = {-sl, cl, 0.0};
    f.N = {-sb * cl, -sb * sl, cb};
    f.U = {cb * cl, cb * sl, sb};
    const double aKm = GeographicLib::Constants::WGS84_a() / kMetresPerKm;
    const double fl = GeographicLib::Constants::WGS84_f();
    const double e2 = fl * (2.0 - fl);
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

}  // namespace

double DragPath(double q, double c, double k) {
    if (c == 0.0 || !std::isfinite(q)) return q;
    // Where c e^(k q) reaches kStop the meteor has lost all but e^-kStop of its speed.
    constexpr double kStop = 50.0;
    const double ac = std::fabs(c);
    if (k * q > 0 && ac * std::exp(k * q) > kStop) {
        const double qStop = std::log(kStop / ac) / k;
        return DragSeries(qStop, c, k) + (q - qStop) / DragSpeedRatio(qStop, c, k);
    }
    return DragSeries(q, c, k);
}

double DragSpeedRatio(double q, double c, double k) {
    return c == 0.0 ? 1.0 : std::exp(-c * std::expm1(k * q));
}

void SetTimeSigma(Problem& p, double sigmaSec) {
    for (Problem::Echo& e : p.echoes)
        if (e.w > 0) e.w = 1.0 / sigmaSec;
}

double EvaluateMotion(const Problem& p, const Frame& f, double phiDeg, double c, double* r,
                      EvalDetail* d, const double* fixedT0S) {
    const int nr = p.NResiduals();
    auto invalid = [&] {
        if (r) std::fill(r, r + nr, kInvalidResidual);
        if (d) d->ok = false;
        return std::numeric_limits<double>::infinity();
    };
    if (!f.ok || !std::isfinite(phiDeg)) return invalid();

    // The dip that makes M the reference pair's specular point: the trail is perpendicular to
    // the sum of the unit vectors from M to its two stations.
    const Vec3 dS = Sub(p.src[static_cast<std::size_t>(p.refSrc)], f.M);
    const Vec3 dR = Sub(p.obs[static_cast<std::size_t>(p.refObs)], f.M);
    const double lS = Norm(dS), lR = Norm(dR);
    if (!(lS > 0) || !(lR > 0)) return invalid();
    const Vec3 bis{dS[0] / lS + dR[0] / lR, dS[1] / lS + dR[1] / lR, dS[2] / lS + dR[2] / lR};
    const double bU = Dot(bis, f.U);
    if (!(bU < 0)) return invalid();  // M on or below the stations' horizon
    const double cp = std::cos(phiDeg * kDegToRad), sp = std::sin(phiDeg * kDegToRad);
    const double hb = cp * Dot(bis, f.E) + sp * Dot(bis, f.N);
    const double theta = std::atan(hb / bU);
    const double ct = std::cos(theta), st = std::sin(theta);
    Vec3 e;
    for (int k = 0; k < 3; ++k)
        e[static_cast<std::size_t>(k)] =
            ct * (cp * f.E[static_cast<std::size_t>(k)] + sp * f.N[static_cast<std::size_t>(k)]) -
            st * f.U[static_cast<std::size_t>(k)];

    // Feet of the stations on the trail line: along-trail position and distance.
    // Working tables of this thread, sized to the network once.
    thread_local std::vector<double> tS, lSrc, tO, lObs, q, g;
    for (auto* v : {&tS, &lSrc}) v->assign(p.src.size(), 0.0);
    for (auto* v : {&tO, &lObs}) v->assign(p.obs.size(), 0.0);
    q.assign(p.echoes.size(), 0.0);
    g.assign(p.echoes.size(), 0.0);
    const double kAir = st / kScaleHeightKm;
    auto foot = [&](const Vec3& X, double& t, double& l) {
        const Vec3 v = Sub(X, f.M);
        t = Dot(v, e);
        const Vec3 perp{v[0] - t * e[0], v[1] - t * e[1], v[2] - t * e[2]};
        l = Norm(perp);
    };
    for (std::size_t k = 0; k < p.src.size(); ++k) foot(p.src[k], tS[k], lSrc[k]);
    for (std::size_t k = 0; k < p.obs.size(); ++k) foot(p.obs[k], tO[k], lObs[k]);
    // The shortest path source -> line -> observer divides the feet in the ratio of the
    // distances, for any two points and any line.
    auto specular = [&](int s, int o) {
        const auto si = static_cast<std::size_t>(s), oi = static_cast<std::size_t>(o);
        const double sum = lSrc[si] + lObs[oi];
        return sum > 0 ? tS[si] + (tO[oi] - tS[si]) * lSrc[si] / sum : tS[si];
    };

    const std::size_t n = p.echoes.size();
    double sw = 0, swq = 0, swt = 0, swqq = 0, swqt = 0;
    double qMin = 0, qMax = 0;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Problem::Echo& ec = p.echoes[i];
        q[i] = specular(ec.s, ec.o);
        g[i] = DragPath(q[i], c, kAir);
        if (!(ec.w > 0)) continue;
        const double w2 = ec.w * ec.w;
        sw += w2;
        swq += w2 * g[i];
        swt += w2 * ec.t;
        swqq += w2 * g[i] * g[i];
        swqt += w2 * g[i] * ec.t;
        qMin = any ? std::min(qMin, q[i]) : q[i];
        qMax = any ? std::max(qMax, q[i]) : q[i];
        any = true;
    }
    if (!any) return invalid();

    // t0 and 1/V by weighted least squares; 1/V clipped to the speed limits is the exact
    // constrained optimum, since the problem is quadratic in 1/V once t0 is profiled out.
    const double sMin = 1.0 / kMaxSpeedKms, sMax = 1.0 / kMinSpeedKms;
    double t0 = 0, s = 0;
    bool clipped = false;
    if (fixedT0S) {
        t0 = fixedT0S[0];
        s = fixedT0S[1];
    } else {
        const double det = sw * swqq - swq * swq;
        s = det > 1e-12 * sw * swqq ? (sw * swqt - swq * swt) / det : 0.5 * (sMin + sMax);
        if (s < sMin || s > sMax) {
            s = std::clamp(s, sMin, sMax);
            clipped = true;
        }
        t0 = (swt - s * swq) / sw;
    }

    const double kappa =
        p.geometry == Geometry::Flat ? 0.0 : sp * sp / f.meridianKm + cp * cp / f.normalKm;
    const double curv = 0.5 * ct * ct * kappa / (1.0 + f.h * kappa);
    double sum = 0;
    int k = 0;
    bool wall = false;
    auto put = [&](double v) {
        if (r) r[k] = v;
        ++k;
        sum += v * v;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Problem::Echo& ec = p.echoes[i];
        put(ec.w > 0 ? (ec.t - t0 - g[i] * s) * ec.w : 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Problem::Echo& ec = p.echoes[i];
        if (!ec.ranged) continue;
        if (!(ec.w > 0)) {
            put(0.0);
            continue;
        }
        const Vec3 P{f.M[0] + q[i] * e[0], f.M[1] + q[i] * e[1], f.M[2] + q[i] * e[2]};
        const double model = Norm(Sub(p.src[static_cast<std::size_t>(ec.s)], P)) +
                             Norm(Sub(p.obs[static_cast<std::size_t>(ec.o)], P));
        put((ec.range - model) * p.rangeW);
    }
    put(p.freeHeight ? (f.h - p.priorHeightKm) * p.priorW : 0.0);
    // Heights of the specular points from the osculating sphere along the trail's azimuth:
    // within metres of the ellipsoid over the few hundred km a trail spans.
    for (std::size_t i = 0; i < n; ++i) {
        const Problem::Echo& ec = p.echoes[i];
        double v = 0;
        if (ec.w > 0) {
            const double hi = f.h - q[i] * st + q[i] * q[i] * curv;
            v = (std::max(0.0, kMinEchoHeightKm - hi) + std::max(0.0, hi - kMaxEchoHeightKm)) /
                kHeightWallKm;
        }
        wall = wall || v > 0;
        put(v);
    }
    const double span = std::max(0.0, qMax - qMin - kMaxSpanKm) / kSpanWallKm;
    const double dip = std::max(0.0, -theta / kDegToRad) / kDipWallDeg;
    const double area = std::max(0.0, Norm(Sub(f.M, p.centre)) - p.areaKm) / kAreaWallKm;
    wall = wall || span > 0 || dip > 0 || area > 0;
    put(span);
    put(dip);
    put(area);
    // A meteor does not speed up (c >= 0), nor has it entered at many times its speed here.
    put((std::max(0.0, -c) + std::max(0.0, c - kMaxDragC)) / kDragWallC);
    for (const auto& [so, ob] : p.silent) {
        const double qs = specular(so, ob);
        const double depth = std::min(qs - qMin, qMax - qs);
        put(depth > 0 ? p.silentW * depth / kSilentDepthKm : 0.0);
    }
    if (d) {
        d->ok = true;
        d->theta = theta / kDegToRad;
        d->t0 = t0;
        d->s = s;
        d->clipped = clipped;
        d->wallActive = wall;
        d->e = e;
        d->q.assign(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
        d->g.assign(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(n));
        d->k = kAir;
    }
    return sum;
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
        pe.w = 1.0 / sigma;
        pe.ranged = e.rangeKm > 0;
        pe.range = e.rangeKm;
        p.echoes.push_back(pe);
    }
    p.silent = in.silentPairs;
    p.rangeW = 1.0 / (s.rangeSigmaKm > 0 ? s.rangeSigmaKm : 1.0);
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
        p.areaKm = far + 2.0 * std::max(s.marginKm, 0.0);
        if (s.geometry == Geometry::Flat) p.centre[2] = s.heightKm;
    }
    return p;
}

}  // namespace melvo::earthfit::detail
