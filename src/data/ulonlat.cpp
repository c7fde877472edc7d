#include "data/ulonlat.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"

namespace Ulonlat {
namespace {

constexpr int kTicksPerSecond = 10000;  // ten-thousandths of an arc second

// A floating-point edit text read in extended precision; the grammar is that of the edits.
bool TryStrToExtended(const std::string& text, long double& value) {
    double check = 0;
    if (!melvo::TryStrToFloat(text, check)) return false;
    const std::string t = melvo::Trim(text);
    value = std::strtold(t.c_str(), nullptr);
    return true;
}

long double StrToExtended(const std::string& text) {
    long double v = 0;
    if (!TryStrToExtended(text, v)) melvo::StrToFloat(text);  // raises the conversion error
    return v;
}

}  // namespace

void LonLat2xy(Tgeopos& point, Tgeopos origin) {
    const long double rad = kPiExtended / 180.0L;
    const long double y = (static_cast<long double>(point.lat) - origin.lat) * rad * 6378.0L;
    const long double x = std::cos(static_cast<long double>(origin.lat) * rad) *
                          ((static_cast<long double>(point.lon) - origin.lon) * rad * 6378.0L);
    point.x = static_cast<double>(x);
    point.y = static_cast<double>(y);
}

void XY2LonLat(Tgeopos& point, Tgeopos origin) {
    const long double rad = kPiExtended / 180.0L;
    const long double k = rad * 6378.0L;
    const long double lat = static_cast<long double>(point.y) / k + origin.lat;
    const long double lon = static_cast<long double>(point.x) /
                                (std::cos(static_cast<long double>(origin.lat) * rad) * k) +
                            origin.lon;
    point.lat = static_cast<double>(lat);
    point.lon = static_cast<double>(lon);
}

bool IsDoFunByo(const std::string& text) {
    const std::string u = melvo::UpperCase(text);
    return u.find('E') != std::string::npos || u.find('N') != std::string::npos;
}

std::string Deg2DoFunByo(const std::string& text) {
    const std::string s = melvo::Trim(text);
    const std::size_t p = s.find('.');
    std::string intPart;
    std::string fracText;
    if (p == std::string::npos) {
        intPart = s;
        fracText = "0.00";
    } else if (p == 0) {
        intPart = "0";
        fracText = "0" + s;
    } else {
        intPart = melvo::Trim(s.substr(0, p));
        fracText = "0." + melvo::Trim(s.substr(p + 1));
    }
    const int d = melvo::StrToInt(intPart);
    const long double f = StrToExtended(fracText);
    // An exponent after the point could make the "fraction" a whole number of degrees or
    // more; such a text is not a degree value.
    if (!(f < 1.0L)) throw melvo::EConvertError("'" + s + "' is not a valid floating point value");

    const long double m = f * 60.0L;
    int minutes = static_cast<int>(std::floor(m));
    const long double r = (m - minutes) * 60.0L;
    int seconds = static_cast<int>(std::floor(r));
    // Nearest tick, a half to the even neighbour.
    int ticks = static_cast<int>(std::nearbyint((r - seconds) * 10000.0L));

    // A tick count that rounds up to a whole second carries on through the seconds and the
    // minutes, so that the text never reads 60 seconds or 60 minutes.
    std::string degText = intPart;
    if (ticks >= kTicksPerSecond) {
        ticks -= kTicksPerSecond;
        ++seconds;
    }
    if (seconds >= 60) {
        seconds -= 60;
        ++minutes;
        if (minutes >= 60) {
            minutes -= 60;
            const bool negative = !intPart.empty() && intPart[0] == '-';
            degText = (negative ? "-" : "") + std::to_string(std::abs(static_cast<long>(d)) + 1);
        }
    }
    const char letter = d > 90 ? 'E' : 'N';
    return degText + letter + melvo::Format("%.2d.%.2d.%.4d", minutes, seconds, ticks);
}

std::string DoFunByo2Deg(const std::string& text) {
    const std::string unknown = "???";
    const std::string s = melvo::Trim(text);
    const std::string u = melvo::UpperCase(s);
    std::size_t p = u.find('E');
    if (p == std::string::npos) p = u.find('N');
    if (p == std::string::npos) return unknown;
    const std::string degText = melvo::Trim(s.substr(0, p));
    const std::string rest = melvo::Trim(s.substr(p + 1));
    const std::size_t q = rest.find('.');
    if (q == std::string::npos) return unknown;
    long double degrees = 0, minutes = 0, seconds = 0;
    if (!TryStrToExtended(degText, degrees) || !TryStrToExtended(rest.substr(0, q), minutes) ||
        !TryStrToExtended(rest.substr(q + 1), seconds))
        return unknown;
    // The sign of a negative value is written once, before the degrees, and covers the
    // minutes and seconds too (as Deg2DoFunByo writes it).
    const bool negative = !degText.empty() && degText[0] == '-';
    const long double v = negative ? degrees - minutes / 60.0L - seconds / 3600.0L
                                   : minutes / 60.0L + degrees + seconds / 3600.0L;
    return melvo::Trim(melvo::Format("%15.7f", v));
}

}  // namespace Ulonlat
