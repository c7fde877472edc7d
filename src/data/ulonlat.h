#pragma once
#include <string>

/// Geographic conversions between longitude/latitude and the flat km frame whose origin is
/// the first source, and between decimal degrees and degree-minute-second texts.
namespace Ulonlat {

/// A named point: a station, a map reference point or a scratch point.
struct Tgeopos {
    std::string name;   ///< trimmed and upper-cased when read from a station file
    double lon = 0.0;   ///< degrees, east positive
    double lat = 0.0;   ///< degrees, north positive
    double x = 0.0;     ///< km east of the origin
    double y = 0.0;     ///< km north of the origin
    double z = 0.0;     ///< km up; 0 for every station
    bool inUse = false; ///< true for every station read from a file
};

/// One plane-wavefront solution.
struct Tryusei {
    double phi = 0.0;  ///< direction of travel, degrees counter-clockwise from east, -180..180
    double vel = 0.0;  ///< speed, km/s
    std::string comment;
};

/// km per degree of latitude: 6378 km * pi / 180.
inline constexpr long double kKmPerDegree = 111.317099692198340416L;
inline constexpr long double kPiExtended = 3.1415926535897932385L;

/// Sets point.x, point.y (km) from point.lon, point.lat against the origin's lon/lat:
/// y = (lat - lat0) * pi/180 * 6378, x = cos(lat0) * (lon - lon0) * pi/180 * 6378,
/// in extended precision. The origin is taken by value, so a point may be its own origin.
void LonLat2xy(Tgeopos& point, Tgeopos origin);
/// Inverse of LonLat2xy: sets point.lon, point.lat from point.x, point.y (the cosine is
/// always that of the origin's latitude).
void XY2LonLat(Tgeopos& point, Tgeopos origin);

/// True when the text, upper-cased, contains "E" or "N" (so "1.5e3" counts).
bool IsDoFunByo(const std::string& text);
/// Decimal degrees text to DMS text ("139.538444" -> "139E32.18.3984"); values above 90
/// are marked E, others N. Raises EConvertError for a text that is not a number.
std::string Deg2DoFunByo(const std::string& text);
/// DMS text ("139E32.18.4", either case) to decimal degrees "%15.7f" trimmed, or "???".
std::string DoFunByo2Deg(const std::string& text);

}  // namespace Ulonlat
