#include <cmath>

#include "search/avxquad.h"
#include "search/scanresidual.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MELVO_WIDE_LANES 1
#endif

namespace melvo {

#if defined(MELVO_WIDE_LANES)

namespace {

using avx::All;
using avx::LoadQ;
using avx::Quad;
using avx::SqrtQ;
using avx::StoreQ;

MELVO_AVX inline Quad Q(double a, double b, double c, double d) {
    return {_mm256_set_pd(d, c, b, a)};
}
MELVO_AVX inline Quad AbsQ(Quad a) {
    return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)};
}
/// lanes::KeepWherePositive.
MELVO_AVX inline Quad KeepWherePositiveQ(Quad a, Quad s) {
    return {_mm256_and_pd(_mm256_cmp_pd(s.v, _mm256_setzero_pd(), _CMP_GT_OQ), a.v)};
}
/// lanes::EachPositiveOr1.
MELVO_AVX inline Quad EachPositiveOr1Q(Quad a) {
    const __m256d positive = _mm256_cmp_pd(a.v, _mm256_setzero_pd(), _CMP_GT_OQ);
    return {_mm256_or_pd(_mm256_and_pd(positive, a.v),
                         _mm256_andnot_pd(positive, _mm256_set1_pd(1.0)))};
}

/// PerpFootDir's t and dist of the ground station (px1, py1) for four points.
MELVO_AVX inline void Foot(double px1, double py1, Quad mx, Quad my, Quad mz, Quad mzst, Quad cp,
                           Quad sp, Quad ct, Quad st, double* t, double* dist) {
    const Quad px = All(px1), py = All(py1), pz = All(0.0);
    const Quad tk = (px - mx) * ct * cp + (py - my) * ct * sp + mzst;
    const Quad hx = mx + tk * ct * cp;
    const Quad hy = my + tk * ct * sp;
    const Quad hz = mz - tk * st;
    const Quad dx = px - hx, dy = py - hy, dz = pz - hz;
    StoreQ(t, tk);
    StoreQ(dist, SqrtQ(dx * dx + dy * dy + dz * dz));
}

/// EvaluateScanPoints of four points, each lane with the two-lane path's operations in its
/// order. False (nothing written) unless every point gives a residual.
MELVO_AVX bool EvaluateFour(const ScanModel& m, ScanScratch& scratch, const ScanTrial* tr,
                            ScanPoint* out) {
    using namespace UryuseiNew;
    const Quad mx = Q(tr[0].x, tr[1].x, tr[2].x, tr[3].x);
    const Quad my = Q(tr[0].y, tr[1].y, tr[2].y, tr[3].y);
    const Quad mz = Q(tr[0].z, tr[1].z, tr[2].z, tr[3].z);
    const Quad sx = All(m.S1.x), sy = All(m.S1.y), sz = All(m.S1.z);
    const Quad rx = All(m.O1.x), ry = All(m.O1.y), rz = All(m.O1.z);
    const Quad sdx = sx - mx, sdy = sy - my, sdz = sz - mz;
    const Quad rdx = rx - mx, rdy = ry - my, rdz = rz - mz;
    const Quad dS = SqrtQ(sdx * sdx + sdy * sdy + sdz * sdz);
    const Quad dR = SqrtQ(rdx * rdx + rdy * rdy + rdz * rdz);
    const Quad den = (dS + dR) * mz;
    const Quad cp = Q(tr[0].cp, tr[1].cp, tr[2].cp, tr[3].cp);
    const Quad sp = Q(tr[0].sp, tr[1].sp, tr[2].sp, tr[3].sp);
    const Quad num =
        cp * ((mx - sx) * dR + (mx - rx) * dS) + sp * ((my - sy) * dR + (my - ry) * dS);
    const Quad ratio = num / den;
    alignas(32) double dens[4], ratios[4], atans[4];
    StoreQ(dens, den);
    StoreQ(ratios, ratio);
    for (int l = 0; l < 4; ++l) {
        if (!(dens[l] > 0)) return false;
        atans[l] = std::atan(ratios[l]);
    }
    alignas(32) double thetas[4];
    StoreQ(thetas, LoadQ(atans) / All(kDegToRad));
    for (int l = 0; l < 4; ++l)
        if (thetas[l] < 0 || thetas[l] == kCalThetaUndefined) return false;
    alignas(32) double cts[4], sts[4];
    for (int l = 0; l < 4; ++l) {
        const TrailDir d = MakeTrailDir(tr[l].cp, tr[l].sp, thetas[l]);
        cts[l] = d.ct;
        sts[l] = d.st;
    }
    const Quad ct = LoadQ(cts), st = LoadQ(sts);

    double* const t4 = scratch.t4.data();
    double* const d4 = scratch.d4.data();
    const Quad mzst = mz * st;
    for (int k = 0; k < m.nSrc; ++k)
        Foot(m.srcX[k], m.srcY[k], mx, my, mz, mzst, cp, sp, ct, st, t4 + 4 * k, d4 + 4 * k);
    for (int k = 0; k < m.nObs; ++k)
        Foot(m.obsX[k], m.obsY[k], mx, my, mz, mzst, cp, sp, ct, st, t4 + 4 * (m.nSrc + k),
             d4 + 4 * (m.nSrc + k));

    const int n = m.nItems;
    double* const q4 = scratch.q4.data();
    double* const den4 = scratch.den4.data();
    for (int k = 0; k < n; ++k) {
        const int s = 4 * m.itemSrc[k], o = 4 * (m.nSrc + m.itemObs[k]);
        const Quad ts = LoadQ(t4 + s), ds = LoadQ(d4 + s), trr = LoadQ(t4 + o), dr = LoadQ(d4 + o);
        const Quad sum = ds + dr;
        StoreQ(den4 + 4 * k, sum);
        StoreQ(q4 + 4 * k, ts + (trr - ts) * ds / sum);
    }
    const Quad q1 = m.firstItem >= 0 ? KeepWherePositiveQ(LoadQ(q4 + 4 * m.firstItem),
                                                          LoadQ(den4 + 4 * m.firstItem))
                                     : All(0.0);
    Quad T = All(0.0), L = All(0.0);
    for (int k = 0; k < n; ++k) {
        const Quad part = LoadQ(den4 + 4 * k);
        const Quad dq = LoadQ(q4 + 4 * k) - q1;
        StoreQ(q4 + 4 * k, dq);
        T = T + KeepWherePositiveQ(AbsQ(All(m.itemT[k])), part);
        L = L + KeepWherePositiveQ(AbsQ(dq), part);
    }
    T = EachPositiveOr1Q(T);
    L = EachPositiveOr1Q(L);
    alignas(32) double Ts[4];
    StoreQ(Ts, T);
    Quad Z = All(0.0);
    if (Ts[0] == Ts[1] && Ts[0] == Ts[2] && Ts[0] == Ts[3]) {
        // The same combinations take part at every point (the rule): the same quotients.
        const double* const timeOverT = scratch.TimesOverT(m.itemT.data(), n, Ts[0]);
        for (int k = 0; k < n; ++k) {
            const Quad r = All(timeOverT[k]) - LoadQ(q4 + 4 * k) / L;
            Z = Z + KeepWherePositiveQ(r * r, LoadQ(den4 + 4 * k));
        }
    } else {
        for (int k = 0; k < n; ++k) {
            const Quad r = All(m.itemT[k]) / T - LoadQ(q4 + 4 * k) / L;
            Z = Z + KeepWherePositiveQ(r * r, LoadQ(den4 + 4 * k));
        }
    }
    alignas(32) double zs[4], vels[4];
    StoreQ(zs, Z);
    StoreQ(vels, L / T);
    for (int l = 0; l < 4; ++l) {
        out[l].theta = thetas[l];
        out[l].zansa = zs[l];
        out[l].vel = vels[l];
    }
    return true;
}

bool ProcessorHasWideLanes() {
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

}  // namespace

#endif

bool WideScanLanes() {
#if defined(MELVO_WIDE_LANES)
    return ProcessorHasWideLanes();
#else
    return false;
#endif
}

void EvaluateScanGroup(const ScanModel& m, ScanScratch& scratch, const ScanTrial* trials, int count,
                       ScanPoint* out, bool* valid, bool wide) {
#if defined(MELVO_WIDE_LANES)
    if (count == kScanGroup && wide && ProcessorHasWideLanes() &&
        EvaluateFour(m, scratch, trials, out)) {
        for (int l = 0; l < kScanGroup; ++l) valid[l] = true;
        return;
    }
#else
    (void)wide;
#endif
    for (int k = 0; k < count; k += 2) {
        if (k + 1 < count) {
            EvaluateScanPoints(m, scratch, trials[k], trials[k + 1], out[k], out[k + 1], valid[k],
                               valid[k + 1]);
        } else {
            const ScanTrial& t = trials[k];
            valid[k] = EvaluateScanPoint(m, scratch, t.cp, t.sp, t.x, t.y, t.z, out[k]);
        }
    }
}

}  // namespace melvo
