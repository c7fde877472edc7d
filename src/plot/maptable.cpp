#include "plot/maptable.h"

namespace melvo {

const MapTableRow& MapTableEntry(int itemIndex) {
    return itemIndex == 1 ? kMapTable[1] : kMapTable[0];
}

namespace {
Ulonlat::Tgeopos ReferencePoint(double lon, double lat, int column, int row) {
    Ulonlat::Tgeopos p;
    p.lon = lon;
    p.lat = lat;
    p.x = column;
    p.y = row;
    return p;
}
}  // namespace

Ulonlat::Tgeopos MapRefA(const MapTableRow& map) {
    return ReferencePoint(map.lonA, map.latA, map.columnA, map.rowA);
}

Ulonlat::Tgeopos MapRefB(const MapTableRow& map) {
    return ReferencePoint(map.lonB, map.latB, map.columnB, map.rowB);
}

void SetMapGeoref(const MapTableRow& map, const Ulonlat::Tgeopos& origin, MapGeoref& georef) {
    georef.SetFromReferencePoints(MapRefA(map), MapRefB(map), origin);
}

}  // namespace melvo
