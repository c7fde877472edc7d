#pragma once
// A forward simulator for the model tests that does not use the program's specular formula:
// each pair's specular point is found by minimising the path length source -> trail point
// -> observer numerically along the trail.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/stations.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "support/goldensection.h"

namespace trailsim {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline double Dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

/// A straight trail: point M, azimuth phi, dip theta (degrees).
struct Trail {
    Vec3 M;
    double phiDeg = 0, thetaDeg = 0;
    Vec3 At(double s) const {
        const double p = phiDeg * std::numbers::pi / 180, t = thetaDeg * std::numbers::pi / 180;
        return {M.x + s * std::cos(t) * std::cos(p), M.y + s * std::cos(t) * std::sin(p),
                M.z - s * std::sin(t)};
    }
};

/// Along-trail position (km from M) where source -> trail -> observer is shortest, by golden
/// section search on the convex path length.
inline double SpecularS(const Trail& tr, const Vec3& S, const Vec3& R) {
    return melvo::test::GoldenSectionMin(
        [&](double s) { return Dist(S, tr.At(s)) + Dist(tr.At(s), R); }, -3000.0, 3000.0, 1e-11);
}

struct Station {
    std::string name;
    double x, y;
};

/// Stations in use, as the station reader leaves them.
inline Ulonlat::Stations MakeStations(const std::vector<Station>& src,
                                      const std::vector<Station>& obs) {
    Ulonlat::Stations st;
    st.sourceList.EnsureHigh(static_cast<int>(src.size()));
    st.observerList.EnsureHigh(static_cast<int>(obs.size()));
    for (std::size_t k = 0; k < src.size(); ++k) {
        auto& p = st.sourceList[static_cast<int>(k) + 1];
        p.name = src[k].name;
        p.x = src[k].x;
        p.y = src[k].y;
        p.inUse = true;
    }
    for (std::size_t k = 0; k < obs.size(); ++k) {
        auto& p = st.observerList[static_cast<int>(k) + 1];
        p.name = obs[k].name;
        p.x = obs[k].x;
        p.y = obs[k].y;
        p.inUse = true;
    }
    st.nSource = static_cast<int>(src.size());
    st.nObserver = static_cast<int>(obs.size());
    return st;
}

/// One pair (1-based station numbers).
struct Pair {
    int src, obs;
};

/// Combinations for the pairs with echo times from the trail at speed V (km/s), sorted by
/// time as the combination reader sorts them (no ranges), times relative to the first.
/// num is the pair's position in the given list.
inline UryuseiNew::SRcombTables MakeCombs(const Ulonlat::Stations& st,
                                          const std::vector<Pair>& pairs, const Trail& tr,
                                          double V) {
    struct Rec {
        UryuseiNew::TSRcomb c;
    };
    std::vector<UryuseiNew::TSRcomb> recs;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto& s = st.sourceList[pairs[k].src];
        const auto& o = st.observerList[pairs[k].obs];
        UryuseiNew::TSRcomb c;
        c.num = static_cast<int>(k) + 1;
        c.src = pairs[k].src;
        c.obs = pairs[k].obs;
        c.srcX = s.x;
        c.srcY = s.y;
        c.obsX = o.x;
        c.obsY = o.y;
        c.techo = SpecularS(tr, {s.x, s.y, 0}, {o.x, o.y, 0}) / V;
        c.range = -800.0;
        c.loaded = true;
        c.ID = "  " + s.name + "-" + o.name;
        recs.push_back(c);
    }
    std::stable_sort(recs.begin(), recs.end(),
                     [](const auto& a, const auto& b) { return a.techo < b.techo; });
    UryuseiNew::SRcombTables t;
    t.srCombOrg.EnsureHigh(static_cast<int>(recs.size()));
    t.srComb.EnsureHigh(static_cast<int>(recs.size()));
    const double t0 = recs.empty() ? 0.0 : recs.front().techo;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        t.srCombOrg[recs[k].num] = recs[k];
        recs[k].techo -= t0;
        t.srComb[static_cast<int>(k) + 1] = recs[k];
    }
    t.nSRcomb = static_cast<int>(recs.size());
    return t;
}

inline UryuseiNew::CombSelection AllChecked(int n) {
    UryuseiNew::CombSelection sel;
    sel.Resize(n);
    for (int k = 1; k <= n; ++k) sel.checked[k] = true;
    return sel;
}

/// A network of the sample's size: three sources, eight observers and fourteen echoing
/// pairs around the trail.
inline Ulonlat::Stations SampleSizedStations() {
    return MakeStations({{"S1", 0, 0}, {"S2", 170, 10}, {"S3", 80, -120}}, {{"O1", 150, -20},
                                                                            {"O2", 140, -45},
                                                                            {"O3", 180, -30},
                                                                            {"O4", 200, 40},
                                                                            {"O5", 160, 60},
                                                                            {"O6", 85, 50},
                                                                            {"O7", 40, -15},
                                                                            {"O8", 5, 40}});
}
inline const std::vector<Pair>& SampleSizedPairs() {
    static const std::vector<Pair> pairs = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 8},
                                            {2, 1}, {2, 6}, {2, 7}, {3, 1}, {3, 2}, {3, 6}, {3, 8}};
    return pairs;
}

}  // namespace trailsim
