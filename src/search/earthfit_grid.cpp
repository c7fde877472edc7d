#include "search/earthfit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/angles.h"
#include "model/lanepair.h"

namespace melvo::earthfit::detail {

namespace {

using lanes::Pair;

// The walls' scales, as Evaluate has them.
constexpr double kHeightWallKm = 1.0;
constexpr double kSpanWallKm = 5.0;
constexpr double kDipWallDeg = 0.5;
constexpr double kAreaWallKm = 10.0;
constexpr double kSilentDepthKm = 20.0;

/// What one mirror point gives every azimuth: the offsets of the stations from it and the
/// terms of the objective that do not turn with the trail.
struct PointScratch {
    std::vector<double> sx, sy, sz, ox, oy, oz;  ///< station - M, km
    std::vector<double> tS, lS, tO, lO, q;       ///< two lanes each: k -> [2k], [2k + 1]
};

inline Pair At(const std::vector<double>& v, std::size_t k) {
    return lanes::Load(v.data() + 2 * k);
}
inline void Set(std::vector<double>& v, std::size_t k, Pair a) {
    lanes::Store(v.data() + 2 * k, a);
}

/// Evaluate's foot of a station on the trail line (offset v from M, direction e): the
/// along-trail position t and the distance l.
inline void Foot(double vx, double vy, double vz, Pair ex, Pair ey, Pair ez, Pair& t, Pair& l) {
    const Pair x = lanes::Both(vx), y = lanes::Both(vy), z = lanes::Both(vz);
    t = x * ex + y * ey + z * ez;
    const Pair px = x - t * ex, py = y - t * ey, pz = z - t * ez;
    l = lanes::Sqrt(px * px + py * py + pz * pz);
}

/// Evaluate's specular position of the pair (s, o).
inline Pair Specular(const PointScratch& w, std::size_t s, std::size_t o) {
    const Pair tS = At(w.tS, s), lS = At(w.lS, s), tO = At(w.tO, o), lO = At(w.lO, o);
    const Pair sum = lS + lO;
    return lanes::WherePositive(sum, tS + (tO - tS) * lS / sum, tS);
}

inline Pair Max0(Pair a) {
    return lanes::Max(lanes::Both(0.0), a);
}

}  // namespace

GridAzimuths GridAzimuths::Steps(double phi0Deg, double stepDeg, int n) {
    GridAzimuths az;
    for (int k = 0; k < n; ++k) {
        const double phi = phi0Deg + k * stepDeg;
        az.phiDeg.push_back(phi);
        az.cosPhi.push_back(std::cos(phi * kDegToRad));
        az.sinPhi.push_back(std::sin(phi * kDegToRad));
        az.finite.push_back(std::isfinite(phi));
    }
    return az;
}

void EvaluateAzimuths(const Problem& p, const Frame& f, const GridAzimuths& az, double* out) {
    const int nAz = az.Count();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < nAz; ++k) out[k] = kInf;
    if (!f.ok) return;

    // The reference pair's bisector: the same for every azimuth.
    const Vec3 dS = Sub(p.src[static_cast<std::size_t>(p.refSrc)], f.M);
    const Vec3 dR = Sub(p.obs[static_cast<std::size_t>(p.refObs)], f.M);
    const double lSr = Norm(dS), lRr = Norm(dR);
    if (!(lSr > 0) || !(lRr > 0)) return;
    const Vec3 bis{dS[0] / lSr + dR[0] / lRr, dS[1] / lSr + dR[1] / lRr, dS[2] / lSr + dR[2] / lRr};
    const double bU = Dot(bis, f.U);
    if (!(bU < 0)) return;
    const double bE = Dot(bis, f.E), bN = Dot(bis, f.N);

    const std::size_t nSrc = p.src.size(), nObs = p.obs.size(), n = p.echoes.size();
    bool any = false;
    for (const Problem::Echo& ec : p.echoes) any = any || ec.w > 0;
    if (!any) return;

    thread_local PointScratch w;
    auto offsets = [&](const std::vector<Vec3>& st, std::vector<double>& x, std::vector<double>& y,
                       std::vector<double>& z) {
        x.resize(st.size());
        y.resize(st.size());
        z.resize(st.size());
        for (std::size_t k = 0; k < st.size(); ++k) {
            const Vec3 v = Sub(st[k], f.M);
            x[k] = v[0];
            y[k] = v[1];
            z[k] = v[2];
        }
    };
    offsets(p.src, w.sx, w.sy, w.sz);
    offsets(p.obs, w.ox, w.oy, w.oz);
    for (auto* v : {&w.tS, &w.lS}) v->resize(2 * nSrc);
    for (auto* v : {&w.tO, &w.lO}) v->resize(2 * nObs);
    w.q.resize(2 * n);

    const double prior = p.freeHeight ? (f.h - p.priorHeightKm) * p.priorW : 0.0;
    const double area = std::max(0.0, Norm(Sub(f.M, p.centre)) - p.areaKm) / kAreaWallKm;
    const bool flat = p.geometry == Geometry::Flat;
    const double sMin = 1.0 / kMaxSpeedKms, sMax = 1.0 / kMinSpeedKms;

    for (int k0 = 0; k0 < nAz; k0 += 2) {
        const bool two = k0 + 1 < nAz;
        const int k1 = two ? k0 + 1 : k0;
        const auto i0 = static_cast<std::size_t>(k0), i1 = static_cast<std::size_t>(k1);
        if (!az.finite[i0] && !az.finite[i1]) continue;
        const double cps[2] = {az.cosPhi[i0], az.cosPhi[i1]};
        const double sps[2] = {az.sinPhi[i0], az.sinPhi[i1]};
        double th[2], cts[2], sts[2];
        for (int l = 0; l < 2; ++l) {
            const double hb = cps[l] * bE + sps[l] * bN;
            th[l] = std::atan(hb / bU);
            cts[l] = std::cos(th[l]);
            sts[l] = std::sin(th[l]);
        }
        const Pair cp = lanes::Make(cps[0], cps[1]), sp = lanes::Make(sps[0], sps[1]);
        const Pair ct = lanes::Make(cts[0], cts[1]), st = lanes::Make(sts[0], sts[1]);
        const auto axis = [&](int c) {
            const auto ci = static_cast<std::size_t>(c);
            return ct * (cp * lanes::Both(f.E[ci]) + sp * lanes::Both(f.N[ci])) -
                   st * lanes::Both(f.U[ci]);
        };
        const Pair ex = axis(0), ey = axis(1), ez = axis(2);

        for (std::size_t s = 0; s < nSrc; ++s) {
            Pair t, l;
            Foot(w.sx[s], w.sy[s], w.sz[s], ex, ey, ez, t, l);
            Set(w.tS, s, t);
            Set(w.lS, s, l);
        }
        for (std::size_t o = 0; o < nObs; ++o) {
            Pair t, l;
            Foot(w.ox[o], w.oy[o], w.oz[o], ex, ey, ez, t, l);
            Set(w.tO, o, t);
            Set(w.lO, o, l);
        }

        Pair sw = lanes::Both(0.0), swq = sw, swt = sw, swqq = sw, swqt = sw;
        Pair qMin = sw, qMax = sw;
        bool first = true;
        for (std::size_t i = 0; i < n; ++i) {
            const Problem::Echo& ec = p.echoes[i];
            const Pair q =
                Specular(w, static_cast<std::size_t>(ec.s), static_cast<std::size_t>(ec.o));
            Set(w.q, i, q);
            if (!(ec.w > 0)) continue;
            const Pair w2 = lanes::Both(ec.w * ec.w), t = lanes::Both(ec.t);
            sw = sw + w2;
            swq = swq + w2 * q;
            swt = swt + w2 * t;
            swqq = swqq + w2 * q * q;
            swqt = swqt + w2 * q * t;
            qMin = first ? q : lanes::Min(qMin, q);
            qMax = first ? q : lanes::Max(qMax, q);
            first = false;
        }

        // t0 and 1/V of each lane, as Evaluate solves them.
        double t0s[2], ss[2];
        {
            double a[2], b[2], c[2], d[2], e[2];
            lanes::Store(a, sw);
            lanes::Store(b, swq);
            lanes::Store(c, swt);
            lanes::Store(d, swqq);
            lanes::Store(e, swqt);
            for (int l = 0; l < 2; ++l) {
                const double det = a[l] * d[l] - b[l] * b[l];
                double s = det > 1e-12 * a[l] * d[l] ? (a[l] * e[l] - b[l] * c[l]) / det
                                                     : 0.5 * (sMin + sMax);
                if (s < sMin || s > sMax) s = std::clamp(s, sMin, sMax);
                ss[l] = s;
                t0s[l] = (c[l] - s * b[l]) / a[l];
            }
        }
        const Pair t0 = lanes::Make(t0s[0], t0s[1]), sl = lanes::Make(ss[0], ss[1]);
        const Pair kappa =
            flat ? lanes::Both(0.0)
                 : sp * sp / lanes::Both(f.meridianKm) + cp * cp / lanes::Both(f.normalKm);
        const Pair curv =
            lanes::Both(0.5) * ct * ct * kappa / (lanes::Both(1.0) + lanes::Both(f.h) * kappa);

        Pair sum = lanes::Both(0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const Problem::Echo& ec = p.echoes[i];
            if (!(ec.w > 0)) continue;  // a slot of 0: the sum does not change
            const Pair v = (lanes::Both(ec.t) - t0 - At(w.q, i) * sl) * lanes::Both(ec.w);
            sum = sum + v * v;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Problem::Echo& ec = p.echoes[i];
            if (!ec.ranged || !(ec.w > 0)) continue;
            const Pair q = At(w.q, i);
            const Pair Px = lanes::Both(f.M[0]) + q * ex, Py = lanes::Both(f.M[1]) + q * ey,
                       Pz = lanes::Both(f.M[2]) + q * ez;
            const auto dist = [&](const Vec3& X) {
                const Pair dx = lanes::Both(X[0]) - Px, dy = lanes::Both(X[1]) - Py,
                           dz = lanes::Both(X[2]) - Pz;
                return lanes::Sqrt(dx * dx + dy * dy + dz * dz);
            };
            const Pair model = dist(p.src[static_cast<std::size_t>(ec.s)]) +
                               dist(p.obs[static_cast<std::size_t>(ec.o)]);
            const Pair v = (lanes::Both(ec.range) - model) * lanes::Both(p.rangeW);
            sum = sum + v * v;
        }
        {
            const Pair v = lanes::Both(prior);
            sum = sum + v * v;
        }
        const Pair h = lanes::Both(f.h), lo = lanes::Both(kMinEchoHeightKm),
                   hiLimit = lanes::Both(kMaxEchoHeightKm);
        for (std::size_t i = 0; i < n; ++i) {
            const Problem::Echo& ec = p.echoes[i];
            if (!(ec.w > 0)) continue;
            const Pair q = At(w.q, i);
            const Pair hi = h - q * st + q * q * curv;
            const Pair v = (Max0(lo - hi) + Max0(hi - hiLimit)) / lanes::Both(kHeightWallKm);
            sum = sum + v * v;
        }
        const Pair span = Max0(qMax - qMin - lanes::Both(kMaxSpanKm)) / lanes::Both(kSpanWallKm);
        const Pair dip =
            Max0(lanes::Make(-th[0], -th[1]) / lanes::Both(kDegToRad)) / lanes::Both(kDipWallDeg);
        const Pair areaV = lanes::Both(area);
        sum = sum + span * span;
        sum = sum + dip * dip;
        sum = sum + areaV * areaV;
        for (const auto& [so, ob] : p.silent) {
            const Pair qs = Specular(w, static_cast<std::size_t>(so), static_cast<std::size_t>(ob));
            const Pair depth = lanes::Min(qs - qMin, qMax - qs);
            const Pair v = lanes::WherePositive(
                depth, lanes::Both(p.silentW) * depth / lanes::Both(kSilentDepthKm),
                lanes::Both(0.0));
            sum = sum + v * v;
        }
        double sums[2];
        lanes::Store(sums, sum);
        if (az.finite[i0]) out[k0] = sums[0];
        if (two && az.finite[i1]) out[k1] = sums[1];
    }
}

}  // namespace melvo::earthfit::detail
