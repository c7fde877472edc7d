#include "data/ulonlat.h"

#include <cmath>

namespace Ulonlat {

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
    const long double lon =
        static_cast<long double>(point.x) / (std::cos(static_cast<long double>(origin.lat) * rad) * k) +
        origin.lon;
    point.lat = static_cast<double>(lat);
    point.lon = static_cast<double>(lon);
}

}  // namespace Ulonlat
