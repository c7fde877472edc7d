#pragma once
#include <string>

/// The time of a meteor in the scales the sky computations need.
namespace melvo {

/// A civil date and time on a clock tzHours ahead of UTC (Japan standard time: 9).
struct EventTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0.0;
    double tzHours = 9.0;  ///< hours the clock is ahead of UTC
    double dut1Sec = 0.0;  ///< UT1 - UTC, seconds; 0 takes UT1 as UTC

    /// True when the clock's offsets lie in their ranges (tz -14..14 h, dut1 -1..1 s); else
    /// false with a one-line reason in why (when given), named as melvo-fit's options.
    bool IsValid(std::string* why) const;
};

/// One instant as two-part Julian dates (ERFA's convention: the sum is the date).
struct TimeScales {
    double utc1 = 0.0, utc2 = 0.0;
    double tai1 = 0.0, tai2 = 0.0;
    double tt1 = 0.0, tt2 = 0.0;
    double ut11 = 0.0, ut12 = 0.0;
    int utcYear = 0, utcMonth = 0, utcDay = 0, utcHour = 0, utcMinute = 0;
    double utcSecond = 0.0;
    /// True when ERFA flags the year as "dubious" (leap seconds not yet known, a few years
    /// ahead): the figures are still given, off by the leap seconds not yet announced.
    bool dubiousYear = false;
};

/// UTC, TAI, TT and UT1 of a local clock time (UTC = local - tzHours; TAI from ERFA's leap
/// second table; TT = TAI + 32.184 s; UT1 = UTC + dut1Sec). Hours and minutes outside their
/// ranges are carried through the day (an hour of 25 is the next day's 1:00). False with a
/// message for a date ERFA refuses (before 1960, a month outside 1..12, a day beyond the
/// month, a second outside 0..61); a dubious year is only a flag.
bool TimeScalesOf(const EventTime& t, TimeScales& out, std::string& message);

/// The hours of an ISO 8601 UTC offset: "Z" (or "z") is 0, "+09:00", "-03:30", "+0930" and
/// "+09" are signed hours and minutes (hours at most 14, minutes below 60). False for any
/// other text.
bool ParseUtcOffset(const std::string& text, double& hours);

/// The same instant as t on a clock tzHours ahead of UTC: the fields carried through the
/// minutes, hours, days, months and years (leap seconds aside, as TimeScalesOf takes them).
/// t's date must be a calendar date.
EventTime OnClock(const EventTime& t, double tzHours);

/// t moved by seconds (any sign, any size), on the same clock.
EventTime ShiftedBy(const EventTime& t, double seconds);

}  // namespace melvo
