#pragma once
#include <cmath>
#include <vector>

#include "data/stations.h"
#include "model/lanepair.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "model/uryuseinew.h"

namespace melvo {

/// What the XY scan's residual needs of the combinations and stations, gathered once per
/// scan into flat tables: the reference pair srComb[1], the stations in use that the checked
/// combinations name, and the checked combinations in list order. The tables are as long as
/// the network; a point evaluation only reads them.
///
/// A checked combination whose source or observer is not a station in use (index 0 and
/// indices beyond the counts included) is left out, as "cal Techo" leaves it out.
struct ScanModel {
    UryuseiNew::TVector S1, O1;                  ///< reference pair, on the ground
    int nSrc = 0, nObs = 0;                      ///< stations whose feet are needed
    std::vector<double> srcX, srcY, obsX, obsY;  ///< km, nSrc and nObs entries
    int nItems = 0;                     ///< checked combinations taking part, in list order
    std::vector<int> itemSrc, itemObs;  ///< slots in the station tables above
    std::vector<double> itemT;          ///< echo time, s
    int firstItem = -1;  ///< slot of list item 1 among the items: 0 (it comes first), or -1
    int nLeftOut = 0;    ///< checked combinations left out (stations not in use)
};

/// Working tables of point evaluations on one thread, sized to a model once (Fit) so that
/// the evaluations themselves allocate nothing.
struct ScanScratch {
    std::vector<double> tS, dS, tO, dO;  ///< feet of the sources and observers
    std::vector<double> q, den;          ///< per item: specular position, dS + dR

    /// Makes room for the model's stations and combinations (only ever grows).
    void Fit(const ScanModel& m) {
        const auto grow = [](auto& v, int n) {
            if (v.size() < static_cast<std::size_t>(n)) v.resize(static_cast<std::size_t>(n));
        };
        grow(tS, m.nSrc);
        grow(dS, m.nSrc);
        grow(tO, m.nObs);
        grow(dO, m.nObs);
        grow(q, m.nItems);
        grow(den, m.nItems);
    }
};

/// Gathers the scan model from the sorted combinations, the station lists and the check
/// marks (item k = srComb[k], k = 1..sel.n).
ScanModel PrepareScanModel(const UryuseiNew::SRcombTables& combs, const Ulonlat::Stations& stations,
                           const UryuseiNew::CombSelection& sel);

/// The result of one grid point.
struct ScanPoint {
    double theta = 0.0;  ///< elevation making M specular for the reference pair, degrees
    double zansa = 0.0;  ///< residual, dimensionless
    double vel = 1.0;    ///< implied speed L / T, km/s
};

namespace scanresidual_detail {

/// Along-trail positions t and distances dist of n ground stations (xs, ys) from the trail
/// through M with direction d, two stations at a time: each lane is PerpFootDir's t and
/// dist of its station, operation for operation.
inline void FeetOnTrail(const double* xs, const double* ys, int n, const UryuseiNew::TVector& M,
                        const UryuseiNew::TrailDir& d, double* t, double* dist) {
    using namespace lanes;
    const Pair mx = Both(M.x), my = Both(M.y), mz = Both(M.z);
    const Pair ct = Both(d.ct), cp = Both(d.cp), sp = Both(d.sp), st = Both(d.st);
    const Pair mzst = mz * st, pz = Both(0.0);
    for (int k = 0; k < n; k += 2) {
        const bool two = k + 1 < n;
        const Pair px = Get(xs, k, two), py = Get(ys, k, two);
        const Pair tk = (px - mx) * ct * cp + (py - my) * ct * sp + mzst;
        const Pair hx = mx + tk * ct * cp;
        const Pair hy = my + tk * ct * sp;
        const Pair hz = mz - tk * st;
        const Pair dx = px - hx, dy = py - hy, dz = pz - hz;
        Put(t, k, two, tk);
        Put(dist, k, two, Sqrt(dx * dx + dy * dy + dz * dz));
    }
}

}  // namespace scanresidual_detail

/// Residual of the trail through M = (x, y, z) km with azimuth phi (given by cp, sp from
/// PhiCosSin) and the elevation CalThetaSR gives for the reference pair. False when the
/// point gives no residual: theta below 0, or undefined (888, M on or below the ground).
/// The same specular positions, scales and residual as "cal Techo"; a combination whose
/// two stations lie on the trail line is left out at that point. Inline and free of
/// allocation (scratch must have been fitted to m): scans and fits call it millions of
/// times.
///
/// The stations and combinations are worked on two at a time (lanes::Pair), each lane with
/// the scalar formula's operations in its order, and the sums T, L and Z are added up one
/// term at a time in list order: the bits are those of the formula taken one item after
/// another. A combination left out adds +0.0 to the sums, which leaves them as they are
/// (they start at +0.0 and every term is +0.0 or more, or NaN).
inline bool EvaluateScanPoint(const ScanModel& m, ScanScratch& scratch, double cp, double sp,
                              double x, double y, double z, ScanPoint& out) {
    using namespace UryuseiNew;
    using namespace lanes;
    const TVector M{x, y, z, 0.0};
    const double theta = CalThetaSRDir(m.S1, M, m.O1, cp, sp);
    out.theta = theta;
    if (theta < 0 || theta == kCalThetaUndefined) return false;
    const TrailDir d = MakeTrailDir(cp, sp, theta);

    double* const tS = scratch.tS.data();
    double* const dS = scratch.dS.data();
    double* const tO = scratch.tO.data();
    double* const dO = scratch.dO.data();
    double* const q = scratch.q.data();
    double* const den = scratch.den.data();
    scanresidual_detail::FeetOnTrail(m.srcX.data(), m.srcY.data(), m.nSrc, M, d, tS, dS);
    scanresidual_detail::FeetOnTrail(m.obsX.data(), m.obsY.data(), m.nObs, M, d, tO, dO);

    // Specular positions (SpecularPosition); den > 0 marks the combinations taking part.
    const int n = m.nItems;
    const int* const itemSrc = m.itemSrc.data();
    const int* const itemObs = m.itemObs.data();
    const double* const itemT = m.itemT.data();
    for (int k = 0; k < n; k += 2) {
        const bool two = k + 1 < n;
        const int s0 = itemSrc[k], s1 = two ? itemSrc[k + 1] : s0;
        const int o0 = itemObs[k], o1 = two ? itemObs[k + 1] : o0;
        const Pair ts = Make(tS[s0], tS[s1]), ds = Make(dS[s0], dS[s1]);
        const Pair tr = Make(tO[o0], tO[o1]), dr = Make(dO[o0], dO[o1]);
        const Pair sum = ds + dr;
        Put(den, k, two, sum);
        Put(q, k, two, ts + (tr - ts) * ds / sum);
    }

    // Scales: T = sum of |T_k|, L = sum of |q_k - q1| over the combinations taking part.
    const double q1 = m.firstItem >= 0 && den[m.firstItem] > 0 ? q[m.firstItem] : 0.0;
    const Pair q1s = Both(q1);
    double T = 0.0, L = 0.0;
    for (int k = 0; k < n; k += 2) {
        const bool two = k + 1 < n;
        const Pair part = Get(den, k, two);
        const Pair dq = Get(q, k, two) - q1s;
        Put(q, k, two, dq);  // q_k - q1 from here on
        const Pair aT = KeepWherePositive(Abs(Get(itemT, k, two)), part);
        const Pair aL = KeepWherePositive(Abs(dq), part);
        T += Lo(aT);
        L += Lo(aL);
        if (two) {
            T += Hi(aT);
            L += Hi(aL);
        }
    }
    T = PositiveOr1(T);
    L = PositiveOr1(L);

    const Pair Ts = Both(T), Ls = Both(L);
    double Z = 0.0;
    for (int k = 0; k < n; k += 2) {
        const bool two = k + 1 < n;
        const Pair r = Get(itemT, k, two) / Ts - Get(q, k, two) / Ls;
        const Pair r2 = KeepWherePositive(r * r, Get(den, k, two));
        Z += Lo(r2);
        if (two) Z += Hi(r2);
    }
    out.zansa = Z;
    out.vel = L / T;
    return true;
}

/// The same with this thread's own working tables, fitted to m on each call.
inline bool EvaluateScanPoint(const ScanModel& m, double cp, double sp, double x, double y,
                              double z, ScanPoint& out) {
    thread_local ScanScratch scratch;
    scratch.Fit(m);
    return EvaluateScanPoint(m, scratch, cp, sp, x, y, z, out);
}

}  // namespace melvo
