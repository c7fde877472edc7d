#include "sky/orbitelements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "sky/meteororbit.h"
#include "sky/tolerance.h"

using namespace melvo;
using melvo::testing::Vvd;
using melvo::testing::VvdDeg;

namespace {

constexpr double kAuKm = 149597870.7;
constexpr double kRad = std::numbers::pi / 180.0;

/// Forward conversion for the truth: elements and true anomaly to a heliocentric state, by
/// the perifocal frame turned by node, inclination and argument of perihelion.
void StateOf(const OrbitElements& o, double trueAnomalyDeg, double r[3], double v[3]) {
    const double p = o.qAu * (1.0 + o.e) * kAuKm;
    const double nu = trueAnomalyDeg * kRad;
    const double rad = p / (1.0 + o.e * std::cos(nu));
    const double px = rad * std::cos(nu), py = rad * std::sin(nu);
    const double k = std::sqrt(kGmSunKm3s2 / p);
    const double vx = -k * std::sin(nu), vy = k * (o.e + std::cos(nu));
    const double W = o.nodeDeg * kRad, i = o.iDeg * kRad, w = o.omegaDeg * kRad;
    const double P[3] = {std::cos(W) * std::cos(w) - std::sin(W) * std::sin(w) * std::cos(i),
                         std::sin(W) * std::cos(w) + std::cos(W) * std::sin(w) * std::cos(i),
                         std::sin(w) * std::sin(i)};
    const double Q[3] = {-std::cos(W) * std::sin(w) - std::sin(W) * std::cos(w) * std::cos(i),
                         -std::sin(W) * std::sin(w) + std::cos(W) * std::cos(w) * std::cos(i),
                         std::cos(w) * std::sin(i)};
    for (int c = 0; c < 3; ++c) {
        r[c] = px * P[c] + py * Q[c];
        v[c] = vx * P[c] + vy * Q[c];
    }
}

OrbitElements Orbit(double q, double e, double i, double w, double node) {
    OrbitElements o;
    o.qAu = q;
    o.e = e;
    o.iDeg = i;
    o.omegaDeg = w;
    o.nodeDeg = node;
    o.aAu = e != 1.0 ? q / (1.0 - e) : INFINITY;
    return o;
}

}  // namespace

TEST(OrbitElements, StatesOfKnownOrbitsGiveTheirElementsBack) {
    struct Case {
        const char* name;
        OrbitElements o;
        double nuDeg;
    };
    const Case cases[] = {
        {"Halley-like retrograde", Orbit(0.586, 0.967, 162.3, 111.3, 58.4), 40.0},
        {"Geminid-like at its node", Orbit(0.14, 0.89, 23.9, 324.3, 265.2), -20.0},
        {"polar orbit", Orbit(0.9, 0.5, 90.0, 200.0, 140.0), 100.0},
        {"hyperbolic", Orbit(0.8, 1.3, 40.0, 30.0, 300.0), 60.0},
        {"omega in the fourth quadrant, node near 360", Orbit(1.0, 0.3, 10.0, 350.0, 359.5), 5.0},
    };
    for (const Case& c : cases) {
        double r[3], v[3];
        StateOf(c.o, c.nuDeg, r, v);
        const OrbitElements got = ElementsOfState(r, v, kGmSunKm3s2);
        const std::string f = std::string("ElementsOfState, ") + c.name;
        Vvd(got.qAu, c.o.qAu, 1e-9, f, "q");
        Vvd(got.e, c.o.e, 1e-9, f, "e");
        Vvd(got.iDeg, c.o.iDeg, 1e-7, f, "i");
        VvdDeg(got.omegaDeg, c.o.omegaDeg, 1e-7, f, "omega");
        VvdDeg(got.nodeDeg, c.o.nodeDeg, 1e-7, f, "node");
        Vvd(got.aAu, c.o.aAu, 1e-7 * std::fabs(c.o.aAu), f, "a");
        if (c.o.e < 1.0)
            Vvd(got.bigQAu, c.o.aAu * (1.0 + c.o.e), 1e-7 * c.o.aAu, f, "Q");
        else
            EXPECT_TRUE(std::isinf(got.bigQAu)) << f;
    }
}

TEST(OrbitElements, TisserandOfJupiterAndOfOrbitsBeyond) {
    OrbitElements jupiter = Orbit(kJupiterAu, 0.0, 0.0, 0.0, 0.0);
    Vvd(TisserandOf(jupiter, kJupiterAu), 3.0, 1e-12, "TisserandOf", "Jupiter itself");
    // A retrograde orbit in the plane: aJ/a - 2 sqrt(a/aJ) at e = 0.
    OrbitElements retro = Orbit(2.0, 0.0, 180.0, 0.0, 0.0);
    Vvd(TisserandOf(retro, kJupiterAu), kJupiterAu / 2.0 - 2.0 * std::sqrt(2.0 / kJupiterAu), 1e-12,
        "TisserandOf", "retrograde circle");
    // A hyperbola: 1/a negative, p = q (1 + e).
    OrbitElements hyp = Orbit(1.0, 1.5, 60.0, 0.0, 0.0);
    Vvd(TisserandOf(hyp, kJupiterAu), kJupiterAu / -2.0 + std::sqrt(2.5 / kJupiterAu), 1e-12,
        "TisserandOf", "hyperbola");
}

// Coplanar orbits, worked by hand: the plane terms vanish and the perihelion-longitude
// difference is the sum of the omega and node differences, the node difference taken the
// short way round.
TEST(DCriteria, HandWorkedCoplanarPair) {
    const OrbitElements a = Orbit(1.0, 0.5, 0.0, 10.0, 20.0);
    const OrbitElements b = Orbit(0.9, 0.6, 0.0, 20.0, 30.0);
    // D_SH^2 = 0.1^2 + 0.1^2 + 0.55^2 (2 sin 10 deg)^2
    Vvd(DSouthworthHawkins(a, b), 0.23766776, 1e-8, "DSouthworthHawkins", "coplanar");
    // D_H^2 = 0.1^2 + (0.1/1.9)^2 + 0.55^2 (2 sin 10 deg)^2
    Vvd(DJopek(a, b), 0.22193704, 1e-8, "DJopek", "coplanar");
    // D_D^2 = (0.1/1.1)^2 + (0.1/1.9)^2 + 0 + 0.55^2 (20/180)^2
    Vvd(DDrummond(a, b), 0.12152824, 1e-8, "DDrummond", "coplanar");
    // Identical orbits, and symmetry.
    EXPECT_NEAR(DSouthworthHawkins(a, a), 0.0, 1e-12);
    EXPECT_NEAR(DDrummond(b, b), 0.0, 1e-12);
    EXPECT_NEAR(DJopek(a, b), DJopek(b, a), 1e-12);
    EXPECT_NEAR(DSouthworthHawkins(a, b), DSouthworthHawkins(b, a), 1e-12);
}

// The criteria depend on the node difference on the circle only: nodes of 350 and 10 deg are
// 20 deg apart, as 10 and 30 are. Without the sign rule the node term of the pair across 0
// would count the long way round.
TEST(DCriteria, NodeDifferenceBeyond180TakesTheShortWay) {
    for (const double inc : {0.0, 25.0, 150.0}) {
        const OrbitElements ref = Orbit(0.6, 0.9, inc, 80.0, 10.0);
        const OrbitElements refB = Orbit(0.55, 0.92, inc + 3.0, 85.0, 30.0);
        const double dsh = DSouthworthHawkins(ref, refB), dh = DJopek(ref, refB),
                     dd = DDrummond(ref, refB);
        // B's node 20 deg after A's; the first two pairs straddle 0/360.
        for (const double nodeA : {350.0, 359.9, 170.0, 0.5}) {
            OrbitElements a = ref, b = refB;
            a.nodeDeg = nodeA;
            b.nodeDeg = std::fmod(nodeA + 20.0, 360.0);
            const std::string f = "nodes " + std::to_string(a.nodeDeg) + " / " +
                                  std::to_string(b.nodeDeg) + ", i " + std::to_string(inc);
            Vvd(DSouthworthHawkins(a, b), dsh, 1e-9, f, "D_SH");
            Vvd(DJopek(a, b), dh, 1e-9, f, "D_H");
            Vvd(DDrummond(a, b), dd, 1e-9, f, "D_D");
            Vvd(DJopek(b, a), dh, 1e-9, f, "D_H, the pair reversed");
        }
    }
}
