// The coarse grid's evaluation of every azimuth at once gives the same doubles, bit for bit,
// as the fit's own evaluation of each azimuth in turn, on grids that reach every part of the
// objective: ranges, silent pairs, the height prior and walls, an echo left out, mirror
// points on or below the stations' horizon, both geometries and an odd number of azimuths.
#include "search/earthfit_grid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "search/earthsim.h"

namespace {

using melvo::earthfit::EarthFitInput;
using melvo::earthfit::EarthFitSettings;
using melvo::earthfit::Geometry;
using namespace melvo::earthfit::detail;

melvo::test::EarthEvent RangedEvent() {
    melvo::test::EarthEvent ev;
    ev.name = "grid";
    ev.sources = {melvo::test::kFukui, melvo::test::kNagoya};
    ev.observers = {melvo::test::kKanazawa,  melvo::test::kToyama, melvo::test::kGifu,
                    melvo::test::kMatsumoto, melvo::test::kTsu,    melvo::test::kKyoto,
                    melvo::test::kShizuoka,  melvo::test::kKofu};
    ev.lonDeg = 137.2;
    ev.latDeg = 35.8;
    ev.heightKm = 97;
    ev.phiDeg = 35;
    ev.dipDeg = 25;
    ev.velKms = 38;
    ev.noiseSec = 0.002;
    ev.rangedEvery = 3;
    ev.rangeNoiseKm = 0.5;
    ev.topKm = 125;
    ev.bottomKm = 70;
    return ev;
}

struct GridCase {
    const char* name;
    Geometry geometry;
    bool fixedHeight;
    double heightKm;  ///< the grid's height
    double spanKm;    ///< the grid reaches this far from the first source
    double phi0, stepPhi;
    int nphi;
    int leftOut;  ///< this echo's weight set to 0 (-1: none)
};

// Counts the points of each kind so that a grid that missed a part of the objective fails.
struct Seen {
    long finite = 0, infinite = 0, walled = 0;
};

void CompareOnGrid(const EarthFitInput& in, const GridCase& c, Seen& seen) {
    EarthFitSettings s;
    s.geometry = c.geometry;
    s.fixedHeight = c.fixedHeight;
    s.heightKm = c.heightKm;
    Problem p = MakeProblem(in, s);
    if (c.leftOut >= 0) p.echoes[static_cast<std::size_t>(c.leftOut)].w = 0.0;
    const GridAzimuths az = GridAzimuths::Steps(c.phi0, c.stepPhi, c.nphi);
    std::vector<double> fast(static_cast<std::size_t>(c.nphi));
    constexpr int kSide = 9;
    for (int ix = 0; ix < kSide; ++ix)
        for (int iy = 0; iy < kSide; ++iy) {
            const double x = -c.spanKm + 2 * c.spanKm * ix / (kSide - 1);
            const double y = -c.spanKm + 2 * c.spanKm * iy / (kSide - 1);
            double a = x, b = y;
            if (c.geometry == Geometry::Earth) {
                Ulonlat::Tgeopos g;
                g.x = x;
                g.y = y;
                Ulonlat::XY2LonLat(g, p.origin);
                a = g.lon;
                b = g.lat;
            }
            const Frame f = MakeFrame(p, a, b, c.heightKm);
            for (const int lanes : {8, 4, 2}) {
                EvaluateAzimuths(p, f, az, fast.data(), lanes);
                for (int k = 0; k < c.nphi; ++k) {
                    const double phi = c.phi0 + k * c.stepPhi;
                    EvalDetail d;
                    const double slow = Evaluate(p, f, phi, nullptr, &d);
                    const double got = fast[static_cast<std::size_t>(k)];
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(slow))
                        << c.name << ", " << lanes << " lanes"
                        << " x " << x << " y " << y << " phi " << phi << ": " << got << " against "
                        << slow;
                    if (std::isfinite(slow)) {
                        ++seen.finite;
                        seen.walled += d.wallActive ? 1 : 0;
                    } else {
                        ++seen.infinite;
                    }
                }
            }
        }
}

TEST(EarthFitGrid, EveryAzimuthAtOnceIsEvaluateBitForBit) {
    const melvo::test::EarthSimData sim = melvo::test::SimulateEarth(RangedEvent());
    const EarthFitInput in = melvo::earthfit::BuildEarthFitInput(sim.stations, sim.combs, sim.sel);
    ASSERT_GE(in.echoes.size(), 8u);
    int ranged = 0;
    for (const auto& e : in.echoes) ranged += e.rangeKm > 0 ? 1 : 0;
    ASSERT_GT(ranged, 0);
    ASSERT_FALSE(in.silentPairs.empty());

    const GridCase cases[] = {
        {"earth, the fit's own grid", Geometry::Earth, false, 95.0, 400.0, -180.0, 10.0, 36, -1},
        {"earth, odd azimuths, an echo out", Geometry::Earth, false, 88.0, 300.0, -177.5, 15.0, 23,
         2},
        {"earth, held height, far and low", Geometry::Earth, true, 60.0, 2500.0, -180.0, 40.0, 9,
         -1},
        {"flat frame", Geometry::Flat, false, 100.0, 350.0, -170.0, 20.0, 17, 0},
        {"earth, below the ground", Geometry::Earth, true, -30.0, 300.0, -180.0, 30.0, 12, -1},
        {"flat, on the ground", Geometry::Flat, true, 0.0, 100.0, -180.0, 90.0, 4, -1},
        {"one azimuth", Geometry::Earth, false, 130.0, 200.0, 12.25, 10.0, 1, -1},
    };
    Seen all;
    for (const GridCase& c : cases) {
        CompareOnGrid(in, c, all);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(all.finite, 1000);
    EXPECT_GT(all.infinite, 100);  // mirror points on or below the stations' horizon
    EXPECT_GT(all.walled, 100);    // the walls take part
}

// A non-finite azimuth gives infinity, as Evaluate does, without spoiling its lane's pair.
TEST(EarthFitGrid, NonFiniteAzimuthIsInfinityAlone) {
    const melvo::test::EarthSimData sim = melvo::test::SimulateEarth(RangedEvent());
    const EarthFitInput in = melvo::earthfit::BuildEarthFitInput(sim.stations, sim.combs, sim.sel);
    const Problem p = MakeProblem(in, EarthFitSettings{});
    GridAzimuths az = GridAzimuths::Steps(30.0, 10.0, 2);
    az.phiDeg[0] = NAN;
    az.cosPhi[0] = std::cos(az.phiDeg[0]);
    az.sinPhi[0] = std::sin(az.phiDeg[0]);
    az.finite[0] = false;
    const Frame f = MakeFrame(p, sim.lonDeg, sim.latDeg, 95.0);
    double out[2] = {0, 0};
    EvaluateAzimuths(p, f, az, out, 2);
    EXPECT_TRUE(std::isinf(out[0]));
    EXPECT_EQ(out[1], Evaluate(p, f, 40.0, nullptr, nullptr));
    EXPECT_TRUE(std::isfinite(out[1]));
}

}  // namespace
