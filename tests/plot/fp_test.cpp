#include "plot/fp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace melvo;
using UryuseiNew::TVector;

namespace {
TVector V3(double x, double y, double z) {
    TVector v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

struct Ground {
    double x, y;
};
std::vector<Ground> GroundPoints(const FpGeometry& g, int* passes = nullptr) {
    std::vector<Ground> out;
    const int n = ForEachFpGroundPoint(g, [&out](double x, double y) { out.push_back({x, y}); });
    if (passes) *passes = n;
    return out;
}
}  // namespace

TEST(FpGeometry, AtTimeZeroTheMeteorIsAtTheMirrorPoint) {
    const FpGeometry g = MakeFpGeometry(V3(10, 20, 90), 30, 40, 25, 0, -50, 30);
    EXPECT_EQ(g.P.x, 10);
    EXPECT_EQ(g.P.y, 20);
    EXPECT_EQ(g.P.z, 90);
    EXPECT_EQ(FpReportLines(g, "SRCA")[2], "M     =(  10.0,  20.0,  90.0)");
    EXPECT_EQ(FpMeteorLine(g), "M     =(  10.0,  20.0,  90.0)");
}

TEST(FpGeometry, TheMeteorMovesAlongTheTrail) {
    // North-bound, 30 degrees down, 20 km/s for 1.5 s.
    const FpGeometry g = MakeFpGeometry(V3(0, 0, 100), 90, 30, 20, 1500, 0, 0);
    EXPECT_DOUBLE_EQ(g.tSec, 1.5);
    EXPECT_NEAR(g.P.x, 0, 1e-9);
    EXPECT_NEAR(g.P.y, 30 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(g.P.z, 100 - 15, 1e-9);
}

TEST(FpGeometry, PerpendicularIncidenceGivesTheGroundLineUnderThePlane) {
    // Trail along x, P above the origin, source 100 km south: the cone is the plane x = 0.
    const FpGeometry g = MakeFpGeometry(V3(0, 0, 100), 0, 0, 30, 0, 0, -100);
    const std::vector<std::string> want = {
        "TEST      0.0   -100.0  0.000",
        "hiseki=(   1.0,   0.0,   0.0)",
        "M     =(   0.0,   0.0, 100.0)",
        " SM   =(   0.000, 100.000, 100.000)",
        "nsk   = 0.000 nskD= 1.000",
        "eZ    =(   0.000,   0.707,   0.707)",
        "hiseki=(   1.000,   0.000,   0.000)",
        "ePerp1=(   0.000,   0.707,  -0.707) ... eSM x hiseki",
        "ePerp2=(   0.000,   0.707,   0.707) ... hiseki x eP1",
    };
    EXPECT_EQ(FpReportLines(g, "TEST"), want);

    const TVector d90 = FpConeDirection(g, 90);
    EXPECT_NEAR(d90.x, g.eSM.x, 1e-12);
    EXPECT_NEAR(d90.y, g.eSM.y, 1e-12);
    EXPECT_NEAR(d90.z, g.eSM.z, 1e-12);

    int passes = 0;
    const auto pts = GroundPoints(g, &passes);
    EXPECT_EQ(passes, 1801);
    EXPECT_GT(pts.size(), 850u);
    EXPECT_LT(pts.size(), 950u);
    for (const Ground& p : pts) EXPECT_NEAR(p.x, 0.0, 1e-9);
    // The ray mirrored straight back to the source is among them (a = 180 hits (0, -100)).
    bool backToSource = false;
    for (const Ground& p : pts) backToSource |= std::fabs(p.y + 100) < 1e-6;
    EXPECT_TRUE(backToSource);
}

TEST(FpGeometry, EveryGroundPointObeysTheMirrorLaw) {
    const FpGeometry g = MakeFpGeometry(V3(10, 20, 95), 30, 40, 25, 400, -50, 30);
    const auto pts = GroundPoints(g);
    ASSERT_FALSE(pts.empty());
    for (const Ground& p : pts) {
        TVector d, u;
        UryuseiNew::VecDiffUnit(V3(p.x, p.y, 0), g.P, d, u);
        EXPECT_NEAR(UryuseiNew::Naisek(u, g.e), g.nsk, 1e-9);
    }
}

TEST(FpGeometry, DegenerateGeometriesDrawNothing) {
    // Source at P (a mirror point on the ground above the source itself).
    const FpGeometry atSource = MakeFpGeometry(V3(5, 5, 0), 0, 0, 20, 0, 5, 5);
    EXPECT_EQ(atSource.eSM.x, 0);
    EXPECT_EQ(atSource.eSM.y, 0);
    EXPECT_EQ(atSource.eSM.z, 0);
    int passes = 0;
    EXPECT_TRUE(GroundPoints(atSource, &passes).empty());
    EXPECT_EQ(passes, 1801);

    // A meteor that flew on below the ground has no FP.
    const FpGeometry below = MakeFpGeometry(V3(0, 0, 10), 0, 45, 20, 2000, 0, -100);
    ASSERT_LT(below.P.z, 0);
    EXPECT_TRUE(GroundPoints(below).empty());
}
