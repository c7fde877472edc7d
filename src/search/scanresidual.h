#pragma once
#include <cmath>
#include <cstring>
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
    /// The same for two points at once, the two points' values side by side: the stations'
    /// feet (sources, then observers) and the items' positions and sums.
    std::vector<double> t2, d2, q2, den2;
    /// The same for four points at once (EvaluateScanGroup).
    std::vector<double> t4, d4, q4, den4;

    /// itemT[k] / T for every item k, for the echo times and the T of the last call:
    /// a scan divides the same times by the same T at every point as long as the same
    /// combinations take part, so the quotients are kept and their inputs compared bit for
    /// bit instead. T is positive (PositiveOr1).
    const double* TimesOverT(const double* itemT, int n, double T) {
        const auto bytes = static_cast<std::size_t>(n) * sizeof(double);
        if (!(T == quotientT && n == quotientN &&
              (n == 0 || std::memcmp(itemT, quotientTimes.data(), bytes) == 0))) {
            quotientTimes.assign(itemT, itemT + n);
            quotients.resize(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) quotients[static_cast<std::size_t>(k)] = itemT[k] / T;
            quotientT = T;
            quotientN = n;
        }
        return quotients.data();
    }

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
        grow(t2, 2 * (m.nSrc + m.nObs));
        grow(d2, 2 * (m.nSrc + m.nObs));
        grow(q2, 2 * m.nItems);
        grow(den2, 2 * m.nItems);
        grow(t4, 4 * (m.nSrc + m.nObs));
        grow(d4, 4 * (m.nSrc + m.nObs));
        grow(q4, 4 * m.nItems);
        grow(den4, 4 * m.nItems);
    }

  private:
    std::vector<double> quotientTimes, quotients;
    double quotientT = 0.0;  // never a T: the first call fills the quotients
    int quotientN = -1;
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

    const double* const timeOverT = scratch.TimesOverT(itemT, n, T);
    const Pair Ls = Both(L);
    double Z = 0.0;
    for (int k = 0; k < n; k += 2) {
        const bool two = k + 1 < n;
        const Pair r = Get(timeOverT, k, two) - Get(q, k, two) / Ls;
        const Pair r2 = KeepWherePositive(r * r, Get(den, k, two));
        Z += Lo(r2);
        if (two) Z += Hi(r2);
    }
    out.zansa = Z;
    out.vel = L / T;
    return true;
}

/// One trial point of a scan: the azimuth's cosine and sine (PhiCosSin) and M, km.
struct ScanTrial {
    double cp = 1.0, sp = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
};

/// EvaluateScanPoint of two points at once, each lane of the working pairs one point's
/// evaluation with the same operations in the same order: outA, outB and the two results
/// are bit for bit what two calls of EvaluateScanPoint give. When only one of the points
/// gives a residual it is evaluated alone. Scans hand their points out two by two: the
/// sums over the combinations, one term after another, then run side by side.
inline void EvaluateScanPoints(const ScanModel& m, ScanScratch& scratch, const ScanTrial& a,
                               const ScanTrial& b, ScanPoint& outA, ScanPoint& outB, bool& validA,
                               bool& validB) {
    using namespace UryuseiNew;
    using namespace lanes;
    // CalThetaSRDir of both points.
    const Pair mx = Make(a.x, b.x), my = Make(a.y, b.y), mz = Make(a.z, b.z);
    const Pair sx = Both(m.S1.x), sy = Both(m.S1.y), sz = Both(m.S1.z);
    const Pair rx = Both(m.O1.x), ry = Both(m.O1.y), rz = Both(m.O1.z);
    const Pair sdx = sx - mx, sdy = sy - my, sdz = sz - mz;
    const Pair rdx = rx - mx, rdy = ry - my, rdz = rz - mz;
    const Pair dS = Sqrt(sdx * sdx + sdy * sdy + sdz * sdz);
    const Pair dR = Sqrt(rdx * rdx + rdy * rdy + rdz * rdz);
    const Pair den = (dS + dR) * mz;
    const Pair cp = Make(a.cp, b.cp), sp = Make(a.sp, b.sp);
    const Pair num =
        cp * ((mx - sx) * dR + (mx - rx) * dS) + sp * ((my - sy) * dR + (my - ry) * dS);
    const Pair ratio = num / den;
    const bool aboveA = Lo(den) > 0, aboveB = Hi(den) > 0;
    const Pair atans =
        Make(aboveA ? std::atan(Lo(ratio)) : 0.0, aboveB ? std::atan(Hi(ratio)) : 0.0);
    const Pair thetas = atans / Both(kDegToRad);
    const double thetaA = aboveA ? Lo(thetas) : kCalThetaUndefined;
    const double thetaB = aboveB ? Hi(thetas) : kCalThetaUndefined;
    validA = !(thetaA < 0 || thetaA == kCalThetaUndefined);
    validB = !(thetaB < 0 || thetaB == kCalThetaUndefined);
    if (!validA || !validB) {
        // One or neither gives a residual: as EvaluateScanPoint, theta alone for a point
        // without residual.
        if (validA)
            EvaluateScanPoint(m, scratch, a.cp, a.sp, a.x, a.y, a.z, outA);
        else
            outA.theta = thetaA;
        if (validB)
            EvaluateScanPoint(m, scratch, b.cp, b.sp, b.x, b.y, b.z, outB);
        else
            outB.theta = thetaB;
        return;
    }
    outA.theta = thetaA;
    outB.theta = thetaB;
    const TrailDir dA = MakeTrailDir(a.cp, a.sp, thetaA), dB = MakeTrailDir(b.cp, b.sp, thetaB);
    const Pair ct = Make(dA.ct, dB.ct), st = Make(dA.st, dB.st);

    // PerpFootDir's t and dist of every station for both points.
    double* const t2 = scratch.t2.data();
    double* const d2 = scratch.d2.data();
    const Pair mzst = mz * st, pz = Both(0.0);
    const auto foot = [&](double px1, double py1, int slot) {
        const Pair px = Both(px1), py = Both(py1);
        const Pair tk = (px - mx) * ct * cp + (py - my) * ct * sp + mzst;
        const Pair hx = mx + tk * ct * cp;
        const Pair hy = my + tk * ct * sp;
        const Pair hz = mz - tk * st;
        const Pair dx = px - hx, dy = py - hy, dz = pz - hz;
        Store(t2 + 2 * slot, tk);
        Store(d2 + 2 * slot, Sqrt(dx * dx + dy * dy + dz * dz));
    };
    for (int k = 0; k < m.nSrc; ++k) foot(m.srcX[k], m.srcY[k], k);
    for (int k = 0; k < m.nObs; ++k) foot(m.obsX[k], m.obsY[k], m.nSrc + k);

    // Specular positions, then the scales and the residual, each sum term after term.
    const int n = m.nItems;
    double* const q2 = scratch.q2.data();
    double* const den2 = scratch.den2.data();
    for (int k = 0; k < n; ++k) {
        const int s = 2 * m.itemSrc[k], o = 2 * (m.nSrc + m.itemObs[k]);
        const Pair ts = Load(t2 + s), ds = Load(d2 + s), tr = Load(t2 + o), dr = Load(d2 + o);
        const Pair sum = ds + dr;
        Store(den2 + 2 * k, sum);
        Store(q2 + 2 * k, ts + (tr - ts) * ds / sum);
    }
    const Pair q1 = m.firstItem >= 0 ? KeepWherePositive(Load(q2 + 2 * m.firstItem),
                                                         Load(den2 + 2 * m.firstItem))
                                     : Both(0.0);
    Pair T = Both(0.0), L = Both(0.0);
    for (int k = 0; k < n; ++k) {
        const Pair part = Load(den2 + 2 * k);
        const Pair dq = Load(q2 + 2 * k) - q1;
        Store(q2 + 2 * k, dq);
        T = T + KeepWherePositive(Abs(Both(m.itemT[k])), part);
        L = L + KeepWherePositive(Abs(dq), part);
    }
    T = EachPositiveOr1(T);
    L = EachPositiveOr1(L);
    Pair Z = Both(0.0);
    if (Lo(T) == Hi(T)) {
        // The same combinations take part at both points (the rule): the same quotients.
        const double* const timeOverT = scratch.TimesOverT(m.itemT.data(), n, Lo(T));
        for (int k = 0; k < n; ++k) {
            const Pair r = Both(timeOverT[k]) - Load(q2 + 2 * k) / L;
            Z = Z + KeepWherePositive(r * r, Load(den2 + 2 * k));
        }
    } else {
        for (int k = 0; k < n; ++k) {
            const Pair r = Both(m.itemT[k]) / T - Load(q2 + 2 * k) / L;
            Z = Z + KeepWherePositive(r * r, Load(den2 + 2 * k));
        }
    }
    const Pair vel = L / T;
    outA.zansa = Lo(Z);
    outB.zansa = Hi(Z);
    outA.vel = Lo(vel);
    outB.vel = Hi(vel);
}

/// Points a scan hands to EvaluateScanGroup at once.
inline constexpr int kScanGroup = 4;

/// True when the processor has the four-lane registers (AVX) EvaluateScanGroup uses; looked
/// at once, at run time.
bool WideScanLanes();

/// count (1 .. kScanGroup) trial points: out[k] and valid[k] bit for bit what
/// EvaluateScanPoint gives for trials[k]. A whole group is worked on four lanes at once where
/// the processor has them (and wide is true), each lane with the two-lane path's operations
/// in its order; otherwise, or when a point of the group gives no residual, two by two
/// (EvaluateScanPoints) and the last of an odd count alone.
void EvaluateScanGroup(const ScanModel& m, ScanScratch& scratch, const ScanTrial* trials, int count,
                       ScanPoint* out, bool* valid, bool wide = true);

/// The same with this thread's own working tables, fitted to m on each call.
inline bool EvaluateScanPoint(const ScanModel& m, double cp, double sp, double x, double y,
                              double z, ScanPoint& out) {
    thread_local ScanScratch scratch;
    scratch.Fit(m);
    return EvaluateScanPoint(m, scratch, cp, sp, x, y, z, out);
}

}  // namespace melvo
