#pragma once
#include "data/ulonlat.h"

namespace melvo {

/// The km <-> pixel transform of the map picture, fixed at the last map load from two
/// reference points. Pixel columns grow east, rows south; kmPerPixelY is negative.
struct MapGeoref {
    Ulonlat::Tgeopos mapRefA, mapRefB;      ///< lon/lat; x = pixel column, y = pixel row
    Ulonlat::Tgeopos mapRefAkm, mapRefBkm;  ///< the same with x, y in km from the origin
    double kmPerPixelX = 1.0;
    double kmPerPixelY = -1.0;

    /// column = Round((x - Bkm.x) / kmPerPixelX + B.x), row likewise (half to even);
    /// no clipping.
    void XY2Pixel(const Ulonlat::Tgeopos& point, int& column, int& row) const;
    /// Sets point.x, point.y (km) of a pixel, then its lon/lat against origin.
    void Pixel2XY(int column, int row, Ulonlat::Tgeopos& point, const Ulonlat::Tgeopos& origin) const;
};

}  // namespace melvo
