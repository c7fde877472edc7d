/*
 * Scatters observers around a centre, works out which source-observer pairs would hear the meteor
 * and when, and returns the result ready for the fit. Stations keep their degrees and also get
 * flat km coordinates about the first source, so the source list must not be empty. A pair whose
 * reflection point lies in the event's height band becomes an echo and any other pair a silent
 * one. Echoes are numbered after sorting by time, so the reference pair can be taken from the
 * front.
 */
#pragma once
// Networks of any size for the benchmarks: the Earth fit's input made straight from the
// forward simulator's geometry (tests/search/earthsim.h: WGS84 stations, a straight trail,
// each pair's specular point found numerically), without the station tables, whose size the
// program limits. Echo times written to 1 ms, the earliest echo's pair the reference pair.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "search/autofit_random.h"
#include "search/earthfit.h"
#include "search/earthsim.h"

namespace melvo::benchsim {

/// A network of nObs observers scattered (seeded) within radiusKm of (lon, lat), the given
/// sources, and the meteor of ev (its stations ignored).
inline earthfit::EarthFitInput NetworkInput(const test::EarthEvent& ev,
                                            const std::vector<test::Place>& sources, int nObs,
                                            double lon, double lat, double radiusKm,
                                            std::uint64_t seed) {
    using namespace test::earthsim_detail;
    earthfit::EarthFitInput in;
    // Set before station is first called, since the lambda reads the origin by reference.
    in.origin.lon = sources.front().lon;
    in.origin.lat = sources.front().lat;
    auto station = [&](const std::string& name, double lo, double la) {
        Ulonlat::Tgeopos g;
        g.lon = lo;
        g.lat = la;
        Ulonlat::LonLat2xy(g, in.origin);
        return earthfit::StationIn{name, lo, la, g.x, g.y};
    };
    for (const test::Place& p : sources) in.sources.push_back(station(p.name, p.lon, p.lat));
    autofit::DrawRandom rng(seed, 3);
    for (int k = 0; k < nObs; ++k) {
        // The square root spreads observers evenly by area: a draw of 0.25 gives half the radius,
        // which encloses a quarter of the disc.
        const double r = radiusKm * std::sqrt(rng.Uniform());
        const double a = 2 * std::numbers::pi * rng.Uniform();
        // Takes 111 km per degree; the longitude step below is widened by the cosine of this
        // latitude.
        const double la = lat + r * std::sin(a) / 111.0;
        in.observers.push_back(
            station("O" + std::to_string(k + 1),
                    lon + r * std::cos(a) / (111.0 * std::cos(la * std::numbers::pi / 180)), la));
    }
    const double rad = std::numbers::pi / 180.0;
    V3 E{}, N{}, U{};
    const V3 P0 = Ecef(ev.latDeg, ev.lonDeg, ev.heightKm, &E, &N, &U);
    // Unit vector along the flight: phi turns from east towards north and a positive dip points
    // down. With phi 50 and dip 30 it is about 0.557 E, 0.663 N, -0.5 U.
    const double ct = std::cos(ev.dipDeg * rad), st = std::sin(ev.dipDeg * rad);
    const V3 e =
        Add(Add(Scale(E, ct * std::cos(ev.phiDeg * rad)), Scale(N, ct * std::sin(ev.phiDeg * rad))),
            Scale(U, -st));
    std::vector<earthfit::EchoIn> echoes;
    std::vector<std::vector<bool>> echoed(in.sources.size(),
                                          std::vector<bool>(in.observers.size(), false));
    // A stream apart from the station scatter's; a value is drawn just for pairs that echo.
    autofit::DrawRandom noise(seed, 9);
    for (std::size_t i = 0; i < in.sources.size(); ++i)
        for (std::size_t j = 0; j < in.observers.size(); ++j) {
            const auto& so = in.sources[i];
            const auto& ob = in.observers[j];
            const V3 S = Ecef(so.latDeg, so.lonDeg, 0.0), R = Ecef(ob.latDeg, ob.lonDeg, 0.0);
            // The summed distance to two fixed points is convex along a line, so the search below
            // cannot stop at a false minimum.
            auto path = [&](double s) {
                const V3 X = Add(P0, Scale(e, s));
                return Dist(S, X) + Dist(X, R);
            };
            const double s = test::GoldenSectionMin(path, -3000.0, 3000.0, 1e-9);
            double la = 0, lo = 0, h = 0;
            Geodetic(Add(P0, Scale(e, s)), la, lo, h);
            if (h < ev.bottomKm || h > ev.topKm) continue;
            echoed[i][j] = true;
            earthfit::EchoIn ec;
            ec.src = static_cast<int>(i);
            ec.obs = static_cast<int>(j);
            ec.label = so.name + "-" + ob.name;
            // P0 is passed at 3.0 s: at 42 km/s, s = 21 km gives 3.5 s before noise.
            ec.timeSec =
                std::round((3.0 + s / ev.velKms + ev.noiseSec * noise.Normal()) * 1000.0) / 1000.0;
            echoes.push_back(ec);
        }
    // Rounding to 1 ms makes equal times possible; the stable sort keeps those in pair order.
    std::stable_sort(echoes.begin(), echoes.end(),
                     [](const auto& a, const auto& b) { return a.timeSec < b.timeSec; });
    std::vector<double> times;
    for (std::size_t k = 0; k < echoes.size(); ++k) {
        echoes[k].comb = static_cast<int>(k) + 1;
        times.push_back(echoes[k].timeSec);
    }
    in.echoes = echoes;
    // Without echoes the reference pair keeps its defaults.
    if (!echoes.empty()) {
        in.refSrc = echoes.front().src;
        in.refObs = echoes.front().obs;
    }
    in.resolutionSec = earthfit::InferTimeResolution(times);
    for (std::size_t i = 0; i < in.sources.size(); ++i)
        for (std::size_t j = 0; j < in.observers.size(); ++j)
            if (!echoed[i][j])
                in.silentPairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
    return in;
}

}  // namespace melvo::benchsim
