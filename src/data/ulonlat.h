#pragma once
#include <string>

#include "common/angles.h"

/// Geographic conversions between longitude/latitude and the flat km frame whose origin is
/// the first source, and between decimal degrees and degree-minute-second texts.
namespace Ulonlat {

/// A named point: a station, a map reference point or a scratch point.
struct Tgeopos {
    std::string name;    ///< trimmed and upper-cased when read from a station file
    double lon = 0.0;    ///< degrees, east positive
    double lat = 0.0;    ///< degrees, north positive
    double x = 0.0;      ///< km east of the origin
    double y = 0.0;      ///< km north of the origin
    double z = 0.0;      ///< km up; 0 for every station
    bool inUse = false;  ///< true for every station read from a file
};

/// One plane-wavefront solution.
struct Tryusei {
    double phi = 0.0;  ///< direction of travel, degrees counter-clockwise from east, -180..180
    double vel = 0.0;  ///< speed, km/s
    std::string comment;
};

/// km per degree of latitude: 6378 km * pi / 180.
inline constexpr long double kKmPerDegree = 111.317099692198340416L;
using melvo::kPiExtended;

/// Sets point.x, point.y (km) from point.lon, point.lat against the origin's lon/lat:
/// y = (lat - lat0) * pi/180 * 6378, x = cos(lat0) * (lon - lon0) * pi/180 * 6378,
/// in extended precision. The origin is taken by value, so a point may be its own origin.
void LonLat2xy(Tgeopos& point, Tgeopos origin);
/// Inverse of LonLat2xy: sets point.lon, point.lat from point.x, point.y (the cosine is
/// always that of the origin's latitude).
void XY2LonLat(Tgeopos& point, Tgeopos origin);

/// True when the text, upper-cased, contains "E" or "N" (so "1.5e3" counts): the letter marks a
/// degree-minute-second text, it is not a hemisphere sign.
bool IsDoFunByo(const std::string& text);

/// Decimal degrees text to DMS text: the integer part as written, "E" when it is above 90 (a
/// longitude) else "N", then minutes, seconds and ten-thousandths of a second as
/// "%.2d.%.2d.%.4d" ("139.538444" -> "139E32.18.3984", ".5" -> "0N30.00.0000").
/// A negative value keeps its sign in the integer part; the fraction counts as positive.
/// Ticks that round up to a whole second carry into the seconds, the minutes and the degrees,
/// so 60 never shows. Raises EConvertError when the integer part is not an integer ("1e5")
/// or the fraction is not a number below one.
std::string Deg2DoFunByo(const std::string& text);

/// DMS text ("139E32.18.4", "35n40.23.6"; minutes, a point, seconds with an optional
/// fraction) to decimal degrees written "%15.7f" and trimmed ("139.5384444"). A sign before
/// the degrees covers minutes and seconds too. Gives "???" for a text without E or N, without
/// a point after the letter, or with a part that is not a number; never raises.
std::string DoFunByo2Deg(const std::string& text);

}  // namespace Ulonlat
