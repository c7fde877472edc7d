#include "search/earthfit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/angles.h"
#include "model/lanepair.h"
#include "search/avxquad.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
    std::vector<double> tS, lS, tO, lO, q;       ///< NL lanes each: k -> [NL k] .. [NL k + NL - 1]
};

/// What the kernel takes of the mirror point beyond its frame.
struct PointTerms {
    double bE, bN, bU;   ///< the reference pair's bisector in the point's horizon
    double prior, area;  ///< the height prior's and the area wall's residuals
};

// Two lanes, on every machine.
#define V Pair
#define NL 2
#define VB lanes::Both
#define VL lanes::Load
#define VS lanes::Store
#define VSQRT lanes::Sqrt
#define VMIN lanes::Min
#define VMAX lanes::Max
#define VWP lanes::WherePositive
#define KERNEL_ATTR
#define KERNEL_SUFFIX Pairs
#include "search/earthfit_grid_kernel.inc"

#if defined(__x86_64__) && defined(__GNUC__)
#define MELVO_GRID_QUADS 1
// Four lanes in one AVX register where the processor has it (looked at once, at run time):
// only AVX is asked for, so nothing fuses a multiply and an add.
using avx::All;
using avx::LoadQ;
using avx::Quad;
using avx::SqrtQ;
using avx::StoreQ;

/// std::min(a, b) of each lane: b where b < a, else a.
MELVO_AVX inline Quad QMin(Quad a, Quad b) {
    return {_mm256_min_pd(b.v, a.v)};
}
/// std::max(a, b) of each lane: b where a < b, else a.
MELVO_AVX inline Quad QMax(Quad a, Quad b) {
    return {_mm256_max_pd(b.v, a.v)};
}
MELVO_AVX inline Quad QWherePositive(Quad s, Quad a, Quad b) {
    const __m256d positive = _mm256_cmp_pd(s.v, _mm256_setzero_pd(), _CMP_GT_OQ);
    return {_mm256_or_pd(_mm256_and_pd(positive, a.v), _mm256_andnot_pd(positive, b.v))};
}

#define V Quad
#define NL 4
#define VB All
#define VL LoadQ
#define VS StoreQ
#define VSQRT SqrtQ
#define VMIN QMin
#define VMAX QMax
#define VWP QWherePositive
#define KERNEL_ATTR MELVO_AVX
#define KERNEL_SUFFIX Quads
#include "search/earthfit_grid_kernel.inc"

bool ProcessorHasQuads() {
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

// Eight lanes in one AVX-512 register where the processor has it. AVX-512 has fused
// multiply-adds, which this file is compiled never to form (-ffp-contract=off), so that each
// lane still rounds every product and every sum as Evaluate does.
#define MELVO_AVX512 __attribute__((target("avx512f")))

struct Oct {
    __m512d v;
};
MELVO_AVX512 inline Oct OB(double a) {
    return {_mm512_set1_pd(a)};
}
MELVO_AVX512 inline Oct OL(const double* p) {
    return {_mm512_loadu_pd(p)};
}
MELVO_AVX512 inline void OS(double* p, Oct a) {
    _mm512_storeu_pd(p, a.v);
}
MELVO_AVX512 inline Oct operator+(Oct a, Oct b) {
    return {_mm512_add_pd(a.v, b.v)};
}
MELVO_AVX512 inline Oct operator-(Oct a, Oct b) {
    return {_mm512_sub_pd(a.v, b.v)};
}
MELVO_AVX512 inline Oct operator*(Oct a, Oct b) {
    return {_mm512_mul_pd(a.v, b.v)};
}
MELVO_AVX512 inline Oct operator/(Oct a, Oct b) {
    return {_mm512_div_pd(a.v, b.v)};
}
// The masked forms with every lane set: the plain ones start from an undefined register,
// which GCC 12 warns of as uninitialised.
MELVO_AVX512 inline Oct OSqrt(Oct a) {
    return {_mm512_mask_sqrt_pd(a.v, 0xFF, a.v)};
}
/// std::min(a, b) of each lane: b where b < a, else a.
MELVO_AVX512 inline Oct OMin(Oct a, Oct b) {
    return {_mm512_mask_min_pd(a.v, 0xFF, b.v, a.v)};
}
/// std::max(a, b) of each lane: b where a < b, else a.
MELVO_AVX512 inline Oct OMax(Oct a, Oct b) {
    return {_mm512_mask_max_pd(a.v, 0xFF, b.v, a.v)};
}
MELVO_AVX512 inline Oct OWherePositive(Oct s, Oct a, Oct b) {
    const __mmask8 positive = _mm512_cmp_pd_mask(s.v, _mm512_setzero_pd(), _CMP_GT_OQ);
    return {_mm512_mask_blend_pd(positive, b.v, a.v)};
}

#define V Oct
#define NL 8
#define VB OB
#define VL OL
#define VS OS
#define VSQRT OSqrt
#define VMIN OMin
#define VMAX OMax
#define VWP OWherePositive
#define KERNEL_ATTR MELVO_AVX512
#define KERNEL_SUFFIX Octs
#include "search/earthfit_grid_kernel.inc"

bool ProcessorHasOcts() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}
#endif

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

void EvaluateAzimuths(const Problem& p, const Frame& f, const GridAzimuths& az, double* out,
                      int maxLanes) {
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
    // Room for eight lanes.
    for (auto* v : {&w.tS, &w.lS}) v->resize(8 * nSrc);
    for (auto* v : {&w.tO, &w.lO}) v->resize(8 * nObs);
    w.q.resize(8 * n);

    const double prior = p.freeHeight ? (f.h - p.priorHeightKm) * p.priorW : 0.0;
    const double area = std::max(0.0, Norm(Sub(f.M, p.centre)) - p.areaKm) / kAreaWallKm;
    const PointTerms u{bE, bN, bU, prior, area};
#if defined(MELVO_GRID_QUADS)
    if (maxLanes >= 8 && ProcessorHasOcts() && nAz > 4) {
        // Whole eights, and a rest of at most four on four lanes rather than half an eight
        // spent on copies (36 azimuths: 4 eights and a four).
        const int rest = nAz % 8;
        const int eights = rest > 0 && rest <= 4 ? nAz - rest : nAz;
        KernelOcts(p, f, az, u, w, 0, eights, out);
        if (eights < nAz) KernelQuads(p, f, az, u, w, eights, nAz, out);
        return;
    }
    if (maxLanes >= 4 && ProcessorHasQuads()) {
        KernelQuads(p, f, az, u, w, 0, nAz, out);
        return;
    }
#else
    (void)maxLanes;
#endif
    KernelPairs(p, f, az, u, w, 0, nAz, out);
}

}  // namespace melvo::earthfit::detail
