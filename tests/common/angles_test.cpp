#include "common/angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace melvo;

// The three ways azimuths have always been folded, each kept to the bit: displays fold once
// and keep both ends, the scan's best point folds once into [-180, 180), the automatic fit
// reduces whole turns first.
TEST(Angles, EachFoldKeepsItsRangeAndEnds) {
    struct Case {
        double deg, onceClosed, onceHalfOpen, whole;
    };
    const Case cases[] = {
        {190, -170, -170, -170},  {-190, 170, 170, 170},
        {540, 180, 180, -180},    {180, 180, -180, -180},
        {-180, -180, -180, -180}, {360, 0, 0, 0},
        {45, 45, 45, 45},         {1000, 640, 640, -80},
        {-1000, -640, -640, 80},  {179.999, 179.999, 179.999, 179.999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        EXPECT_DOUBLE_EQ(FoldDegrees(c.deg, Fold::OnceClosed), c.onceClosed);
        EXPECT_DOUBLE_EQ(FoldDegrees(c.deg, Fold::OnceHalfOpen), c.onceHalfOpen);
        EXPECT_DOUBLE_EQ(FoldDegrees(c.deg, Fold::WholeHalfOpen), c.whole);
    }
    EXPECT_TRUE(std::isnan(FoldDegrees(std::nan(""), Fold::WholeHalfOpen)));
    EXPECT_EQ(FoldDegrees(190.0L, Fold::OnceClosed), -170.0L) << "long double as well";
}

// Within (-540, 540) one subtraction of 360 is exact, so folding once and reducing whole turns
// give the same bits away from the ends.
TEST(Angles, OnceAndWholeAgreeToTheBitWithinOneAndAHalfTurns) {
    for (double d = -539.75; d < 540; d += 0.37) {
        if (std::fabs(d) == 180) continue;
        EXPECT_EQ(FoldDegrees(d, Fold::OnceHalfOpen), FoldDegrees(d, Fold::WholeHalfOpen)) << d;
    }
    EXPECT_EQ(kDegToRad * kRadToDeg, 1.0);
}
