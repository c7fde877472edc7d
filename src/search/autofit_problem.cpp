#include "search/autofit_problem.h"

#include <cmath>

#include "model/uryuseinew.h"

namespace melvo::autofit {

namespace {

bool StationUsable(const Ulonlat::Stations& st, bool source, int k) {
    const int n = source ? st.nSource : st.nObserver;
    if (k < 1 || k > n || k > Ulonlat::kMaxStations) return false;
    return source ? st.sourceList[k].inUse : st.observerList[k].inUse;
}

}  // namespace

ProblemBuild BuildFitProblem(const Ulonlat::Stations& stations,
                             const UryuseiNew::SRcombTables& combs,
                             const std::vector<bool>& checked) {
    ProblemBuild out;
    FitProblem& p = out.problem;
    if (combs.nSRcomb < 1) return out;
    const UryuseiNew::TSRcomb& ref = combs.srComb[1];
    p.refSrcX = ref.srcX;
    p.refSrcY = ref.srcY;
    p.refObsX = ref.obsX;
    p.refObsY = ref.obsY;
    const int n = std::min<int>(combs.nSRcomb, static_cast<int>(checked.size()));
    for (int k = 1; k <= n; ++k) {
        if (!checked[static_cast<std::size_t>(k - 1)]) continue;
        const UryuseiNew::TSRcomb& c = combs.srComb[k];
        if (!StationUsable(stations, true, c.src) || !StationUsable(stations, false, c.obs)) {
            out.leftOut.push_back(k);
            continue;
        }
        if (k == 1) p.firstChecked = true;
        FitEcho& e = p.echoes[static_cast<std::size_t>(p.nEcho++)];
        e.src = c.src;
        e.obs = c.obs;
        e.techo = c.techo;
        FitStation& s = p.sources[static_cast<std::size_t>(c.src)];
        s.x = stations.sourceList[c.src].x;
        s.y = stations.sourceList[c.src].y;
        s.inUse = true;
        FitStation& o = p.observers[static_cast<std::size_t>(c.obs)];
        o.x = stations.observerList[c.obs].x;
        o.y = stations.observerList[c.obs].y;
        o.inUse = true;
    }
    return out;
}

// Mirrors the XY scan's point evaluation term by term. Feet are computed only for stations
// that an echo of the problem names; the others would not enter any sum.
PointResult EvaluateTrail(const FitProblem& p, double xKm, double yKm, double zKm,
                          double phiDeg) {
    using UryuseiNew::TVector;
    PointResult r;
    const TVector M{xKm, yKm, zKm, 0.0};
    const TVector S1{p.refSrcX, p.refSrcY, 0.0, 0.0};
    const TVector O1{p.refObsX, p.refObsY, 0.0, 0.0};
    const double theta = UryuseiNew::CalThetaSR(S1, M, O1, phiDeg);
    r.theta = theta;
    if (theta < 0 || theta == UryuseiNew::kCalThetaUndefined) return r;

    std::array<double, Ulonlat::kMaxStations + 1> sS{}, dS{}, sO{}, dO{};
    TVector H;
    double chk = 0.0;
    for (int k = 1; k <= Ulonlat::kMaxStations; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (p.sources[i].inUse) {
            const TVector P{p.sources[i].x, p.sources[i].y, 0.0, 0.0};
            UryuseiNew::PerpFoot(P, M, H, phiDeg, theta, sS[i], dS[i], chk);
        }
        if (p.observers[i].inUse) {
            const TVector P{p.observers[i].x, p.observers[i].y, 0.0, 0.0};
            UryuseiNew::PerpFoot(P, M, H, phiDeg, theta, sO[i], dO[i], chk);
        }
    }

    std::array<double, UryuseiNew::kMaxSRcomb> q{};
    double T = 0.0, L = 0.0, q1 = 0.0;
    for (int k = 0; k < p.nEcho; ++k) {
        const FitEcho& e = p.echoes[static_cast<std::size_t>(k)];
        const auto s = static_cast<std::size_t>(e.src), o = static_cast<std::size_t>(e.obs);
        const double qk = sS[s] + (sO[o] - sS[s]) * dS[s] / (dS[s] + dO[o]);
        q[static_cast<std::size_t>(k)] = qk;
        if (k == 0 && p.firstChecked) q1 = qk;
        T += std::fabs(e.techo);
        L += std::fabs(qk - q1);
    }
    if (!(T > 0)) T = 1.0;
    if (!(L > 0)) L = 1.0;
    double Z = 0.0;
    for (int k = 0; k < p.nEcho; ++k) {
        const double d = p.echoes[static_cast<std::size_t>(k)].techo / T -
                         (q[static_cast<std::size_t>(k)] - q1) / L;
        Z += d * d;
    }
    r.valid = std::isfinite(Z);
    r.zansa = Z;
    r.vel = L / T;
    return r;
}

}  // namespace melvo::autofit
