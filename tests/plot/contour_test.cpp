#include "plot/contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

using namespace melvo;

namespace {

std::vector<ContourPiece> Trace(const ContourVertex& A, const ContourVertex& B,
                                const ContourVertex& C, const ContourLevels& lv,
                                double vmin = -5.0) {
    std::vector<ContourPiece> out;
    ContourTriangle(A, B, C, lv, vmin, [&out](const ContourPiece& p) { out.push_back(p); });
    return out;
}

}  // namespace

TEST(ContourLevels, EditsAreNormalisedAndLevelsAddedUp) {
    const ContourLevels defaults = MakeContourLevels(-5, 0, 0.1);
    ASSERT_FALSE(defaults.values.empty());
    EXPECT_EQ(defaults.values.front(), -5.0);
    EXPECT_LE(defaults.values.back(), 0.0);
    EXPECT_GE(defaults.values.size(), 50u);
    EXPECT_LE(defaults.values.size(), 51u);

    struct Case {
        const char* name;
        double l1, l2, k;
    };
    const Case same[] = {{"swapped ends", 0, -5, 0.1}, {"negative interval", -5, 0, -0.1}};
    for (const Case& c : same) {
        const ContourLevels lv = MakeContourLevels(c.l1, c.l2, c.k);
        EXPECT_EQ(lv.lmin, -5.0) << c.name;
        EXPECT_EQ(lv.lmax, 0.0) << c.name;
        EXPECT_EQ(lv.interval, 0.1) << c.name;
        EXPECT_EQ(lv.values, defaults.values) << c.name;
    }

    const ContourLevels decades = MakeContourLevels(-5, 0, 0);
    EXPECT_EQ(decades.interval, 1.0);
    EXPECT_EQ(decades.values, (std::vector<double>{-5, -4, -3, -2, -1, 0}));
}

TEST(ContourLevels, RequestsThatCouldNotFinishAreLimited) {
    const ContourLevels wide = MakeContourLevels(-1e6, 0, 0.1);
    EXPECT_TRUE(wide.tooMany);
    EXPECT_TRUE(wide.values.empty());

    // An interval below the rounding of the level would never move it on.
    const ContourLevels stuck = MakeContourLevels(9.9e50, 9.9e50, 1.0);
    EXPECT_FALSE(stuck.tooMany);
    EXPECT_EQ(stuck.values, std::vector<double>{9.9e50});
}

TEST(ContourColour, CountsIntervalsFromTheMapMinimum) {
    struct Case {
        double level;
        ContourColour want;
    };
    const Case cases[] = {
        {-4.2, ContourColour::Black},   // Round(0.6) = 1
        {-3.9, ContourColour::Green},   // Round(3.6) = 4
        {-3.6, ContourColour::Blue},    // Round(6.6) = 7
        {-3.2, ContourColour::Aqua},    // Round(10.6) = 11
        {-2.9, ContourColour::Yellow},  // Round(13.6) = 14
        {-2.8, ContourColour::Red},     // Round(14.6) = 15
        {-4.5, ContourColour::Red},     // below the minimum: n = -2
    };
    for (const Case& c : cases) EXPECT_EQ(LevelColour(c.level, -4.26, 0.1), c.want) << c.level;
}

TEST(ContourTriangle, OnlyTrianglesInsideTheLevelRangeAreContoured) {
    const ContourLevels lv = MakeContourLevels(-5, 0, 0.1);
    const ContourVertex b{10, 0, -1.0}, c{0, 10, -2.0};
    EXPECT_TRUE(Trace({0, 0, -5.2}, b, c, lv).empty()) << "vertex below level1";
    EXPECT_TRUE(Trace({0, 0, 0.3}, b, c, lv).empty()) << "vertex above level2";
    EXPECT_TRUE(Trace({0, 0, kContourNoValue}, b, c, lv).empty()) << "point without residual";
    EXPECT_FALSE(Trace({0, 0, -4.9}, b, c, lv).empty());
}

TEST(ContourTriangle, LevelsCrossTheEdgesWhereTheValuesSay) {
    const ContourVertex lo{0, 0, -3}, mid{10, 0, -2}, hi{0, 10, -1};
    const ContourLevels lv = MakeContourLevels(-3, -1, 0.5);
    struct Want {
        double level, px, py, qx, qy;
    };
    const Want want[] = {
        {-3.0, 0, 0, 0, 0},    // at lo: a piece of length 0
        {-2.5, 5, 0, 0, 2.5},  // P on lo-mid, Q on lo-hi
        {-2.0, 10, 0, 0, 5},   // at mid, drawn (inclusive)
        {-1.5, 5, 5, 0, 7.5},  // P on mid-hi
        {-1.0, 0, 10, 0, 10},  // at hi, drawn (inclusive)
    };
    // Whatever order the vertices come in, the same pieces come out.
    std::vector<ContourVertex> v{lo, mid, hi};
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.v < b.v; });
    do {
        const auto got = Trace(v[0], v[1], v[2], lv);
        ASSERT_EQ(got.size(), std::size(want));
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(want[k].level);
            EXPECT_NEAR(got[k].level, want[k].level, 1e-12);
            EXPECT_NEAR(got[k].px, want[k].px, 1e-9);
            EXPECT_NEAR(got[k].py, want[k].py, 1e-9);
            EXPECT_NEAR(got[k].qx, want[k].qx, 1e-9);
            EXPECT_NEAR(got[k].qy, want[k].qy, 1e-9);
        }
    } while (std::next_permutation(v.begin(), v.end(), [](auto& a, auto& b) { return a.v < b.v; }));
}

TEST(ContourTriangle, FlatTrianglesGiveFinitePiecesOfLengthZero) {
    const ContourLevels lv = MakeContourLevels(-5, 0, 1);
    const auto flat = Trace({0, 0, -2}, {4, 0, -2}, {0, 4, -2}, lv);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].px, flat[0].qx);
    EXPECT_EQ(flat[0].py, flat[0].qy);
    EXPECT_TRUE(std::isfinite(flat[0].px) && std::isfinite(flat[0].py));

    const auto twoEqual = Trace({0, 0, -3}, {4, 0, -3}, {0, 4, -1}, lv);
    ASSERT_EQ(twoEqual.size(), 3u);  // -3, -2, -1
    for (const auto& p : twoEqual)
        EXPECT_TRUE(std::isfinite(p.px) && std::isfinite(p.qy)) << p.level;
}

namespace {

/// A 3 x 3 grid over three azimuth layers with a few marks, and values outside the filled
/// cells that must not be seen.
std::unique_ptr<ScanStore> SmallStore() {
    auto s = std::make_unique<ScanStore>();
    s->zansaMap.fill(5.0);  // stale values everywhere outside the last scan
    s->nGridX = s->nGridY = 3;
    s->nPhiScan = 1;
    for (int i = -1; i <= 1; ++i)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) s->zansaMap(i, r, c) = -2.0 - 0.1 * (r + c) + 0.5 * i;
    for (int i = -1; i <= 1; ++i) s->zansaMap(i, 2, 2) = kNoResidualMark;
    s->zansaMap(-1, 1, 1) = kNoResidualMark;
    s->zansaMap(kMinimumMapLayer, 4, 4) = 1.25;
    return s;
}

}  // namespace

TEST(ContourStore, ExtremesAndMinimumMapReadOnlyTheFilledCells) {
    auto s = SmallStore();
    const ContourExtremes ex = ScanExtremes(*s);
    EXPECT_DOUBLE_EQ(ex.vmin, -2.0 - 0.1 * 6 - 0.5);  // layer -1, row 3, column 3
    EXPECT_DOUBLE_EQ(ex.vmax, -2.0 - 0.1 * 2 + 0.5);  // layer 1, (1,1); not the stale 5.0
    EXPECT_EQ(ExtremesLabel(ex), "zns min,max->   -3.1   -1.7");

    FillMinimumMap(*s);
    EXPECT_DOUBLE_EQ(s->zansaMap(kMinimumMapLayer, 1, 1), -2.2);  // the -10 mark is skipped
    EXPECT_DOUBLE_EQ(s->zansaMap(kMinimumMapLayer, 3, 1), -2.9);
    EXPECT_EQ(s->zansaMap(kMinimumMapLayer, 2, 2), kContourNoValue);
    EXPECT_EQ(s->zansaMap(kMinimumMapLayer, 4, 4), 1.25) << "written outside the grid";
}

TEST(ContourStore, CountsBeyondTheStoreOrBelowOneReadNothingOutside) {
    auto s = SmallStore();
    s->nPhiScan = 40;  // more azimuth layers than the store has
    s->nGridX = s->nGridY = 500;
    EXPECT_NO_THROW(ScanExtremes(*s));
    EXPECT_NO_THROW(FillMinimumMap(*s));

    s->nGridX = s->nGridY = -3;  // a scan with a negative half-width
    s->nPhiScan = -2;
    const ContourExtremes none = ScanExtremes(*s);
    EXPECT_EQ(none.vmin, kContourVminStart);
    EXPECT_EQ(none.vmax, kContourVmaxStart);
    int pieces = 0;
    TraceContours(*s, MakeContourLevels(-5, 10, 0.1), none.vmin,
                  [&pieces](const ContourPiece&) { ++pieces; });
    EXPECT_EQ(pieces, 0);
}

TEST(ContourStore, SingleRowGridDrawsNothingButFillsTheMinimumMap) {
    auto s = std::make_unique<ScanStore>();
    s->nGridX = s->nGridY = 1;
    s->nPhiScan = 0;
    s->zansaMap(0, 1, 1) = -3.5;
    const ContourExtremes ex = ScanExtremes(*s);
    EXPECT_EQ(ExtremesLabel(ex), "zns min,max->   -3.5   -3.5");
    FillMinimumMap(*s);
    EXPECT_EQ(s->zansaMap(kMinimumMapLayer, 1, 1), -3.5);
    int pieces = 0;
    TraceContours(*s, MakeContourLevels(-5, 0, 0.1), ex.vmin,
                  [&pieces](const ContourPiece&) { ++pieces; });
    EXPECT_EQ(pieces, 0);
}

TEST(ContourStore, ConeShapedResidualGivesClosedRingsAtTheirRadii) {
    // v = -5.1 + 0.2 r over a 25 x 25 grid of 1 km: level -4 lies at r = 5.5 km, level -3 at
    // r = 10.5 km; no grid point lies on either. The triangles at the centre (v = -5.1) are
    // below level1 and skipped. Layer 1 holds larger values that the minimum map must drop.
    auto s = std::make_unique<ScanStore>();
    s->nGridX = s->nGridY = 25;
    s->nPhiScan = 1;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 25; ++c) {
            const double x = r - 13.0, y = c - 13.0;
            s->xGrid(r, c) = x;
            s->yGrid(r, c) = y;
            const double v = -5.1 + 0.2 * std::hypot(x, y);
            s->zansaMap(-1, r, c) = kNoResidualMark;
            s->zansaMap(0, r, c) = v;
            s->zansaMap(1, r, c) = v + 0.7;
        }
    FillMinimumMap(*s);
    const ContourExtremes ex = ScanExtremes(*s);
    EXPECT_DOUBLE_EQ(ex.vmin, -5.1);

    std::map<int, std::vector<ContourPiece>> byLevel;  // level in tenths
    TraceContours(*s, MakeContourLevels(-5, 0, 1), ex.vmin, [&](const ContourPiece& p) {
        byLevel[static_cast<int>(std::lround(p.level * 10))].push_back(p);
    });
    EXPECT_EQ(byLevel.count(-50), 0u) << "only skipped triangles reach level -5";

    for (const auto& [tenths, radius] : {std::pair{-40, 5.5}, std::pair{-30, 10.5}}) {
        SCOPED_TRACE(radius);
        const auto& pieces = byLevel[tenths];
        ASSERT_GT(pieces.size(), 10u);
        using Key = std::pair<long long, long long>;
        auto key = [](double x, double y) {
            return Key{std::llround(x * 1e6), std::llround(y * 1e6)};
        };
        std::map<Key, std::vector<std::size_t>> ends;
        double length = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const auto& p = pieces[k];
            EXPECT_NEAR(std::hypot(p.px, p.py), radius, 0.05);
            EXPECT_NEAR(std::hypot(p.qx, p.qy), radius, 0.05);
            ends[key(p.px, p.py)].push_back(k);
            ends[key(p.qx, p.qy)].push_back(k);
            length += std::hypot(p.qx - p.px, p.qy - p.py);
            EXPECT_EQ(p.colour, LevelColour(p.level, -5.1, 1));
        }
        // Closed: every end is shared by exactly two pieces, and all pieces form one ring.
        for (const auto& [k, users] : ends) EXPECT_EQ(users.size(), 2u);
        std::set<std::size_t> seen{0};
        std::vector<std::size_t> todo{0};
        while (!todo.empty()) {
            const auto k = todo.back();
            todo.pop_back();
            for (const Key& e : {key(pieces[k].px, pieces[k].py), key(pieces[k].qx, pieces[k].qy)})
                for (auto j : ends[e])
                    if (seen.insert(j).second) todo.push_back(j);
        }
        EXPECT_EQ(seen.size(), pieces.size());
        EXPECT_NEAR(length, 2 * std::numbers::pi * radius, 0.01 * 2 * std::numbers::pi * radius);
    }
}
