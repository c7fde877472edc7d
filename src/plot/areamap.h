#pragma once
#include <string>

#include "data/georef.h"
#include "data/stations.h"
#include "plot/maptable.h"

/// The map of a network's own area, drawn from the shipped vector map where neither map
/// picture shows the stations: its frame (a 600 x 600 picture in the km frame of the first
/// source, at a round scale), the placing of a longitude/latitude on it and its graticule.
namespace melvo {

/// True when the map picture shows at least one station in use (its pixel lies on the
/// picture), or when no station is in use: the picture then stays as it always was.
bool PictureShowsStations(const MapTableRow& map, const Ulonlat::Stations& stations);

/// The area map's extent.
struct AreaFrame {
    MapGeoref georef;         ///< km <-> pixel, as for a map picture
    double kmPerPixel = 1.0;  ///< the same in both directions (pixels are square in km)
    /// The picture's outer edges (of its edge pixels), degrees; west may be below -180 and
    /// east beyond 180 where the frame runs over the date line.
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
};

/// Smallest and largest scale of an area map, km per pixel: 150 km across at least (the
/// vector map's detail is about 0.4 km); 48 000 km across at most (the whole Earth).
inline constexpr double kMinAreaKmPerPixel = 0.25;
inline constexpr double kMaxAreaKmPerPixel = 80.0;
/// Margin around the stations on each side: this share of the larger side of their box, and
/// at least kAreaMarginKm, so that trails between and beside the stations fall on the map.
inline constexpr double kAreaMarginShare = 0.15;
inline constexpr double kAreaMarginKm = 30.0;

/// The round scale (1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten, km per pixel)
/// nearest above spanKm / pixels, limited to kMinAreaKmPerPixel..kMaxAreaKmPerPixel.
double RoundAreaScale(double spanKm, int pixels);

/// The area map of the stations in use, positions as the station tables hold them (km from
/// the first source): their box with the margin on each side, fitted into the 600 x 600
/// picture at the round scale, centred on the box's centre rounded to whole pixels of that
/// scale, which lies at column 300, row 300. Without a station in use: the first source's
/// place at the middle, 150 km across.
AreaFrame FitAreaFrame(const Ulonlat::Stations& stations);

/// The picture position of a longitude/latitude (degrees) in the frame, column and row as
/// doubles (an integer names the centre of that pixel), through the km frame of origin as
/// the stations' positions go: LonLat2xy, then the georeference without rounding.
void AreaPixel(const AreaFrame& frame, const Ulonlat::Tgeopos& origin, double lonDeg, double latDeg,
               double& column, double& row);

/// Step of graticule lines over spanDeg degrees: the smallest of 0.1, 0.2, 0.25, 0.5, 1, 2,
/// 5, 10, 15, 30 degrees that gives at most six lines.
double GraticuleStepDeg(double spanDeg);

/// A number with as many decimals as it needs, two at most ("1.5", "0.25", "80").
std::string ShortNumber(double v);

/// A graticule label: degrees with as many decimals as the value needs (at most two) and
/// the hemisphere, "E"/"W" for a longitude (folded into -180..180, 180 is "180°"), "N"/"S"
/// for a latitude, no letter at 0 ("0°", "12.5°W", "35.25°N").
std::string DegreeLabel(double deg, bool longitude);

}  // namespace melvo
