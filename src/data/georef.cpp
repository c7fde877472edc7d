/*
 * Derives a linear km-per-pixel scale for each axis from two reference points and converts both
 * ways with point B as the anchor. SetFromReferencePoints fixes the scale the two conversions use,
 * and Pixel2XY needs the same origin again for its lon/lat to fit.
 */
#include "data/georef.h"

#include "common/rounding.h"

namespace melvo {

void MapGeoref::SetFromReferencePoints(const Ulonlat::Tgeopos& refA, const Ulonlat::Tgeopos& refB,
                                       const Ulonlat::Tgeopos& origin) {
    mapRefA = refA;
    mapRefB = refB;
    mapRefAkm = refA;
    mapRefBkm = refB;
    Ulonlat::LonLat2xy(mapRefAkm, origin);
    Ulonlat::LonLat2xy(mapRefBkm, origin);
    double dc = mapRefA.x - mapRefB.x;
    double dr = mapRefA.y - mapRefB.y;
    if (dc == 0.0) dc = 1.0;
    if (dr == 0.0) dr = 1.0;
    // Example: columns 100 and 300 lying at -200 and 200 km give -400 / -200 = 2 km per pixel.
    kmPerPixelX = (mapRefAkm.x - mapRefBkm.x) / dc;
    kmPerPixelY = (mapRefAkm.y - mapRefBkm.y) / dr;
}

namespace {
int SaturatedPixel(double v) {
    constexpr double limit = kPixelLimit;
    // The range tests come before Round, so a huge or infinite value is never rounded into an int.
    if (!(v < limit)) return kPixelLimit;  // also NaN
    if (v < -limit) return -kPixelLimit;
    return Round(v);
}
}  // namespace

void MapGeoref::XY2Pixel(const Ulonlat::Tgeopos& point, int& column, int& row) const {
    column = SaturatedPixel((point.x - mapRefBkm.x) / kmPerPixelX + mapRefB.x);
    row = SaturatedPixel((point.y - mapRefBkm.y) / kmPerPixelY + mapRefB.y);
}

void MapGeoref::Pixel2XY(int column, int row, Ulonlat::Tgeopos& point,
                         const Ulonlat::Tgeopos& origin) const {
    point.x = (column - mapRefB.x) * kmPerPixelX + mapRefBkm.x;
    point.y = (row - mapRefB.y) * kmPerPixelY + mapRefBkm.y;
    Ulonlat::XY2LonLat(point, origin);
}

}  // namespace melvo
