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

}  // namespace melvo
