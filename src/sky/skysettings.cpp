// The validators of the sky reduction's settings, for the window's orbit page and melvo-fit's
// options alike. Each reason names its setting as melvo-fit's option spells it (without the
// dashes), so that both front ends show the same words.
#include <cmath>
#include <string>

#include "sky/eventtime.h"
#include "sky/showermatch.h"

namespace melvo {

namespace {

bool Refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

bool EventTime::IsValid(std::string* why) const {
    if (!(tzHours >= -14.0 && tzHours <= 14.0))
        return Refuse(why, "tz: must lie within -14..14 hours");
    if (!(std::fabs(dut1Sec) <= 1.0)) return Refuse(why, "dut1: must lie within -1..1 s");
    return true;
}

bool AssociationSettings::IsValid(std::string* why) const {
    if (!(solLonWindowDeg >= 0.0 && solLonWindowDeg <= 180.0))
        return Refuse(why, "sol-window: must lie within 0..180 degrees");
    if (!(dispersionDeg >= 0.0 && dispersionDeg <= 90.0))
        return Refuse(why, "dispersion: must lie within 0..90 degrees");
    if (!(vgFraction > 0.0 && vgFraction <= 1.0))
        return Refuse(why, "vg-fraction: must lie above 0 and at most 1");
    if (!(periodMarginDeg >= 0.0 && periodMarginDeg <= 180.0))
        return Refuse(why, "period-margin: must lie within 0..180 degrees");
    if (!(vgDecelerationKms >= 0.0 && vgDecelerationKms <= 73.0))
        return Refuse(why, "vg-deceleration: must lie within 0..73 km/s");
    return true;
}

}  // namespace melvo
