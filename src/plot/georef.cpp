#include "plot/georef.h"

#include "common/rounding.h"

namespace melvo {

void MapGeoref::XY2Pixel(const Ulonlat::Tgeopos& point, int& column, int& row) const {
    column = Round((point.x - mapRefBkm.x) / kmPerPixelX + mapRefB.x);
    row = Round((point.y - mapRefBkm.y) / kmPerPixelY + mapRefB.y);
}

void MapGeoref::Pixel2XY(int column, int row, Ulonlat::Tgeopos& point,
                         const Ulonlat::Tgeopos& origin) const {
    point.x = (column - mapRefB.x) * kmPerPixelX + mapRefBkm.x;
    point.y = (row - mapRefB.y) * kmPerPixelY + mapRefBkm.y;
    Ulonlat::XY2LonLat(point, origin);
}

}  // namespace melvo
