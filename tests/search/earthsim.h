#pragma once
// A forward simulator of forward-scatter echoes on the real Earth, for the Earth fit's tests
// and figures: stations on the WGS84 ellipsoid (GeographicLib), a straight trail in
// Earth-fixed Cartesian coordinates, each pair's specular point found by minimising the path
// length source -> trail -> observer numerically (golden-section search), heights above the
// ellipsoid. A pair echoes when its specular point lies within the trail's echoing heights.
#include <GeographicLib/Geocentric.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "data/stations.h"
#include "data/ulonlat.h"
#include "forwardsim.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "search/autofit_random.h"
#include "search/earthfit.h"
#include "support/goldensection.h"

namespace melvo::test {

/// How the meteor moves along its straight trail.
enum class SimMotion {
    Constant,  ///< velKms throughout
    ExpLag,    ///< s(t) = v_inf t - a (e^(b t) - 1) (Jacchia, Whipple), s, t from the point
    Drag,      ///< dv/dt = -K rho(h) v^2, rho = e^(-h / H), integrated numerically (RK4)
};

/// One meteor on the Earth: a point of its trail, direction in that point's horizon, speed.
/// A decelerating meteor has velKms and decelKms2 at that point.
struct EarthEvent {
    std::string name;
    std::vector<Place> sources;
    std::vector<Place> observers;
    double lonDeg = 0, latDeg = 0, heightKm = 95;  ///< a point of the trail
    double phiDeg = 0;   ///< direction of travel there, counter-clockwise from east
    double dipDeg = 30;  ///< below the horizontal there
    double velKms = 40;
    double noiseSec = 0.0;  ///< normal error of each echo time
    std::uint64_t noiseSeed = 1;
    double resolutionSec = 0.001;       ///< times are written to this step
    double topKm = 115, bottomKm = 75;  ///< the pairs whose specular point lies within echo
    int rangedEvery = 0;                ///< every k-th echo (time order) carries a range
    double rangeNoiseKm = 0.0;
    int outlierEcho = -1;  ///< this echo (time order) is shifted by outlierSec
    double outlierSec = 0.0;
    SimMotion motion = SimMotion::Constant;
    double decelKms2 = 0.0;      ///< deceleration at the point, km/s^2
    double lagPerSec = 8.0;      ///< b of the exponential lag, 1/s
    double scaleHeightKm = 7.0;  ///< H of the drag's atmosphere
    /// Echoes end where the meteor has slowed below this fraction of its speed at the point
    /// (it has ablated away by then).
    double endSpeedFraction = 0.7;
    double stepSec = 0.002;     ///< time step of the drag's integration
    double maxAlongKm = 500.0;  ///< the drag is integrated this far from the point
};

/// The tables and the truth at the reference pair's specular point (the mirror point).
struct EarthSimData {
    Ulonlat::Stations stations;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;
    double lonDeg = 0, latDeg = 0, zKm = 0, xKm = 0, yKm = 0;
    double phiDeg = 0, thetaDeg = 0, velKms = 0;
    /// Speed at the first echo, before the atmosphere, and the deceleration at the mirror
    /// point (velKms is the speed there).
    double initialSpeedKms = 0, infinitySpeedKms = 0, decelKms2 = 0;
    int nEchoes = 0;
    std::string outlierLabel;
};

namespace earthsim_detail {

struct V3 {
    double x, y, z;
};
inline V3 Add(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 Scale(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dist(V3 a, V3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

/// Earth-fixed km of a geodetic point, and the local east, north, up axes there.
inline V3 Ecef(double lat, double lon, double hKm, V3* east = nullptr, V3* north = nullptr,
               V3* up = nullptr) {
    double X = 0, Y = 0, Z = 0;
    std::vector<double> M(9);
    GeographicLib::Geocentric::WGS84().Forward(lat, lon, hKm * 1000.0, X, Y, Z, M);
    // M rotates local (east, north, up) into Earth-fixed axes: its columns are the axes.
    if (east) *east = {M[0], M[3], M[6]};
    if (north) *north = {M[1], M[4], M[7]};
    if (up) *up = {M[2], M[5], M[8]};
    return {X / 1000.0, Y / 1000.0, Z / 1000.0};
}

inline void Geodetic(V3 p, double& lat, double& lon, double& hKm) {
    double h = 0;
    GeographicLib::Geocentric::WGS84().Reverse(p.x * 1000.0, p.y * 1000.0, p.z * 1000.0, lat, lon,
                                               h);
    hKm = h / 1000.0;
}

/// The motion of one meteor along its line P0 + s e: time, speed and deceleration at s km
/// from P0 (t = 0 there). Drag is integrated with RK4 in 2 ms steps on the true heights
/// above the ellipsoid and looked up by interpolation.
class Motion {
  public:
    Motion(const EarthEvent& ev, V3 P0, V3 e) : ev_(ev), P0_(P0), e_(e) {
        if (ev.motion == SimMotion::ExpLag) {
            const double b = ev.lagPerSec;
            a_ = ev.decelKms2 / (b * b);
            vInf_ = ev.velKms + ev.decelKms2 / b;
        }
        if (ev.motion == SimMotion::Drag) Integrate();
    }
    /// False beyond the point where the meteor ends (or stops).
    bool Reaches(double s) const { return Speed(s) >= ev_.endSpeedFraction * ev_.velKms; }
    double Time(double s) const {
        switch (ev_.motion) {
            case SimMotion::Constant:
                return s / ev_.velKms;
            case SimMotion::ExpLag: {
                double lo = -20.0, hi = a_ > 0 ? StopTime() : 20.0;
                for (int i = 0; i < 200; ++i) {
                    const double mid = 0.5 * (lo + hi);
                    (Along(mid) < s ? lo : hi) = mid;
                }
                return 0.5 * (lo + hi);
            }
            case SimMotion::Drag:
                return Lookup(s, 0);
        }
        return 0.0;
    }
    double Speed(double s) const {
        switch (ev_.motion) {
            case SimMotion::Constant:
                return ev_.velKms;
            case SimMotion::ExpLag: {
                if (a_ > 0 && s > Along(StopTime())) return 0.0;
                const double t = Time(s);
                return vInf_ - a_ * ev_.lagPerSec * std::exp(ev_.lagPerSec * t);
            }
            case SimMotion::Drag:
                return s > s_.back() ? 0.0 : Lookup(s, 1);
        }
        return 0.0;
    }
    double Decel(double s) const {
        switch (ev_.motion) {
            case SimMotion::Constant:
                return 0.0;
            case SimMotion::ExpLag:
                return a_ * ev_.lagPerSec * ev_.lagPerSec * std::exp(ev_.lagPerSec * Time(s));
            case SimMotion::Drag: {
                const double v = Speed(s);
                return K() * Density(s) * v * v;
            }
        }
        return 0.0;
    }
    /// The speed before the atmosphere: v_inf of the lag, or the drag integrated back in
    /// distance until the air is e^-12 of its density at the point.
    double InfinitySpeed() const {
        if (ev_.motion == SimMotion::ExpLag) return vInf_;
        if (ev_.motion == SimMotion::Constant) return ev_.velKms;
        double lnv = std::log(ev_.velKms), s = 0.0;
        const double ds = 0.05;
        for (int i = 0; i < 400000 && Density(s) > 1e-12; ++i) {
            lnv += ds * K() * 0.5 * (Density(s) + Density(s - ds));
            s -= ds;
        }
        return std::exp(lnv);
    }

  private:
    double Along(double t) const { return vInf_ * t - a_ * std::expm1(ev_.lagPerSec * t); }
    double StopTime() const { return std::log(vInf_ / (a_ * ev_.lagPerSec)) / ev_.lagPerSec; }
    double K() const { return ev_.decelKms2 / (ev_.velKms * ev_.velKms); }
    double Height(double s) const {
        double lat = 0, lon = 0, h = 0;
        Geodetic(Add(P0_, Scale(e_, s)), lat, lon, h);
        return h;
    }
    double Density(double s) const {
        return std::exp(-(Height(s) - ev_.heightKm) / ev_.scaleHeightKm);
    }
    void Integrate() {
        // Backwards and forwards from t = 0 in time steps; state (s, v).
        const double dt = ev_.stepSec;
        auto deriv = [&](double s, double v, double& ds, double& dv) {
            ds = v;
            dv = -K() * Density(s) * v * v;
        };
        for (const double dir : {-1.0, 1.0}) {
            double s = 0, v = ev_.velKms, t = 0;
            std::vector<double> ts{0.0}, ss{0.0}, vs{v};
            for (int i = 0; i < 20000 && v > 0.3 * ev_.velKms && std::fabs(s) < ev_.maxAlongKm;
                 ++i) {
                double k1s, k1v, k2s, k2v, k3s, k3v, k4s, k4v;
                const double h = dir * dt;
                deriv(s, v, k1s, k1v);
                deriv(s + 0.5 * h * k1s, v + 0.5 * h * k1v, k2s, k2v);
                deriv(s + 0.5 * h * k2s, v + 0.5 * h * k2v, k3s, k3v);
                deriv(s + h * k3s, v + h * k3v, k4s, k4v);
                s += h / 6 * (k1s + 2 * k2s + 2 * k3s + k4s);
                v += h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
                t += h;
                ts.push_back(t);
                ss.push_back(s);
                vs.push_back(v);
            }
            if (dir < 0) {
                t_.assign(ts.rbegin(), ts.rend() - 1);
                s_.assign(ss.rbegin(), ss.rend() - 1);
                v_.assign(vs.rbegin(), vs.rend() - 1);
            } else {
                t_.insert(t_.end(), ts.begin(), ts.end());
                s_.insert(s_.end(), ss.begin(), ss.end());
                v_.insert(v_.end(), vs.begin(), vs.end());
            }
        }
    }
    /// Time (what 0) or speed (1) at s: cubic Hermite in time between the table's steps.
    double Lookup(double s, int what) const {
        if (s <= s_.front()) {
            const double t = t_.front() + (s - s_.front()) / v_.front();
            return what == 0 ? t : v_.front();
        }
        const std::size_t j =
            static_cast<std::size_t>(std::lower_bound(s_.begin(), s_.end(), s) - s_.begin());
        if (j >= s_.size()) return what == 0 ? t_.back() + (s - s_.back()) / v_.back() : 0.0;
        const std::size_t i = j - 1;
        // Newton on the Hermite cubic s(t) within the step.
        const double h = t_[j] - t_[i];
        double u = (s - s_[i]) / (s_[j] - s_[i]);
        for (int it = 0; it < 20; ++it) {
            const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
            const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
            const double f = h00 * s_[i] + h10 * h * v_[i] + h01 * s_[j] + h11 * h * v_[j] - s;
            const double d00 = 6 * u * u - 6 * u, d10 = 3 * u * u - 4 * u + 1;
            const double d01 = -6 * u * u + 6 * u, d11 = 3 * u * u - 2 * u;
            const double df = d00 * s_[i] + d10 * h * v_[i] + d01 * s_[j] + d11 * h * v_[j];
            u -= f / df;
        }
        if (what == 0) return t_[i] + u * h;
        return v_[i] + u * (v_[j] - v_[i]);
    }

    const EarthEvent& ev_;
    V3 P0_, e_;
    double a_ = 0.0, vInf_ = 0.0;
    std::vector<double> t_, s_, v_;
};

}  // namespace earthsim_detail

inline EarthSimData SimulateEarth(const EarthEvent& ev) {
    using namespace earthsim_detail;
    EarthSimData out;
    Ulonlat::Tgeopos origin;
    origin.lon = ev.sources.front().lon;
    origin.lat = ev.sources.front().lat;
    auto fill = [&](const std::vector<Place>& places, Ulonlat::StationTable& list) {
        list.EnsureHigh(static_cast<int>(places.size()));
        int k = 0;
        for (const Place& p : places) {
            Ulonlat::Tgeopos g;
            g.name = p.name;
            g.lon = p.lon;
            g.lat = p.lat;
            g.inUse = true;
            Ulonlat::LonLat2xy(g, origin);
            list[++k] = g;
        }
        return k;
    };
    out.stations.nSource = fill(ev.sources, out.stations.sourceList);
    out.stations.nObserver = fill(ev.observers, out.stations.observerList);

    const double rad = std::numbers::pi / 180.0;
    V3 E{}, N{}, U{};
    const V3 P0 = Ecef(ev.latDeg, ev.lonDeg, ev.heightKm, &E, &N, &U);
    const double ct = std::cos(ev.dipDeg * rad), st = std::sin(ev.dipDeg * rad);
    const V3 e =
        Add(Add(Scale(E, ct * std::cos(ev.phiDeg * rad)), Scale(N, ct * std::sin(ev.phiDeg * rad))),
            Scale(U, -st));

    const Motion motion(ev, P0, e);
    struct Echo {
        int src, obs;
        double s, t, range;
    };
    std::vector<Echo> echoes;
    for (int i = 1; i <= out.stations.nSource; ++i) {
        for (int j = 1; j <= out.stations.nObserver; ++j) {
            const auto& so = out.stations.sourceList[i];
            const auto& ob = out.stations.observerList[j];
            const V3 S = Ecef(so.lat, so.lon, 0.0), R = Ecef(ob.lat, ob.lon, 0.0);
            auto path = [&](double s) {
                const V3 X = Add(P0, Scale(e, s));
                return Dist(S, X) + Dist(X, R);
            };
            const double s = GoldenSectionMin(path, -3000.0, 3000.0, 1e-9);
            double lat = 0, lon = 0, h = 0;
            Geodetic(Add(P0, Scale(e, s)), lat, lon, h);
            if (h < ev.bottomKm || h > ev.topKm || !motion.Reaches(s)) continue;
            echoes.push_back({i, j, s, motion.Time(s), path(s)});
        }
    }
    std::stable_sort(echoes.begin(), echoes.end(),
                     [](const Echo& a, const Echo& b) { return a.t < b.t; });
    autofit::DrawRandom rng(ev.noiseSeed, 7);
    for (std::size_t k = 0; k < echoes.size(); ++k) {
        Echo& ec = echoes[k];
        // Table times start a few seconds into the minute; the fit never sees the offset.
        double t = 3.0 + ec.t + ev.noiseSec * rng.Normal();
        if (static_cast<int>(k) == ev.outlierEcho) t += ev.outlierSec;
        ec.t = ev.resolutionSec > 0 ? std::round(t / ev.resolutionSec) * ev.resolutionSec : t;
        const bool ranged = ev.rangedEvery > 0 && k % static_cast<std::size_t>(ev.rangedEvery) == 0;
        ec.range = ranged ? ec.range + ev.rangeNoiseKm * rng.Normal() : -800.0;
    }
    int k = 0;
    for (std::size_t n = 0; n < echoes.size(); ++n) {
        const Echo& ec = echoes[n];
        UryuseiNew::TSRcomb c;
        c.num = ++k;
        c.src = ec.src;
        c.obs = ec.obs;
        c.srcX = out.stations.sourceList[ec.src].x;
        c.srcY = out.stations.sourceList[ec.src].y;
        c.obsX = out.stations.observerList[ec.obs].x;
        c.obsY = out.stations.observerList[ec.obs].y;
        c.techo = ec.t;
        c.range = ec.range;
        c.loaded = true;
        c.ID = out.stations.sourceList[ec.src].name + "-" + out.stations.observerList[ec.obs].name;
        if (static_cast<int>(n) == ev.outlierEcho) out.outlierLabel = c.ID;
        out.combs.srCombOrg.EnsureHigh(k);
        out.combs.srCombOrg[k] = c;
        out.sel.checked.EnsureHigh(k);
        out.sel.checked[k] = true;
    }
    out.combs.nSRcomb = k;
    out.sel.n = k;
    out.nEchoes = k;
    UryuseiNew::SortSRcomb(out.combs);
    if (k == 0) return out;

    // The truth at the reference pair's specular point, in that point's horizon.
    const UryuseiNew::TSRcomb& ref = out.combs.srComb[1];
    double sRef = 0;
    for (const Echo& ec : echoes)
        if (ec.src == ref.src && ec.obs == ref.obs) sRef = ec.s;
    const V3 Pm = Add(P0, Scale(e, sRef));
    Geodetic(Pm, out.latDeg, out.lonDeg, out.zKm);
    V3 Em{}, Nm{}, Um{};
    Ecef(out.latDeg, out.lonDeg, out.zKm, &Em, &Nm, &Um);
    auto dot = [](V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    out.phiDeg = std::atan2(dot(e, Nm), dot(e, Em)) / rad;
    out.thetaDeg = -std::asin(dot(e, Um)) / rad;
    out.velKms = motion.Speed(sRef);
    out.decelKms2 = motion.Decel(sRef);
    out.initialSpeedKms = motion.Speed(echoes.front().s);
    out.infinitySpeedKms = motion.InfinitySpeed();
    Ulonlat::Tgeopos g;
    g.lon = out.lonDeg;
    g.lat = out.latDeg;
    Ulonlat::LonLat2xy(g, origin);
    out.xKm = g.x;
    out.yKm = g.y;
    return out;
}

/// A seeded population of meteors over central Japan: 1-3 sources and 4-10 observers from
/// the places above, the trail within about 250 km of the first source, every azimuth, dips
/// 10-70 degrees, speeds 15-70 km/s; only events with minEchoes..maxEchoes echoes are kept.
inline std::vector<EarthEvent> EarthPopulation(int count, std::uint64_t seed, int minEchoes,
                                               int maxEchoes, double noiseSec = 0.0) {
    const std::vector<Place> places{kFukui,     kTokyo,    kNagoya,     kKofu,     kNagano,
                                    kKanazawa,  kToyama,   kGifu,       kShizuoka, kHamamatsu,
                                    kMatsumoto, kMaebashi, kUtsunomiya, kMito,     kChiba,
                                    kYokohama,  kTsu,      kNiigata,    kKyoto,    kNumazu};
    autofit::DrawRandom rng(seed, 0);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * rng.Uniform(); };
    std::vector<EarthEvent> events;
    for (int attempt = 0; static_cast<int>(events.size()) < count && attempt < 50 * count;
         ++attempt) {
        std::vector<Place> pool = places;
        for (std::size_t i = pool.size() - 1; i > 0; --i)
            std::swap(pool[i], pool[static_cast<std::size_t>(rng.Next() % (i + 1))]);
        const int nSrc = 1 + static_cast<int>(rng.Next() % 3);
        const int nObs = 4 + static_cast<int>(rng.Next() % 7);
        EarthEvent ev;
        ev.sources.assign(pool.begin(), pool.begin() + nSrc);
        ev.observers.assign(pool.begin() + nSrc, pool.begin() + nSrc + nObs);
        const double dist = uniform(0.0, 250.0), bearing = uniform(0.0, 360.0);
        const double rad = std::numbers::pi / 180.0;
        ev.latDeg = ev.sources.front().lat + dist * std::sin(bearing * rad) / 111.0;
        ev.lonDeg = ev.sources.front().lon +
                    dist * std::cos(bearing * rad) / (111.0 * std::cos(ev.latDeg * rad));
        ev.heightKm = uniform(88.0, 102.0);
        ev.phiDeg = uniform(-180.0, 180.0);
        ev.dipDeg = uniform(10.0, 70.0);
        ev.velKms = uniform(15.0, 70.0);
        ev.noiseSec = noiseSec;
        ev.noiseSeed = seed * 1000 + static_cast<std::uint64_t>(attempt);
        ev.name = "pop" + std::to_string(attempt);
        const EarthSimData sim = SimulateEarth(ev);
        if (sim.nEchoes < minEchoes || sim.nEchoes > maxEchoes) continue;
        events.push_back(ev);
    }
    return events;
}

/// True when every echo of a flat-frame event has its specular point (found numerically on
/// the true line) within the heights radio meteors echo from and the stretch is short
/// enough: the limits the fit holds as walls.
inline bool Physical(const melvo::test::SimData& sim) {
    const double e[3] = {std::cos(sim.theta * std::numbers::pi / 180.0) *
                             std::cos(sim.phi * std::numbers::pi / 180.0),
                         std::cos(sim.theta * std::numbers::pi / 180.0) *
                             std::sin(sim.phi * std::numbers::pi / 180.0),
                         -std::sin(sim.theta * std::numbers::pi / 180.0)};
    const double P[3] = {sim.x, sim.y, sim.z};
    double lo = 1e9, hi = -1e9;
    for (int k = 1; k <= sim.combs.nSRcomb; ++k) {
        const auto& c = sim.combs.srComb[k];
        const double S[3] = {c.srcX, c.srcY, 0.0}, R[3] = {c.obsX, c.obsY, 0.0};
        const double s = SpecularAlongTrail(S, R, P, e);
        const double z = sim.z + s * e[2];
        if (z < earthfit::kMinEchoHeightKm || z > earthfit::kMaxEchoHeightKm) return false;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return hi - lo <= earthfit::kMaxSpanKm;
}

/// Times of the sorted combinations written to a step, as a table holds them.
inline void RoundTimes(SimData& sim, double stepSec) {
    for (int k = 1; k <= sim.combs.nSRcomb; ++k)
        sim.combs.srComb[k].techo = std::round(sim.combs.srComb[k].techo / stepSec) * stepSec;
}

/// Seeded flat-frame events (forwardsim.h: stations and trail in the km frame, every pair
/// echoes) with 7..18 echoes that obey the physical limits, times written to 1 ms.
inline std::vector<SimData> FlatPopulation(int count, std::uint64_t seed) {
    const std::vector<Place> places{kFukui,     kTokyo,    kNagoya,     kKofu,     kNagano,
                                    kKanazawa,  kToyama,   kGifu,       kShizuoka, kHamamatsu,
                                    kMatsumoto, kMaebashi, kUtsunomiya, kMito,     kChiba,
                                    kYokohama,  kTsu,      kNiigata,    kKyoto,    kNumazu};
    autofit::DrawRandom rng(seed, 0);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * rng.Uniform(); };
    std::vector<SimData> out;
    for (int attempt = 0; static_cast<int>(out.size()) < count && attempt < 100 * count;
         ++attempt) {
        std::vector<Place> pool = places;
        for (std::size_t i = pool.size() - 1; i > 0; --i)
            std::swap(pool[i], pool[static_cast<std::size_t>(rng.Next() % (i + 1))]);
        const int nSrc = 1 + static_cast<int>(rng.Next() % 3);
        const int nObs = 4 + static_cast<int>(rng.Next() % 7);
        SimEvent ev{"flat" + std::to_string(attempt),
                    std::vector<Place>(pool.begin(), pool.begin() + nSrc),
                    std::vector<Place>(pool.begin() + nSrc, pool.begin() + nSrc + nObs),
                    uniform(-250, 250),
                    uniform(-250, 250),
                    uniform(85, 105),
                    uniform(-180, 180),
                    uniform(10, 70),
                    uniform(15, 70)};
        if (nSrc * nObs < 7 || nSrc * nObs > 18) continue;
        SimData sim = Simulate(ev);
        if (!Physical(sim)) continue;
        RoundTimes(sim, 0.001);
        out.push_back(sim);
    }
    return out;
}

}  // namespace melvo::test
