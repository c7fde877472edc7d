#pragma once
#include <array>

#include "data/georef.h"
#include "data/ulonlat.h"

namespace melvo {

/// One built-in map: its picture file (in the program's folder) and two reference points,
/// each a longitude/latitude (degrees, east and north positive) and the pixel column and row
/// where it lies. An integer pixel position is the centre of that pixel.
struct MapTableRow {
    const char* choice;       ///< item of rgImageChoice: "global", "local"
    const char* pictureFile;  ///< file name beside the program
    double lonA, latA;
    int columnA, rowA;
    double lonB, latB;
    int columnB, rowB;
};

/// The map table, by rgImageChoice item index. scripts/make_maps.py renders the pictures
/// from the same reference points.
inline constexpr std::array<MapTableRow, 2> kMapTable{{
    {"global", "ROdurudIdodarovuZav.ovi", 135.0, 34.0, 75, 516, 141.0, 39.0, 529, 49},
    {"local", "Kanto4kenMap.png", 139.0, 35.0, 91, 490, 140.0, 36.0, 353, 167},
}};

/// Width and height of both map pictures, pixels.
inline constexpr int kMapPicturePixels = 600;

/// The map of an rgImageChoice item index: 1 is "local"; 0, and any index the radio group
/// cannot hold, is "global".
const MapTableRow& MapTableEntry(int itemIndex);

/// Reference point A (or B) of a map as the georeference holds it: name empty, lon/lat
/// from the table, x = pixel column and y = pixel row.
Ulonlat::Tgeopos MapRefA(const MapTableRow& map);
Ulonlat::Tgeopos MapRefB(const MapTableRow& map);

/// Fixes georef for the map against the km origin (the first source): the reference points,
/// their km copies and the km per pixel in both directions.
void SetMapGeoref(const MapTableRow& map, const Ulonlat::Tgeopos& origin, MapGeoref& georef);

}  // namespace melvo
