#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/trailsim.h"
#include "model/uryuseinew.h"

using namespace UryuseiNew;

namespace {

TVector V(double x, double y, double z) {
    return {x, y, z, 0.0};
}

}  // namespace

TEST(CalThetaSR, ElevationOfTheSpecularTrail) {
    struct Case {
        const char* name;
        TVector S, M, R;
        double phi, theta, tol;
    };
    const Case cases[] = {
        {"horizontal above the midpoint", V(0, 0, 0), V(50, 0, 100), V(100, 0, 0), 0, 0.0, 1e-12},
        {"rising while travelling east", V(0, 0, 0), V(20, 0, 100), V(100, 0, 0), 0, -13.675, 5e-4},
        {"descending while travelling west", V(0, 0, 0), V(20, 0, 100), V(100, 0, 0), 180, 13.675,
         5e-4},
        {"mirror point on the ground", V(0, 0, 0), V(20, 0, 0), V(100, 0, 0), 30, 888.0, 0},
        {"mirror point below the ground", V(0, 0, 0), V(20, 5, -1), V(100, 0, 0), 30, 888.0, 0},
        {"both distances zero", V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), 0, 888.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double th = CalThetaSR(c.S, c.M, c.R, c.phi);
        if (c.tol == 0)
            EXPECT_EQ(th, c.theta);
        else
            EXPECT_NEAR(th, c.theta, c.tol);
        EXPECT_EQ(CalThetaSR(c.R, c.M, c.S, c.phi), th) << "source and receiver swapped";
    }
}

TEST(CalThetaSR, TrailReflectsAtTheMirrorPointForAnyGeometry) {
    // Independent check: the path source -> trail -> receiver is shortest at M itself.
    const TVector S = V(-37, 12, 0), R = V(140, -65, 0);
    for (double phi : {-170.0, -95.0, -20.0, 0.0, 33.0, 90.0, 151.0, 240.0}) {
        for (const TVector& M : {V(10, 20, 90), V(-80, 60, 110), V(200, -150, 75)}) {
            const double th = CalThetaSR(S, M, R, phi);
            ASSERT_GT(th, -90.0);
            ASSERT_LT(th, 90.0);
            const trailsim::Trail tr{{M.x, M.y, M.z}, phi, th};
            EXPECT_NEAR(trailsim::SpecularS(tr, {S.x, S.y, 0}, {R.x, R.y, 0}), 0.0, 1e-5)
                << "phi " << phi << " M " << M.x << "," << M.y;
        }
    }
}

TEST(PerpFoot, FootDistanceAndCheck) {
    struct Case {
        const char* name;
        TVector P, M;
        double phi, theta;
        double t;
        TVector H;
        double dist;
    };
    const Case cases[] = {
        {"horizontal trail east", V(30, 40, 0), V(0, 0, 100), 0, 0, 30, V(30, 0, 100),
         std::sqrt(40.0 * 40 + 100 * 100)},
        {"vertical trail over the station", V(12, -7, 0), V(12, -7, 90), 77, 90, 90, V(12, -7, 0),
         0},
        {"horizontal trail north", V(5, 50, 0), V(5, 0, 80), 90, 0, 50, V(5, 50, 80), 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVector H;
        double t = 0, dist = 0, chk = 0;
        PerpFoot(c.P, c.M, H, c.phi, c.theta, t, dist, chk);
        EXPECT_NEAR(t, c.t, 1e-9);
        EXPECT_NEAR(H.x, c.H.x, 1e-9);
        EXPECT_NEAR(H.y, c.H.y, 1e-9);
        EXPECT_NEAR(H.z, c.H.z, 1e-9);
        EXPECT_NEAR(dist, c.dist, 1e-9);
        EXPECT_NEAR(chk, 0.0, 1e-9);
    }
}

TEST(PerpFoot, FollowsItsFormulaToTheLastBit) {
    // t = (P.x - M.x) cos theta cos phi + (P.y - M.y) cos theta sin phi + M.z sin theta,
    // H = M + t e and chk = (H - P) . e, each product taken from left to right. A kernel
    // that multiplies by a precomputed cos theta cos phi differs in the last bit here.
    struct Case {
        double px, phi, theta;
    };
    const TVector M = V(20, -10, 95);
    for (const Case& c :
         {Case{-100, 7, 1}, Case{-100, 7, 67}, Case{-100, 14, 13}, Case{-100, 14, 31}}) {
        SCOPED_TRACE(c.phi);
        const TVector P = V(c.px, 40, 0);
        const double r = std::numbers::pi / 180;
        const double cp = std::cos(c.phi * r), sp = std::sin(c.phi * r);
        const double ct = std::cos(c.theta * r), st = std::sin(c.theta * r);
        const double t = (P.x - M.x) * ct * cp + (P.y - M.y) * ct * sp + M.z * st;
        const TVector H = V(M.x + t * ct * cp, M.y + t * ct * sp, M.z - t * st);
        const double chk = (H.x - P.x) * ct * cp + (H.y - P.y) * ct * sp - (H.z - P.z) * st;
        TVector gotH;
        double gotT = 0, gotDist = 0, gotChk = 0;
        PerpFoot(P, M, gotH, c.phi, c.theta, gotT, gotDist, gotChk);
        EXPECT_EQ(gotT, t);
        EXPECT_EQ(gotH.x, H.x);
        EXPECT_EQ(gotH.y, H.y);
        EXPECT_EQ(gotH.z, H.z);
        EXPECT_EQ(gotDist, VecDist(P, H));
        EXPECT_EQ(gotChk, chk);
    }
}

TEST(PerpFoot, AgreesWithTheSpecularPositionFoundByMinimisingThePath) {
    // The specular position from the feet agrees with the numerical shortest path.
    const TVector S = V(0, 0, 0), R = V(173, -44, 0);
    for (double theta : {5.0, 30.0, 62.0}) {
        for (double phi : {-120.0, 15.0, 200.0}) {
            const TVector M = V(40, -30, 95);
            TVector HS, HR;
            double tS = 0, dS = 0, tR = 0, dR = 0, chk = 0;
            PerpFoot(S, M, HS, phi, theta, tS, dS, chk);
            PerpFoot(R, M, HR, phi, theta, tR, dR, chk);
            double q = 0;
            ASSERT_TRUE(SpecularPosition(tS, dS, tR, dR, q));
            const trailsim::Trail tr{{M.x, M.y, M.z}, phi, theta};
            EXPECT_NEAR(q, trailsim::SpecularS(tr, {S.x, S.y, 0}, {R.x, R.y, 0}), 1e-5);
        }
    }
    double q = 42;
    EXPECT_FALSE(SpecularPosition(3, 0, -2, 0, q)) << "both stations on the trail line";
    EXPECT_EQ(q, 42);
}

TEST(VectorRoutines, ProductsDifferencesAndDegenerateInputs) {
    TVector C;
    VecCross(V(1, 0, 0), V(0, 1, 0), C);
    EXPECT_EQ(C.z, 1.0);
    EXPECT_EQ(C.len, 1.0);
    VecCross(V(2, 0, 0), V(0, 3, 0), C);
    EXPECT_EQ(C.z, 6.0);
    EXPECT_EQ(C.len, 6.0);
    UnitCross(V(2, 0, 0), V(0, 3, 0), C);
    EXPECT_EQ(C.z, 1.0);
    EXPECT_EQ(C.len, 1.0);
    UnitCross(V(1, 2, 3), V(2, 4, 6), C);
    EXPECT_EQ(C.x, 0.0);
    EXPECT_EQ(C.y, 0.0);
    EXPECT_EQ(C.z, 0.0);
    EXPECT_EQ(C.len, 1.0);

    TVector D, U;
    VecDiffUnit(V(4, 6, 3), V(1, 2, 3), D, U);
    EXPECT_EQ(D.x, 3.0);
    EXPECT_EQ(D.y, 4.0);
    EXPECT_EQ(D.len, 5.0);
    EXPECT_DOUBLE_EQ(U.x, 0.6);
    EXPECT_DOUBLE_EQ(U.y, 0.8);
    EXPECT_EQ(U.len, 1.0);
    VecDiffUnit(V(7, 8, 9), V(7, 8, 9), D, U);
    EXPECT_EQ(D.len, 0.0);
    EXPECT_EQ(U.x, 0.0);
    EXPECT_EQ(U.y, 0.0);
    EXPECT_EQ(U.z, 0.0);
    EXPECT_EQ(U.len, 1.0);

    EXPECT_EQ(Naisek(V(1, 2, 3), V(4, -5, 6)), 12.0);
    EXPECT_EQ(VecLen(V(2, 3, 6)), 7.0);
    EXPECT_EQ(VecDist(V(1, 1, 1), V(3, 4, 7)), 7.0);
}
