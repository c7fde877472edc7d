#include <gtest/gtest.h>

#include <cmath>

#include "plot/trailgeometry.h"

using namespace melvo;

TEST(TrailGeometry, HeadLengthGrowsWithSpeedAndZeroSpeedIsOne) {
    struct Case {
        double v, head;
    };
    const Case cases[] = {{10, 10}, {15, 20}, {20, 20}, {20.5, 30}, {0, 10}, {60, 30}};
    for (const Case& c : cases) EXPECT_EQ(HeadLengthKm(c.v), c.head) << c.v;
    EXPECT_EQ(DrawingSpeed(0.0), 1.0);
    EXPECT_EQ(DrawingSpeed(-3.0), -3.0);
    EXPECT_EQ(DrawingSpeed(25.0), 25.0);
}

TEST(TrailGeometry, ArrowCoversOneSecondEachSideWithTheHeadAtTheLeadingEnd) {
    // North-bound at 15 km/s through (10, 20): a 20 km head whose barbs point back
    // south-west and south-east at 30 degrees from the trail.
    const TrailArrow a = MakeTrailArrow(10, 20, 90, 15);
    const double back = 20 * std::cos(30 * 3.14159265358979323846 / 180);
    struct Pt {
        const char* name;
        KmPoint got, want;
    };
    const Pt pts[] = {{"M", a.m, {10, 20}},
                      {"tail", a.t0, {10, 5}},
                      {"tip", a.t1, {10, 35}},
                      {"barb1", a.b1, {0, 35 - back}},
                      {"barb2", a.b2, {20, 35 - back}}};
    for (const Pt& p : pts) {
        EXPECT_NEAR(p.got.x, p.want.x, 1e-9) << p.name;
        EXPECT_NEAR(p.got.y, p.want.y, 1e-9) << p.name;
    }
}

TEST(TrailGeometry, PairLineGivesTheComputedTimeRelativeToPairOne) {
    EXPECT_EQ(PairTableLine(0.5, 30.0, 10.0, 20.0, 250.25, " S1->R2"),
              "   0.500    1.000  250.250  S1->R2");
    EXPECT_EQ(PairTableLine(-0.25, 4.0, 10.0, 1.0, 1000.0, "X"), "  -0.250   -6.000 1000.000 X");
}
