#include "common/rangearray.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Large enough for fresh pages of the system, as the scan store's map is.
using BigTable = melvo::RangeTable3<double, -2, 2, 1, 201, 1, 201>;
using SmallTable = melvo::RangeTable2<double, 1, 11, 1, 11>;
static_assert(BigTable::size * sizeof(double) >= melvo::kFreshPagesBytes);
static_assert(SmallTable::size * sizeof(double) < melvo::kFreshPagesBytes);

}  // namespace

// A table starts zeroed also where a released table of its size was written before; a copy
// holds the same values in memory of its own; indices outside the bounds are refused.
TEST(RangeTables, StartZeroedAfterReleasedOnesCopyWholeAndCheckBounds) {
    for (int round = 0; round < 3; ++round) {
        auto big = std::make_unique<BigTable>();
        auto small = std::make_unique<SmallTable>();
        EXPECT_EQ((*big)(-2, 1, 1), 0.0) << round;
        EXPECT_EQ((*big)(0, 101, 101), 0.0) << round;
        EXPECT_EQ((*big)(2, 201, 201), 0.0) << round;
        EXPECT_EQ((*small)(1, 1), 0.0) << round;
        EXPECT_EQ((*small)(11, 11), 0.0) << round;
        big->fill(-10.0);
        small->fill(7.5);
    }

    BigTable a;
    a(1, 5, 7) = 3.25;
    a(-2, 201, 1) = -1.0;
    const BigTable b(a);
    a(1, 5, 7) = 0.0;
    EXPECT_EQ(b(1, 5, 7), 3.25);
    EXPECT_EQ(b(-2, 201, 1), -1.0);
    BigTable c;
    c = b;
    EXPECT_EQ(c(1, 5, 7), 3.25);

    SmallTable s;
    s(3, 4) = 2.0;
    SmallTable t(s);
    s(3, 4) = 0.0;
    EXPECT_EQ(t(3, 4), 2.0);

    EXPECT_THROW(a(3, 1, 1), std::out_of_range);
    EXPECT_THROW(a(0, 0, 1), std::out_of_range);
    EXPECT_THROW(a(0, 1, 202), std::out_of_range);
    EXPECT_THROW(s(12, 1), std::out_of_range);
    EXPECT_THROW(s(1, 0), std::out_of_range);
}
