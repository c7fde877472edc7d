#pragma once
#include <cmath>
#include <vector>

#include "data/stations.h"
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
    int firstItem = -1;                 ///< slot of list item 1 among the items, -1 when absent
    int nLeftOut = 0;                   ///< checked combinations left out (stations not in use)
};

/// Working tables of point evaluations on one thread, sized to a model once (Fit) so that
/// the evaluations themselves allocate nothing.
struct ScanScratch {
    std::vector<double> tS, dS, tO, dO, q;
    std::vector<unsigned char> ok;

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
        grow(ok, m.nItems);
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

/// Residual of the trail through M = (x, y, z) km with azimuth phi (given by cp, sp from
/// PhiCosSin) and the elevation CalThetaSR gives for the reference pair. False when the
/// point gives no residual: theta below 0, or undefined (888, M on or below the ground).
/// The same specular positions, scales and residual as "cal Techo"; a combination whose
/// two stations lie on the trail line is left out at that point. Inline and free of
/// allocation (scratch must have been fitted to m): scans and fits call it millions of
/// times.
inline bool EvaluateScanPoint(const ScanModel& m, ScanScratch& scratch, double cp, double sp,
                              double x, double y, double z, ScanPoint& out) {
    using namespace UryuseiNew;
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
    unsigned char* const ok = scratch.ok.data();
    TVector H;
    double chk = 0;
    for (int k = 0; k < m.nSrc; ++k)
        PerpFootDir(TVector{m.srcX[k], m.srcY[k], 0.0, 0.0}, M, d, H, tS[k], dS[k], chk);
    for (int k = 0; k < m.nObs; ++k)
        PerpFootDir(TVector{m.obsX[k], m.obsY[k], 0.0, 0.0}, M, d, H, tO[k], dO[k], chk);

    double q1 = 0.0, T = 0.0, L = 0.0;
    for (int k = 0; k < m.nItems; ++k) {
        const int s = m.itemSrc[k], o = m.itemObs[k];
        ok[k] = SpecularPosition(tS[s], dS[s], tO[o], dO[o], q[k]);
        if (!ok[k]) continue;
        if (k == m.firstItem) q1 = q[k];
        T += std::fabs(m.itemT[k]);
        L += std::fabs(q[k] - q1);
    }
    T = PositiveOr1(T);
    L = PositiveOr1(L);
    double Z = 0.0;
    for (int k = 0; k < m.nItems; ++k) {
        if (!ok[k]) continue;
        const double r = m.itemT[k] / T - (q[k] - q1) / L;
        Z += r * r;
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
