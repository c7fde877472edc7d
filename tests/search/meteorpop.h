#pragma once
// Realistic seeded events for the Earth fit's figures: random station sites in several
// regions of the world, networks from 3 x 4 to 64 observers, constant-speed and decelerating
// meteors (exponential lag and drag), timing noise 0.5-20 ms that the fit is not told,
// times written to 1 ms, pairs that did not echo, and a gross outlier in some events. And an
// ideal estimator of the same events: the simulator's own motion model (the true kind),
// started at the truth, with the true noise, by Levenberg-Marquardt over the simulator's
// forward computation (numerical specular points, numerical drag).
#include <Eigen/Dense>
#include <deque>
#include <string>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>
#include <vector>

#include "earthsim.h"

namespace melvo::test {

struct Region {
    const char* name;
    double lon, lat;
};
inline const std::vector<Region>& Regions() {
    static const std::vector<Region> r{
        {"japan", 137.5, 36.0},          {"europe", 10.0, 50.0},
        {"south-america", -47.0, -23.0}, {"north-america", -100.0, 40.0},
        {"australia", 149.0, -33.0},     {"scandinavia", 18.0, 63.0}};
    return r;
}

/// A station name that lives as long as the program (Place holds a pointer).
inline const char* SiteName(const std::string& n) {
    static std::deque<std::string> names;
    names.push_back(n);
    return names.back().c_str();
}

/// What kind of event: for the tally of the figures.
enum class EventKind { ConstantSmall, ConstantLarge, ExpLag, Drag };
inline const char* KindName(EventKind k) {
    switch (k) {
        case EventKind::ConstantSmall:
            return "constant speed, 3x4..3x10";
        case EventKind::ConstantLarge:
            return "constant speed, 30-64 observers";
        case EventKind::ExpLag:
            return "exponential lag 0.5-3 km/s2";
        case EventKind::Drag:
            return "drag 0.5-3 km/s2";
    }
    return "";
}

struct PopEvent {
    EarthEvent ev;
    EventKind kind = EventKind::ConstantSmall;
    std::string region;
    double chooserKm = 95.0;  ///< the search height a user would pick (the truth within 3 km)
};

struct PopOptions {
    double outlierShare = 0.2;  ///< share of events with one echo 0.2 s off
    int minEchoes = 7;
};

/// count events of one kind, seeded. Sites within about 300 km of the region's centre.
inline std::vector<PopEvent> RealisticPopulation(EventKind kind, int count, std::uint64_t seed,
                                                 const PopOptions& opt = {}) {
    autofit::DrawRandom rng(seed, 11);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * rng.Uniform(); };
    const double rad = std::numbers::pi / 180.0;
    std::vector<PopEvent> out;
    for (int attempt = 0; static_cast<int>(out.size()) < count && attempt < 40 * count; ++attempt) {
        const Region& reg = Regions()[rng.Next() % Regions().size()];
        auto site = [&](const std::string& name, double spreadKm) {
            const double dn = uniform(-spreadKm, spreadKm), de = uniform(-spreadKm, spreadKm);
            return Place{SiteName(name), reg.lon + de / (111.0 * std::cos(reg.lat * rad)),
                         reg.lat + dn / 111.0};
        };
        const bool large = kind == EventKind::ConstantLarge;
        const int nSrc =
            large ? 1 + static_cast<int>(rng.Next() % 2) : 1 + static_cast<int>(rng.Next() % 3);
        const int nObs =
            large ? 30 + static_cast<int>(rng.Next() % 35) : 4 + static_cast<int>(rng.Next() % 7);
        PopEvent pe;
        pe.kind = kind;
        pe.region = reg.name;
        EarthEvent& ev = pe.ev;
        for (int i = 0; i < nSrc; ++i)
            ev.sources.push_back(site("TX" + std::to_string(i + 1), 250));
        for (int i = 0; i < nObs; ++i)
            ev.observers.push_back(site("RX" + std::to_string(i + 1), large ? 300 : 250));
        const Place& c = ev.sources.front();
        const double dist = uniform(0.0, 200.0), bearing = uniform(0.0, 360.0);
        ev.latDeg = c.lat + dist * std::sin(bearing * rad) / 111.0;
        ev.lonDeg = c.lon + dist * std::cos(bearing * rad) / (111.0 * std::cos(ev.latDeg * rad));
        ev.heightKm = uniform(85.0, 110.0);
        ev.phiDeg = uniform(-180.0, 180.0);
        ev.dipDeg = uniform(10.0, 70.0);
        ev.velKms = uniform(15.0, 70.0);
        ev.topKm = 121.0;
        ev.bottomKm = 77.0;
        ev.noiseSec = 0.0005 * std::pow(40.0, rng.Uniform());  // 0.5-20 ms, log-uniform
        ev.noiseSeed = seed * 100000 + static_cast<std::uint64_t>(attempt);
        if (kind == EventKind::ExpLag || kind == EventKind::Drag) {
            ev.motion = kind == EventKind::ExpLag ? SimMotion::ExpLag : SimMotion::Drag;
            // At the trail's point drawn (85-110 km); the mirror point may lie above or
            // below it, where the air is thinner or thicker.
            ev.decelKms2 = uniform(0.5, 3.0);
            ev.lagPerSec = uniform(4.0, 15.0);
            ev.scaleHeightKm = uniform(6.0, 8.0);
        }
        const bool outlier = rng.Uniform() < opt.outlierShare;
        const double chooser = rng.Normal();
        ev.name = reg.name + std::string("-") + std::to_string(attempt);
        EarthSimData sim = SimulateEarth(ev);
        if (sim.nEchoes < opt.minEchoes) continue;
        if (outlier) {
            ev.outlierEcho = static_cast<int>(rng.Next() % static_cast<std::uint64_t>(sim.nEchoes));
            ev.outlierSec = rng.Uniform() < 0.5 ? 0.2 : -0.2;
        }
        pe.chooserKm = sim.zKm + 3.0 * chooser;
        out.push_back(pe);
    }
    return out;
}

/// The ideal estimate at the mirror point.
struct IdealEstimate {
    bool ok = false;
    double lonDeg = 0, latDeg = 0, zKm = 0, phiDeg = 0, thetaDeg = 0, velKms = 0;
};

namespace ideal_detail {

/// Residuals over (dE, dN km at the point's height, phi, dip, v, t0[, decel]).
struct IdealFunctor {
    const EarthEvent& truth;
    const EarthSimData& sim;
    std::vector<int> srcOf, obsOf;
    std::vector<double> times;
    double sigma;
    int nParams;
    int inputs() const { return nParams; }
    int values() const { return static_cast<int>(times.size()); }

    EarthEvent Trial(const Eigen::VectorXd& x) const {
        using namespace earthsim_detail;
        EarthEvent ev = truth;
        V3 E{}, N{}, U{};
        const V3 P = Ecef(truth.latDeg, truth.lonDeg, truth.heightKm, &E, &N, &U);
        double lat = 0, lon = 0, h = 0;
        Geodetic(Add(P, Add(Scale(E, x[0]), Scale(N, x[1]))), lat, lon, h);
        ev.latDeg = lat;
        ev.lonDeg = lon;
        ev.heightKm = h;
        ev.phiDeg = x[2];
        ev.dipDeg = x[3];
        ev.velKms = x[4];
        if (nParams > 6) ev.decelKms2 = x[6];
        ev.stepSec = 0.01;
        return ev;
    }
    /// Along-track position of each echo's specular point on the trial line.
    void Along(const EarthEvent& ev, std::vector<double>& s, earthsim_detail::V3& P0,
               earthsim_detail::V3& e) const {
        using namespace earthsim_detail;
        const double rad = std::numbers::pi / 180.0;
        V3 E{}, N{}, U{};
        P0 = Ecef(ev.latDeg, ev.lonDeg, ev.heightKm, &E, &N, &U);
        const double ct = std::cos(ev.dipDeg * rad), st = std::sin(ev.dipDeg * rad);
        e = Add(
            Add(Scale(E, ct * std::cos(ev.phiDeg * rad)), Scale(N, ct * std::sin(ev.phiDeg * rad))),
            Scale(U, -st));
        s.assign(times.size(), 0.0);
        for (std::size_t k = 0; k < times.size(); ++k) {
            const auto& so = sim.stations.sourceList[srcOf[k]];
            const auto& ob = sim.stations.observerList[obsOf[k]];
            const V3 S = Ecef(so.lat, so.lon, 0.0), R = Ecef(ob.lat, ob.lon, 0.0);
            s[k] = GoldenSectionMin(
                [&](double q) {
                    const V3 X = Add(P0, Scale(e, q));
                    return Dist(S, X) + Dist(X, R);
                },
                -3000.0, 3000.0, 1e-9);
        }
    }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
        EarthEvent ev = Trial(x);
        std::vector<double> s;
        earthsim_detail::V3 P0{}, e{};
        Along(ev, s, P0, e);
        double far = 0;
        for (const double q : s) far = std::max(far, std::fabs(q));
        ev.maxAlongKm = far + 20.0;
        const earthsim_detail::Motion m(ev, P0, e);
        for (std::size_t k = 0; k < times.size(); ++k)
            f[static_cast<Eigen::Index>(k)] = (times[k] - x[5] - m.Time(s[k])) / sigma;
        return 0;
    }
};

}  // namespace ideal_detail

/// The ideal estimator: the event's own motion model, every echo but a known outlier, the
/// true noise (with the writing's rounding), started at the truth.
inline IdealEstimate IdealFit(const EarthEvent& truth, const EarthSimData& sim) {
    using namespace ideal_detail;
    IdealFunctor f{truth, sim, {}, {}, {}, 0.0, 6};
    for (int k = 1; k <= sim.combs.nSRcomb; ++k) {
        const auto& c = sim.combs.srComb[k];
        if (c.ID == sim.outlierLabel) continue;
        f.srcOf.push_back(c.src);
        f.obsOf.push_back(c.obs);
        f.times.push_back(c.techo);
    }
    f.sigma = std::sqrt(truth.noiseSec * truth.noiseSec +
                        truth.resolutionSec * truth.resolutionSec / 12.0);
    // The lag's b (like the drag's scale height) is the true model's shape, known to it.
    f.nParams = truth.motion == SimMotion::Constant ? 6 : 7;
    IdealEstimate out;
    if (static_cast<int>(f.times.size()) <= f.nParams) return out;
    Eigen::VectorXd x(f.nParams);
    x << 0.0, 0.0, truth.phiDeg, truth.dipDeg, truth.velKms, 3.0;
    if (f.nParams > 6) x[6] = truth.decelKms2;
    struct Wrapped : IdealFunctor {
        using Scalar = double;
        using InputType = Eigen::VectorXd;
        using ValueType = Eigen::VectorXd;
        using JacobianType = Eigen::MatrixXd;
        enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    };
    Wrapped w{f};
    Eigen::NumericalDiff<Wrapped, Eigen::Central> nd(w, 1e-6);
    Eigen::LevenbergMarquardt<Eigen::NumericalDiff<Wrapped, Eigen::Central>> lm(nd);
    lm.parameters.maxfev = 400;
    lm.minimize(x);
    // The mirror point: the reference pair's specular point on the fitted line.
    using namespace earthsim_detail;
    EarthEvent ev = f.Trial(x);
    const UryuseiNew::TSRcomb& ref = sim.combs.srComb[1];
    IdealFunctor one = f;
    one.srcOf = {ref.src};
    one.obsOf = {ref.obs};
    one.times = {0.0};
    std::vector<double> s;
    V3 P0{}, e{};
    one.Along(ev, s, P0, e);
    ev.maxAlongKm = std::fabs(s[0]) + 20.0;
    const Motion m(ev, P0, e);
    const V3 Pm = Add(P0, Scale(e, s[0]));
    Geodetic(Pm, out.latDeg, out.lonDeg, out.zKm);
    V3 Em{}, Nm{}, Um{};
    Ecef(out.latDeg, out.lonDeg, out.zKm, &Em, &Nm, &Um);
    auto dot = [](V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    out.phiDeg = std::atan2(dot(e, Nm), dot(e, Em)) * 180.0 / std::numbers::pi;
    out.thetaDeg = -std::asin(dot(e, Um)) * 180.0 / std::numbers::pi;
    out.velKms = m.Speed(s[0]);
    out.ok = std::isfinite(out.velKms);
    return out;
}

}  // namespace melvo::test
