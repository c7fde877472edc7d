#include "sky/eventtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace melvo;

// ISO 8601 offsets as --time takes them; anything else is refused.
TEST(UtcOffset, TheIsoFormsAndNothingElse) {
    struct Case {
        const char* text;
        bool ok;
        double hours;
    };
    const Case cases[] = {{"Z", true, 0.0},       {"z", true, 0.0},       {"+09:00", true, 9.0},
                          {"-03:30", true, -3.5}, {"+0545", true, 5.75},  {"+09", true, 9.0},
                          {"-00:00", true, 0.0},  {"+14:00", true, 14.0}, {"+14:30", false, 0},
                          {"+15", false, 0},      {"+9", false, 0},       {"+09:60", false, 0},
                          {"+0:900", false, 0},   {"+09:0", false, 0},    {"09:00", false, 0},
                          {"JST", false, 0},      {"", false, 0},         {"+09:00Z", false, 0}};
    for (const Case& c : cases) {
        double h = -99.0;
        EXPECT_EQ(ParseUtcOffset(c.text, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(h, c.hours) << c.text;
        }
    }
}

// A time moved on its clock or put on another clock is the same instant: the UTC Julian date
// ERFA gives is unchanged, across a day, a month and a year.
TEST(UtcOffset, ShiftedAndOnAnotherClockTheSameInstant) {
    const EventTime jst{2020, 12, 31, 23, 59, 30.25, 9.0, 0.0};
    const auto utc = [](const EventTime& t) {
        TimeScales s;
        std::string msg;
        EXPECT_TRUE(TimeScalesOf(t, s, msg)) << msg;
        return (s.utc1 - 2459000.0) + s.utc2;
    };
    const EventTime z = OnClock(jst, 0.0);
    EXPECT_EQ(z.hour, 14);
    EXPECT_EQ(z.day, 31);
    EXPECT_NEAR(utc(z), utc(jst), 1e-9);
    const EventTime west = OnClock(jst, -3.5);
    EXPECT_EQ(west.hour, 11);
    EXPECT_EQ(west.minute, 29);
    EXPECT_NEAR(utc(west), utc(jst), 1e-9);
    const EventTime later = ShiftedBy(jst, 45.0);  // into the next year
    EXPECT_EQ(later.year, 2021);
    EXPECT_EQ(later.month, 1);
    EXPECT_EQ(later.day, 1);
    EXPECT_EQ(later.minute, 0);
    EXPECT_NEAR(later.second, 15.25, 1e-9);
    EXPECT_NEAR((utc(later) - utc(jst)) * 86400.0, 45.0, 1e-4);
    const EventTime earlier = ShiftedBy(EventTime{2020, 3, 1, 0, 0, 1.0, 9.0, 0.0}, -2.0);
    EXPECT_EQ(earlier.month, 2);
    EXPECT_EQ(earlier.day, 29);  // a leap year
    EXPECT_EQ(earlier.hour, 23);
    EXPECT_NEAR(earlier.second, 59.0, 1e-9);
}
