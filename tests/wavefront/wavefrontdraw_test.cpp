#include "wavefront/wavefrontdraw.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace melvo::wavefront;

namespace {

/// A map whose pixel (300, 300) lies at the origin, kmPerPixelX km per column, with rows
/// growing south.
melvo::MapGeoref Map(double kmPerPixelX, double kmPerPixelY) {
    melvo::MapGeoref g;
    g.mapRefB.x = 300.0;
    g.mapRefB.y = 300.0;
    g.kmPerPixelX = kmPerPixelX;
    g.kmPerPixelY = kmPerPixelY;
    return g;
}

Ulonlat::Tgeopos Km(double x, double y) {
    Ulonlat::Tgeopos p;
    p.x = x;
    p.y = y;
    return p;
}

void ExpectSegment(const PixelSegment& s, int x1, int y1, int x2, int y2, const char* name) {
    EXPECT_EQ(s.x1, x1) << name;
    EXPECT_EQ(s.y1, y1) << name;
    EXPECT_EQ(s.x2, x2) << name;
    EXPECT_EQ(s.y2, y2) << name;
}

}  // namespace

TEST(ArrowEndKm, PointsInTheDirectionOfTravel) {
    struct Case {
        const char* name;
        double phi, ex, ey;
    };
    const Case cases[] = {
        {"east", 0.0, 12.0, 3.0},
        {"north", 90.0, 2.0, 13.0},
        {"west", 180.0, -8.0, 3.0},
        {"south", -90.0, 2.0, -7.0},
        {"north-east", 45.0, 2.0 + 5 * std::sqrt(2.0), 3.0 + 5 * std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        const PointKm e = ArrowEndKm({2.0, 3.0}, c.phi, 20.0, 0.5);
        EXPECT_NEAR(e.x, c.ex, 1e-12) << c.name;
        EXPECT_NEAR(e.y, c.ey, 1e-12) << c.name;
    }
}

TEST(WavefrontEndsKm, LiesAcrossTheMotionThroughTheMovedCentre) {
    const auto north = WavefrontEndsKm({2.0, 3.0}, 90.0, 20.0, 0.0, 50.0);
    EXPECT_NEAR(north.first.x, 52.0, 1e-12);
    EXPECT_NEAR(north.first.y, 3.0, 1e-12);
    EXPECT_NEAR(north.second.x, -48.0, 1e-12);
    EXPECT_NEAR(north.second.y, 3.0, 1e-12);

    // Moving east for half a second at 20 km/s: a north-south line 10 km east of the centre.
    const auto east = WavefrontEndsKm({2.0, 3.0}, 0.0, 20.0, 0.5, 50.0);
    EXPECT_NEAR(east.first.x, 12.0, 1e-12);
    EXPECT_NEAR(east.first.y, -47.0, 1e-12);
    EXPECT_NEAR(east.second.x, 12.0, 1e-12);
    EXPECT_NEAR(east.second.y, 53.0, 1e-12);
}

TEST(ArrowPixels, ArrowIsVelPixelsLongAtTheXScale) {
    const Ulonlat::Tgeopos origin;
    const auto square = Map(0.5, -0.5);
    const auto centre = Km(10.0, 20.0);  // pixel (320, 260)
    ExpectSegment(ArrowPixels(square, origin, centre, 90.0, 40.0), 320, 260, 320, 220, "north");
    ExpectSegment(ArrowPixels(square, origin, centre, 0.0, 40.0), 320, 260, 360, 260, "east");
    ExpectSegment(ArrowPixels(square, origin, centre, 180.0, 25.0), 320, 260, 295, 260, "west");
    // Rows at another scale: the length is measured along x, so north arrows shrink.
    ExpectSegment(ArrowPixels(Map(0.5, -0.8), origin, centre, 90.0, 40.0), 320, 275, 320, 250,
                  "flat rows");
}

TEST(WavefrontPixels, LinesAre400PixelsLongAndMoveWithTime) {
    const Ulonlat::Tgeopos origin;
    const auto map = Map(0.5, -0.5);
    const auto centre = Km(10.0, 20.0);  // pixel (320, 260)
    ExpectSegment(WavefrontPixels(map, origin, centre, 90.0, 40.0, 0.0), 520, 260, 120, 260,
                  "north, t 0");
    // 40 km/s for 0.5 s is 20 km, 40 pixels north.
    ExpectSegment(WavefrontPixels(map, origin, centre, 90.0, 40.0, 0.5), 520, 220, 120, 220,
                  "north, t 0.5");
    ExpectSegment(WavefrontPixels(map, origin, centre, 0.0, 40.0, -1.0), 240, 460, 240, 60,
                  "east, t -1");
}

TEST(PlanAnimation, FrameTimes) {
    struct Case {
        const char* name;
        double t1, t2, dt;
        std::vector<double> times;
    };
    const Case cases[] = {
        {"defaults", -1.0, 1.0, 0.5, {-1.0, -0.5, 0.0, 0.5, 1.0}},
        {"exchanged range", 1.0, -1.0, 0.5, {-1.0, -0.5, 0.0, 0.5, 1.0}},
        {"dt 0.3", -1.0, 1.0, 0.3, {-1.0, -0.7, -0.4, -0.1, 0.2, 0.5, 0.8}},
        {"single time", 2.0, 2.0, 1.0, {2.0}},
    };
    for (const Case& c : cases) {
        const AnimationPlan p = PlanAnimation(c.t1, c.t2, c.dt);
        EXPECT_TRUE(p.refusal.empty()) << c.name;
        ASSERT_EQ(p.timesSec.size(), c.times.size()) << c.name;
        for (std::size_t k = 0; k < c.times.size(); ++k)
            EXPECT_NEAR(p.timesSec[k], c.times[k], 1e-12) << c.name << " frame " << k;
    }
    EXPECT_EQ(PlanAnimation(0.0, kMaxAnimationFrames - 1.0, 1.0).timesSec.size(),
              static_cast<std::size_t>(kMaxAnimationFrames));
}

TEST(PlanAnimation, RefusesStepsThatNeverEnd) {
    struct Case {
        const char* name;
        double t1, t2, dt;
        const char* refusal;
    };
    const Case cases[] = {
        {"zero step", -1.0, 1.0, 0.0, "animate: dt must be greater than 0"},
        {"negative step", -1.0, 1.0, -0.5, "animate: dt must be greater than 0"},
        {"too many frames", 0.0, 1000.0, 0.5,
         "animate: more than 1000 frames from time1 to time2; choose a larger dt"},
        {"step below the time's resolution", 1e20, 1e20, 1.0,
         "animate: more than 1000 frames from time1 to time2; choose a larger dt"},
    };
    for (const Case& c : cases) {
        const AnimationPlan p = PlanAnimation(c.t1, c.t2, c.dt);
        EXPECT_EQ(p.refusal, c.refusal) << c.name;
        EXPECT_TRUE(p.timesSec.empty()) << c.name;
    }
}
