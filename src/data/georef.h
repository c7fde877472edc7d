#pragma once
#include "data/ulonlat.h"

namespace melvo {

/// The km <-> pixel transform of the map picture, fixed at the last map load from two
/// reference points. Pixel columns grow east, rows south, so kmPerPixelY is negative. The km
/// frame is that of the stations: x east and y north of the origin (the first source) as it
/// was at the load.
/// Largest pixel number, either sign, that XY2Pixel returns: far points saturate here, so
/// that callers may add box or arrow offsets to a pixel without overflowing an int.
inline constexpr int kPixelLimit = 1 << 30;

struct MapGeoref {
    Ulonlat::Tgeopos mapRefA, mapRefB;      ///< lon/lat (degrees); x = pixel column, y = pixel row
    Ulonlat::Tgeopos mapRefAkm, mapRefBkm;  ///< the same points with x, y in km from the origin
    double kmPerPixelX = 1.0;               ///< km per pixel column
    double kmPerPixelY = -1.0;              ///< km per pixel row (negative: rows grow south)

    /// Sets the transform from two reference points refA and refB (lon/lat in degrees, x the
    /// pixel column and y the pixel row as doubles) against the km origin. The km copies are
    /// converted with LonLat2xy. A pixel difference of exactly 0 between A and B is replaced
    /// by 1, so coincident columns or rows give a finite (if meaningless) scale.
    void SetFromReferencePoints(const Ulonlat::Tgeopos& refA, const Ulonlat::Tgeopos& refB,
                                const Ulonlat::Tgeopos& origin);

    /// Pixel of a km point (only point.x and point.y are read):
    /// column = Round((x - Bkm.x) / kmPerPixelX + B.x), row likewise, a half to the even
    /// neighbour. No clipping: the pixel may lie outside the picture. Pixels beyond
    /// +-kPixelLimit (a far point, a zero scale) saturate there; a NaN gives +kPixelLimit.
    void XY2Pixel(const Ulonlat::Tgeopos& point, int& column, int& row) const;
    /// km position of a pixel: point.x = (column - B.x) * kmPerPixelX + Bkm.x, point.y
    /// likewise, then point.lon/lat (degrees) by XY2LonLat against origin. Name, z and the
    /// in-use flag are left as they were.
    void Pixel2XY(int column, int row, Ulonlat::Tgeopos& point,
                  const Ulonlat::Tgeopos& origin) const;
};

}  // namespace melvo
