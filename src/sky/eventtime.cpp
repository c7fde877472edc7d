#include "sky/eventtime.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "common/format.h"

namespace melvo {

bool TimeScalesOf(const EventTime& t, TimeScales& out, std::string& message) {
    double d1 = 0.0;
    double d2 = 0.0;
    if (eraCal2jd(t.year, t.month, t.day, &d1, &d2) != 0) {
        message = Format("%d-%d-%d is not a calendar date", t.year, t.month, t.day);
        return false;
    }
    // The clock's day and hour carried to whole UTC days first, so the leap second of the
    // UTC day (ERFA's "UTC" scale) is that of the right day; the seconds stay as given.
    long long minutes =
        static_cast<long long>(t.hour) * 60 + t.minute - std::llround(t.tzHours * 60.0);
    // A time zone of a fraction of a minute keeps its remainder in the seconds.
    const double tzRestSec =
        t.tzHours * 3600.0 - 60.0 * static_cast<double>(std::llround(t.tzHours * 60.0));
    const double seconds = t.second - tzRestSec;
    const long long dayShift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    minutes -= dayShift * 1440;
    int iy = 0, im = 0, id = 0;
    double fd = 0.0;
    if (eraJd2cal(d1 + d2 + static_cast<double>(dayShift), 0.5, &iy, &im, &id, &fd) != 0) {
        message = "the date is outside the calendar ERFA handles";
        return false;
    }
    (void)fd;
    const int hour = static_cast<int>(minutes / 60);
    const int minute = static_cast<int>(minutes % 60);
    int status = eraDtf2d("UTC", iy, im, id, hour, minute, seconds, &out.utc1, &out.utc2);
    // Status bit 2: a second beyond the day's end (60, or 61 on a leap-second day).
    if (status < 0 || (status & 2) != 0) {
        message = Format("%.4d-%.2d-%.2d %.2d:%.2d:%6.3f UTC is refused by ERFA (status %d)", iy,
                         im, id, hour, minute, seconds, status);
        return false;
    }
    out.dubiousYear = (status & 1) != 0;
    out.utcYear = iy;
    out.utcMonth = im;
    out.utcDay = id;
    out.utcHour = hour;
    out.utcMinute = minute;
    out.utcSecond = seconds;
    if (eraUtctai(out.utc1, out.utc2, &out.tai1, &out.tai2) < 0 ||
        eraTaitt(out.tai1, out.tai2, &out.tt1, &out.tt2) != 0 ||
        eraUtcut1(out.utc1, out.utc2, t.dut1Sec, &out.ut11, &out.ut12) < 0) {
        message = "ERFA could not convert the time scales";
        return false;
    }
    message = out.dubiousYear ? "dubious year: leap seconds after ERFA's table are not known" : "";
    return true;
}

bool ParseUtcOffset(const std::string& text, double& hours) {
    if (text == "Z" || text == "z") {
        hours = 0.0;
        return true;
    }
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return false;
    std::string digits;
    for (std::size_t k = 1; k < text.size(); ++k) {
        const char c = text[k];
        if (c == ':' && k == 3) continue;
        if (c < '0' || c > '9') return false;
        digits += c;
    }
    // "+HH", "+HHMM" or "+HH:MM" (the colon only after the hours).
    if (digits.size() != 2 && digits.size() != 4) return false;
    if (text.find(':') != std::string::npos && digits.size() != 4) return false;
    const int h = (digits[0] - '0') * 10 + (digits[1] - '0');
    const int m = digits.size() == 4 ? (digits[2] - '0') * 10 + (digits[3] - '0') : 0;
    if (h > 14 || m > 59 || (h == 14 && m > 0)) return false;
    hours = (text[0] == '-' ? -1.0 : 1.0) * (h + m / 60.0);
    return true;
}

EventTime ShiftedBy(const EventTime& t, double seconds) {
    EventTime out = t;
    double d1 = 0.0, d2 = 0.0;
    if (eraCal2jd(t.year, t.month, t.day, &d1, &d2) != 0) return out;
    // Whole days and the seconds of the day, from midnight of the given date.
    const double inDay = t.hour * 3600.0 + t.minute * 60.0 + t.second + seconds;
    const double days = std::floor(inDay / 86400.0);
    double rest = inDay - days * 86400.0;
    int iy = 0, im = 0, id = 0;
    double fd = 0.0;
    if (eraJd2cal(d1 + d2 + days, 0.5, &iy, &im, &id, &fd) != 0) return out;
    (void)fd;
    out.year = iy;
    out.month = im;
    out.day = id;
    out.hour = static_cast<int>(std::floor(rest / 3600.0));
    rest -= out.hour * 3600.0;
    out.minute = static_cast<int>(std::floor(rest / 60.0));
    out.second = rest - out.minute * 60.0;
    // Round-off may leave 60 s at the top of a minute: a minute of 60 is carried by
    // TimeScalesOf as any other.
    if (out.second >= 60.0) {
        out.second -= 60.0;
        ++out.minute;
    }
    return out;
}

EventTime OnClock(const EventTime& t, double tzHours) {
    EventTime out = ShiftedBy(t, (tzHours - t.tzHours) * 3600.0);
    out.tzHours = tzHours;
    return out;
}

}  // namespace melvo
