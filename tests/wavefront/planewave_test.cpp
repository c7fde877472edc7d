#include "wavefront/planewave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "common/errors.h"

using namespace melvo::wavefront;

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

/// The observers A (0, 0), B (10, 0), C (0, 10) km with the given time texts, all checked.
std::vector<ObserverEcho> Abc(const char* ta, const char* tb, const char* tc) {
    return {{"A", 0.0, 0.0, true, ta}, {"B", 10.0, 0.0, true, tb}, {"C", 0.0, 10.0, true, tc}};
}

/// Echo time of a plane front through (0, 0) at t0, moving toward phiDeg at velKmPerSec.
double PlaneTime(double x, double y, double phiDeg, double velKmPerSec, double t0) {
    return t0 +
           (x * std::cos(phiDeg * kRadPerDeg) + y * std::sin(phiDeg * kRadPerDeg)) / velKmPerSec;
}

std::string TimeText(double t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", t);
    return buf;
}

/// Observers at seeded random places with times of the given front (plus seeded noise).
std::vector<ObserverEcho> RandomObservers(std::mt19937& rng, int n, double phiDeg, double vel,
                                          double noiseSec) {
    std::uniform_real_distribution<double> pos(-120.0, 120.0);
    std::normal_distribution<double> noise(0.0, noiseSec > 0.0 ? noiseSec : 1.0);
    std::vector<ObserverEcho> obs;
    for (int k = 0; k < n; ++k) {
        const double x = pos(rng), y = pos(rng);
        double t = PlaneTime(x, y, phiDeg, vel, 100.0);
        if (noiseSec > 0.0) t += noise(rng);
        obs.push_back({"O" + std::to_string(k + 1), x, y, true, TimeText(t)});
    }
    return obs;
}

double AngleDiffDeg(double a, double b) {
    return std::remainder(a - b, 360.0);
}

}  // namespace

// ------------------------------------------------------------------ three-station solution

TEST(Solve3Point, DirectionAndSpeedOfTheTextbookCases) {
    struct Case {
        const char* name;
        double ta, tb, tc;
        bool ok;
        double phiDeg, vel;
    };
    const Case cases[] = {
        {"east", 10.0, 10.2, 10.0, true, 0.0, 50.0},
        {"north", 10.0, 10.0, 10.2, true, 90.0, 50.0},
        {"west", 10.2, 10.0, 10.2, true, 180.0, 50.0},
        {"south-west", 10.2, 10.0, 10.0, true, -135.0, 50.0 / std::sqrt(2.0)},
        {"equal times", 10.0, 10.0, 10.0, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const PlaneSolution s = Solve3Point({0, 0, c.ta}, {10, 0, c.tb}, {0, 10, c.tc});
        ASSERT_EQ(s.ok, c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_NEAR(std::fabs(AngleDiffDeg(s.phiDeg, c.phiDeg)), 0.0, 1e-9) << c.name;
        EXPECT_NEAR(s.velKmPerSec, c.vel, 1e-9) << c.name;
    }
}

TEST(Solve3Point, ObserversOnOneLineHaveNoSolution) {
    // Exactly on the x axis the determinant is 0; on a slanted line through awkward decimal
    // positions it is rounding noise, which must not yield a direction either.
    const double px = 12.3, py = -45.6, ux = 0.37, uy = 0.91;
    const EchoPoint slanted[3] = {
        {px, py, 10.0}, {px + 1.7 * ux, py + 1.7 * uy, 10.3}, {px + 3.1 * ux, py + 3.1 * uy, 10.1}};
    const double a11 = slanted[1].xKm - slanted[0].xKm, a12 = slanted[1].yKm - slanted[0].yKm;
    const double a21 = slanted[2].xKm - slanted[0].xKm, a22 = slanted[2].yKm - slanted[0].yKm;
    ASSERT_NE(a11 * a22 - a12 * a21, 0.0) << "the case must carry rounding noise";

    EXPECT_FALSE(Solve3Point({0, 0, 10.0}, {10, 0, 10.2}, {20, 0, 10.1}).ok);
    EXPECT_FALSE(Solve3Point(slanted[0], slanted[1], slanted[2]).ok);
}

TEST(Solve3Point, RecoversAKnownFront) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> phi(-179.0, 179.0), vel(10.0, 70.0);
    for (int trial = 0; trial < 20; ++trial) {
        const double truePhi = phi(rng), trueVel = vel(rng);
        const auto obs = RandomObservers(rng, 3, truePhi, trueVel, 0.0);
        std::vector<EchoPoint> p;
        for (const auto& o : obs) p.push_back({o.xKm, o.yKm, std::stod(o.timeText)});
        const PlaneSolution s = Solve3Point(p[0], p[1], p[2]);
        ASSERT_TRUE(s.ok) << trial;
        EXPECT_NEAR(AngleDiffDeg(s.phiDeg, truePhi), 0.0, 1e-7) << trial;
        EXPECT_NEAR(s.velKmPerSec, trueVel, 1e-7 * trueVel) << trial;
    }
}

// ------------------------------------------------------------------ combinations

TEST(MakeCombinations, ListsAndStoresTheAbcExample) {
    const CombinationListing l = MakeCombinations("SRC1", Abc("10.0", "10.2", "10.0"));
    const std::vector<std::string> expected = {"Determine phi,V from 3-point obs", "1 2 3 A B C ",
                                               "phi=     0.0 V=    50.0"};
    EXPECT_EQ(l.lines, expected);
    ASSERT_EQ(l.stored.size(), 1u);
    EXPECT_NEAR(l.stored[0].phi, 0.0, 1e-9);
    EXPECT_NEAR(l.stored[0].vel, 50.0, 1e-9);
    EXPECT_EQ(l.stored[0].comment, "SRC1+A/B/C");
    EXPECT_EQ(l.unstored, 0);
}

TEST(MakeCombinations, EnumeratesCheckedTriplesInAscendingOrder) {
    std::vector<ObserverEcho> obs = Abc("10.0", "10.2", "10.0");
    obs.push_back({"D", 10.0, 10.0, true, "10.2"});
    auto tripleLines = [](const CombinationListing& l) {
        std::vector<std::string> t;
        for (std::size_t k = 1; k < l.lines.size(); k += 2) t.push_back(l.lines[k]);
        return t;
    };
    EXPECT_EQ(
        tripleLines(MakeCombinations("S", obs)),
        (std::vector<std::string>{"1 2 3 A B C ", "1 2 4 A B D ", "1 3 4 A C D ", "2 3 4 B C D "}));
    EXPECT_EQ(MakeCombinations("S", obs).stored.size(), 4u);

    obs[1].checked = false;
    const CombinationListing l = MakeCombinations("S", obs);
    EXPECT_EQ(tripleLines(l), std::vector<std::string>{"1 3 4 A C D "});
    ASSERT_EQ(l.stored.size(), 1u);
    EXPECT_EQ(l.stored[0].comment, "S+A/C/D");
}

TEST(MakeCombinations, TriplesWithoutASolutionGetABlankLine) {
    struct Case {
        const char* name;
        std::vector<ObserverEcho> obs;
    };
    const Case cases[] = {
        {"empty time", Abc("10.0", "  ", "10.0")},
        {"not a number", Abc("10.0", "10.2x", "10.0")},
        {"equal times", Abc("10.0", "10.0", "10.0")},
        {"on one line", {{"A", 0, 0, true, "1"}, {"B", 5, 5, true, "2"}, {"C", 9, 9, true, "4"}}},
    };
    for (const Case& c : cases) {
        const CombinationListing l = MakeCombinations("S", c.obs);
        EXPECT_EQ(l.lines, (std::vector<std::string>{"Determine phi,V from 3-point obs",
                                                     l.lines.at(1), " "}))
            << c.name;
        EXPECT_TRUE(l.stored.empty()) << c.name;
    }
    const auto two = std::vector<ObserverEcho>{{"A", 0, 0, true, "1"}, {"B", 1, 0, true, "2"}};
    EXPECT_EQ(MakeCombinations("S", two).lines,
              std::vector<std::string>{"Determine phi,V from 3-point obs"});
}

TEST(MakeCombinations, KeepsTenSolutionsAndListsTheRest) {
    std::mt19937 rng(11);
    const auto obs = RandomObservers(rng, 7, 30.0, 40.0, 0.0);  // 35 solvable triples
    const CombinationListing l = MakeCombinations("S", obs);
    ASSERT_EQ(l.lines.size(), 1u + 2u * 35u + 1u);
    EXPECT_EQ(l.stored.size(), static_cast<std::size_t>(kMaxThreePointSolutions));
    EXPECT_EQ(l.unstored, 25);
    EXPECT_EQ(l.lines.back(), "25 further solutions listed but not stored (room for 10)");
    // Every triple, kept or not, is listed with its direction.
    for (std::size_t k = 2; k + 1 < l.lines.size(); k += 2)
        EXPECT_EQ(l.lines[k], "phi=    30.0 V=    40.0") << k;
    EXPECT_EQ(l.stored.back().comment, "S+O1/O4/O5");
}

// ------------------------------------------------------------------ least squares

TEST(LsqFit, NormalEquationsOfTheAbcExample) {
    const LsqFitResult r = LsqFit(Abc("10.0", "10.2", "10.0"));
    const std::vector<std::string> expected = {
        "|  100.000    0.000 | |bx|   |   2.000|",
        "|                   | |  | = |        |",
        "|    0.000  100.000 | |by|   |   0.000|",
        " ",
        "phi=     0.0 V=    50.0",
    };
    EXPECT_EQ(r.lines, expected);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.anyUsed);
    EXPECT_NEAR(r.solution.phi, 0.0, 1e-9);
    EXPECT_NEAR(r.solution.vel, 50.0, 1e-9);
    EXPECT_EQ(r.solution.comment, "LSQ (A B C)");
    EXPECT_DOUBLE_EQ(r.centreXKm, 10.0 / 3.0);
    EXPECT_DOUBLE_EQ(r.centreYKm, 10.0 / 3.0);
}

TEST(LsqFit, FourthObserverOnThePlaneKeepsTheSolution) {
    auto obs = Abc("10.0", "10.2", "10.0");
    obs.push_back({"D", 10.0, 10.0, true, "10.2"});
    const LsqFitResult r = LsqFit(obs);
    const std::vector<std::string> expected = {
        "|  200.000  100.000 | |bx|   |   4.000|",
        "|                   | |  | = |        |",
        "|  100.000  200.000 | |by|   |   2.000|",
        " ",
        "phi=     0.0 V=    50.0",
    };
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(r.solution.comment, "LSQ (A B C D)");
    EXPECT_DOUBLE_EQ(r.centreXKm, 5.0);
    EXPECT_DOUBLE_EQ(r.centreYKm, 5.0);
}

TEST(LsqFit, DegenerateSetsGiveNoSolution) {
    // Two usable observers at awkward positions: the determinant is rounding noise, not 0.
    std::vector<ObserverEcho> two = {{"P", 12.3, -45.6, true, "10.0"},
                                     {"Q", 57.9, 31.4, true, "11.0"},
                                     {"R", 5.0, 5.0, false, "10.5"},
                                     {"S", 9.0, 1.0, true, ""}};
    const double dx = 57.9 - 12.3, dy = 31.4 - (-45.6);
    ASSERT_NE((dx * dx) * (dy * dy) - (dx * dy) * (dx * dy), 0.0);

    const LsqFitResult r = LsqFit(two);
    EXPECT_TRUE(r.anyUsed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_DOUBLE_EQ(r.centreXKm, (12.3 + 57.9) / 2);
    EXPECT_DOUBLE_EQ(r.centreYKm, (-45.6 + 31.4) / 2);

    const LsqFitResult equal = LsqFit(Abc("10.0", "10.0", "10.0"));
    EXPECT_FALSE(equal.ok);
    EXPECT_EQ(equal.lines.size(), 4u);  // the matrix, but no result line

    auto none = Abc("10.0", "10.2", "10.0");
    for (auto& o : none) o.checked = false;
    const LsqFitResult n = LsqFit(none);
    EXPECT_FALSE(n.anyUsed);
    EXPECT_EQ(n.centreXKm, 0.0);
    EXPECT_EQ(n.centreYKm, 0.0);

    // With fewer than three observers in the table nothing is used at all.
    EXPECT_FALSE(LsqFit({{"A", 1, 2, true, "1"}, {"B", 3, 4, true, "2"}}).anyUsed);
}

TEST(LsqFit, NonNumericTimeOfAUsedObserverRaises) {
    EXPECT_THROW(LsqFit(Abc("10.0", "ten", "10.0")), melvo::EConvertError);
    // Unchecked observers are not read.
    auto obs = Abc("10.0", "10.2", "10.0");
    obs.push_back({"D", 3.0, 7.0, false, "ten"});
    EXPECT_TRUE(LsqFit(obs).ok);
}

TEST(LsqFit, RecoversAKnownFrontFromNoisyTimes) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> phi(-179.0, 179.0), vel(15.0, 70.0);
    for (int trial = 0; trial < 20; ++trial) {
        const double truePhi = phi(rng), trueVel = vel(rng);
        const LsqFitResult exact = LsqFit(RandomObservers(rng, 3, truePhi, trueVel, 0.0));
        ASSERT_TRUE(exact.ok);
        EXPECT_NEAR(AngleDiffDeg(exact.solution.phi, truePhi), 0.0, 1e-7) << trial;

        const LsqFitResult noisy = LsqFit(RandomObservers(rng, 8, truePhi, trueVel, 0.002));
        ASSERT_TRUE(noisy.ok);
        EXPECT_NEAR(AngleDiffDeg(noisy.solution.phi, truePhi), 0.0, 1.0) << trial;
        EXPECT_NEAR(noisy.solution.vel, trueVel, 0.03 * trueVel) << trial;
    }
}

TEST(SolutionListText, FormatsPhiVelAndComment) {
    EXPECT_EQ(SolutionListText({-12.345, 41.567, "LSQ (A B)"}), "  -12.3   41.57 LSQ (A B)");
    EXPECT_EQ(SolutionListText({}), "    0.0    0.00 ");
}
