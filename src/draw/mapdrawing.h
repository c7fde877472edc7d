#pragma once
#include <QColor>
#include <string>
#include <utility>
#include <vector>

#include "data/georef.h"
#include "data/stations.h"
#include "draw/canvas.h"
#include "plot/contour.h"
#include "plot/fp.h"
#include "sky/trailradiant.h"

/// The map's drawings as canvas routines over the georeference, shared by the window's
/// handlers and by melvo-fit's picture (no window needed: only Qt's picture and painter).
/// Positions are km in the stations' frame (x east, y north of the first source).
namespace melvo {

/// Colour of a contour level's lines.
QColor ContourQColor(ContourColour c);
/// The colour of a source's FP dots and label: the first three sources green, blue, red,
/// any other black.
QColor SourceQColor(int k);
/// Marker colour by rgColor item index: red, green, blue, black, white; black otherwise.
QColor MarkerColour(int index);

/// Item of rgColor that "show source" and "show obs" choose, and their marker size, pixels.
inline constexpr int kSourceMarkerColourItem = 2;
inline constexpr int kObserverMarkerColourItem = 0;
inline constexpr int kStationMarkerSizePx = 6;

/// The map as the window shows it: width and height in pixels, within which a marker must lie
/// (the window's image keeps its size whatever picture it holds).
struct MapBounds {
    int width = 600;
    int height = 600;
};

/// "show XY": a disc of sizePx (its half at least 1 pixel) at the km point, drawn only when it
/// lies wholly inside the bounds.
void DrawMarker(TCanvas& canvas, const MapGeoref& georef, MapBounds bounds, double xKm, double yKm,
                int sizePx, QColor colour);

/// "show source" / "show obs": a station marker at each of the first count stations, at its
/// position as the km edits hold it (rounded to 0.1 km).
void DrawStationMarkers(TCanvas& canvas, const MapGeoref& georef, MapBounds bounds,
                        const Ulonlat::StationTable& list, int count, bool sources);

/// The contour pieces of the minimum map (layer 16, filled by FillMinimumMap), one pixel wide
/// in their level's colour.
void DrawContourLines(TCanvas& canvas, const MapGeoref& georef, const ScanStore& scan,
                      const ContourLevels& levels, double vmin);

/// The texts the trail's report block shows, as the fields hold them.
struct TrailBlockTexts {
    std::string hhmmss;  ///< edHHMMSS
    std::string year, month, day, hour, minute, second;
    std::string x, y, z, theta, vel;  ///< edXdraw, edYdraw, edZdraw, edTHdraw, edVelDraw
    std::string zansaInfo;            ///< lblZansaINFO
};

/// The report block: (row in pixels, text) for the time, the date, the mirror point with
/// the place under it, the direction, the speed and residual, and the radiant. phiDeg is the
/// folded azimuth.
std::vector<std::pair<int, std::string>> TrailTextBlock(const TrailBlockTexts& t, double phiDeg,
                                                        const TrailRadiant& radiant);

/// "draw hiseki" on the picture: the report block at the left, the pair table ("TechoOBS CAL
/// rngCal  S->R" and one line per checked pair) at column 400 (further left when its lines
/// would run past the right edge; a list longer than the picture ends in "+N more"), both
/// replacing their last drawing on this picture (DrawMapText), and the trail's arrow through
/// M (km) with azimuth phiDeg and drawing speed velKms, its mirror point as a dot.
void DrawTrail(TCanvas& canvas, const MapGeoref& georef,
               const std::vector<std::pair<int, std::string>>& block,
               const std::vector<std::string>& pairLines, double mxKm, double myKm, double phiDeg,
               double velKms);

/// "draw FP": the FP ground points of source item k as small dots in its colour, then the
/// first three source items' names as labels in their colours.
void DrawFpTrace(TCanvas& canvas, const MapGeoref& georef, const FpGeometry& g, int k,
                 const std::vector<std::string>& sourceItems);

}  // namespace melvo
