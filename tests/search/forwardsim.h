#pragma once
// A forward simulator of forward-scatter echoes for the fitting tests. It finds each pair's
// specular point by minimising the path length source -> trail -> observer numerically along
// the trail (golden-section search), independently of the program's closed-form formula.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "data/stations.h"
#include "data/ulonlat.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "search/autofit_random.h"
#include "support/goldensection.h"

namespace melvo::test {

struct Place {
    const char* name;
    double lon;  ///< degrees east
    double lat;  ///< degrees north
};

// Real places of central Japan (city halls, to about 0.01 degree).
inline constexpr Place kFukui{"FUKUI", 136.2196, 36.0641};
inline constexpr Place kTokyo{"TOKYO", 139.6917, 35.6895};
inline constexpr Place kNagoya{"NAGOYA", 136.9066, 35.1815};
inline constexpr Place kKofu{"KOFU", 138.5684, 35.6621};
inline constexpr Place kNagano{"NAGANO", 138.1810, 36.6513};
inline constexpr Place kKanazawa{"KANAZAWA", 136.6256, 36.5613};
inline constexpr Place kToyama{"TOYAMA", 137.2113, 36.6953};
inline constexpr Place kGifu{"GIFU", 136.7223, 35.4232};
inline constexpr Place kShizuoka{"SHIZUOKA", 138.3831, 34.9756};
inline constexpr Place kHamamatsu{"HAMAMATSU", 137.7261, 34.7108};
inline constexpr Place kMatsumoto{"MATSUMOTO", 137.9720, 36.2380};
inline constexpr Place kMaebashi{"MAEBASHI", 139.0608, 36.3895};
inline constexpr Place kUtsunomiya{"UTSUNOMIYA", 139.8836, 36.5551};
inline constexpr Place kMito{"MITO", 140.4468, 36.3418};
inline constexpr Place kChiba{"CHIBA", 140.1233, 35.6074};
inline constexpr Place kYokohama{"YOKOHAMA", 139.6380, 35.4437};
inline constexpr Place kTsu{"TSU", 136.5086, 34.7303};
inline constexpr Place kNiigata{"NIIGATA", 139.0364, 37.9162};
inline constexpr Place kKyoto{"KYOTO", 135.7681, 35.0116};
inline constexpr Place kNumazu{"NUMAZU", 138.8636, 35.0956};
inline constexpr Place kOtsu{"OTSU", 135.8686, 35.0045};
inline constexpr Place kHikone{"HIKONE", 136.2597, 35.2745};
inline constexpr Place kToyohashi{"TOYOHASHI", 137.3915, 34.7692};
inline constexpr Place kOkazaki{"OKAZAKI", 137.1740, 34.9551};
inline constexpr Place kOgaki{"OGAKI", 136.6127, 35.3594};
inline constexpr Place kTakayama{"TAKAYAMA", 137.2520, 36.1461};
inline constexpr Place kIida{"IIDA", 137.8214, 35.5149};
inline constexpr Place kYokkaichi{"YOKKAICHI", 136.6242, 34.9650};
inline constexpr Place kKumagaya{"KUMAGAYA", 139.3886, 36.1471};
inline constexpr Place kTakasaki{"TAKASAKI", 139.0036, 36.3219};
inline constexpr Place kHachioji{"HACHIOJI", 139.3160, 35.6664};
inline constexpr Place kOdawara{"ODAWARA", 139.1597, 35.2645};
inline constexpr Place kFuji{"FUJI", 138.6763, 35.1614};
inline constexpr Place kSuwa{"SUWA", 138.1140, 36.0391};
inline constexpr Place kUeda{"UEDA", 138.2491, 36.4019};

/// One synthetic meteor: stations, and the trail given by its reference mirror point
/// (approximately: x, y from the first source and the height of the earliest echo's
/// specular point), direction and speed.
struct SimEvent {
    std::string name;
    std::vector<Place> sources;
    std::vector<Place> observers;
    double mx, my;    ///< km east, north of the first source (before the height is met)
    double heightKm;  ///< height of the reference echo's specular point
    double phiDeg;    ///< direction of travel, counter-clockwise from east
    double dipDeg;    ///< below the horizontal
    double velKms;
    double noiseSec = 0.0;
    std::uint64_t noiseSeed = 1;
};

/// What the simulator produced: the program's tables and the true trail through the
/// reference echo's specular point.
struct SimData {
    Ulonlat::Stations stations;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;  ///< every combination checked
    double x = 0, y = 0, z = 0;     ///< true mirror point (reference echo's specular point), km
    double phi = 0, theta = 0, vel = 0;
};

/// Position along the line P + s e (km) where |S - X| + |R - X| is smallest; the sum is
/// convex in s, so a golden-section search over a wide bracket finds it.
inline double SpecularAlongTrail(const double S[3], const double R[3], const double P[3],
                                 const double e[3]) {
    auto path = [&](double s) {
        double a = 0, b = 0;
        for (int d = 0; d < 3; ++d) {
            const double x = P[d] + s * e[d];
            a += (x - S[d]) * (x - S[d]);
            b += (x - R[d]) * (x - R[d]);
        }
        return std::sqrt(a) + std::sqrt(b);
    };
    return GoldenSectionMin(path, -5000.0, 5000.0, 1e-10);
}

inline SimData Simulate(const SimEvent& ev) {
    SimData out;
    Ulonlat::Tgeopos origin;
    origin.lon = ev.sources.front().lon;
    origin.lat = ev.sources.front().lat;
    auto fill = [&](const std::vector<Place>& places, Ulonlat::StationTable& list) {
        int k = 0;
        for (const Place& p : places) {
            Ulonlat::Tgeopos g;
            g.name = p.name;
            g.lon = p.lon;
            g.lat = p.lat;
            g.inUse = true;
            Ulonlat::LonLat2xy(g, origin);
            list.EnsureHigh(++k);
            list[k] = g;
        }
        return k;
    };
    out.stations.nSource = fill(ev.sources, out.stations.sourceList);
    out.stations.nObserver = fill(ev.observers, out.stations.observerList);

    const double rad = std::numbers::pi / 180.0;
    const double e[3] = {std::cos(ev.dipDeg * rad) * std::cos(ev.phiDeg * rad),
                         std::cos(ev.dipDeg * rad) * std::sin(ev.phiDeg * rad),
                         -std::sin(ev.dipDeg * rad)};
    struct Echo {
        int src, obs;
        double s, t;
    };
    std::vector<Echo> echoes;
    double P[3] = {ev.mx, ev.my, ev.heightKm};
    autofit::DrawRandom rng(ev.noiseSeed, 0);
    std::vector<double> noise;
    for (int k = 0; k < out.stations.nSource * out.stations.nObserver; ++k)
        noise.push_back(ev.noiseSec * rng.Normal());
    // The line is lifted until the earliest echo's specular point sits at the given height;
    // the secant method copes with steep trails, where lifting hardly moves that point.
    auto simulateAt = [&](double zP) {
        P[2] = zP;
        echoes.clear();
        int n = 0;
        for (int i = 1; i <= out.stations.nSource; ++i) {
            for (int j = 1; j <= out.stations.nObserver; ++j) {
                const auto& so = out.stations.sourceList[i];
                const auto& ob = out.stations.observerList[j];
                const double S[3] = {so.x, so.y, 0.0}, R[3] = {ob.x, ob.y, 0.0};
                const double s = SpecularAlongTrail(S, R, P, e);
                echoes.push_back({i, j, s, s / ev.velKms + noise[static_cast<std::size_t>(n++)]});
            }
        }
        const auto first = std::min_element(echoes.begin(), echoes.end(),
                                            [](const Echo& a, const Echo& b) { return a.t < b.t; });
        return P[2] + first->s * e[2] - ev.heightKm;
    };
    double z0 = ev.heightKm, z1 = ev.heightKm + 10.0;
    double f0 = simulateAt(z0), f1 = simulateAt(z1);
    for (int iter = 0; iter < 60 && std::fabs(f1) > 1e-9 && f1 != f0; ++iter) {
        const double z2 = z1 - f1 * (z1 - z0) / (f1 - f0);
        z0 = z1;
        f0 = f1;
        z1 = z2;
        f1 = simulateAt(z1);
    }
    std::stable_sort(echoes.begin(), echoes.end(),
                     [](const Echo& a, const Echo& b) { return a.t < b.t; });
    const Echo& ref = echoes.front();
    out.x = P[0] + ref.s * e[0];
    out.y = P[1] + ref.s * e[1];
    out.z = P[2] + ref.s * e[2];
    out.phi = ev.phiDeg;
    out.theta = ev.dipDeg;
    out.vel = ev.velKms;
    int k = 0;
    for (const Echo& ec : echoes) {
        UryuseiNew::TSRcomb c;
        c.num = ++k;
        c.src = ec.src;
        c.obs = ec.obs;
        c.srcX = out.stations.sourceList[ec.src].x;
        c.srcY = out.stations.sourceList[ec.src].y;
        c.obsX = out.stations.observerList[ec.obs].x;
        c.obsY = out.stations.observerList[ec.obs].y;
        c.techo = ec.t - ref.t;
        c.range = -800.0;
        c.loaded = true;
        c.ID = out.stations.sourceList[ec.src].name + "-" + out.stations.observerList[ec.obs].name;
        out.combs.srCombOrg.EnsureHigh(k);
        out.combs.srComb.EnsureHigh(k);
        out.combs.srCombOrg[k] = c;
        out.combs.srComb[k] = c;
        out.sel.Resize(k);
        out.sel.checked[k] = true;
    }
    out.combs.nSRcomb = k;
    out.sel.Resize(k);
    return out;
}

}  // namespace melvo::test
