#pragma once
#include <QColor>
#include <QImage>
#include <string>

#include "data/ulonlat.h"
#include "plot/areamap.h"

/// The area map as a picture: the shipped vector map's land, coasts and borders in the
/// frame, a graticule with degree labels, the scale; or, where the vector map has no land
/// there or cannot be read, the same graticule and words that say so.
namespace melvo {

/// The colours of the area map, those of the map pictures (scripts/make_maps.py); none is a
/// colour of the drawings (markers, contours, trail, FP).
inline const QColor kAreaLand{236, 233, 220};
inline const QColor kAreaSea{214, 228, 240};
inline const QColor kAreaCoast{95, 95, 95};
inline const QColor kAreaBorder{150, 150, 150};
inline const QColor kAreaGraticule{185, 190, 200};
inline const QColor kAreaLabel{110, 110, 120};
inline const QColor kAreaLabelBox{246, 245, 240};
inline const QColor kAreaNotice{60, 60, 60};

/// What the area map shows.
enum class AreaMapContent {
    Land,        ///< the vector map drew land in the frame
    NoLand,      ///< the vector map has only sea there (the words say so)
    MissingData  ///< the vector map file is missing or unreadable (the words say so)
};

struct AreaMapPicture {
    QImage picture;  ///< 600 x 600, RGB32
    AreaMapContent content = AreaMapContent::Land;
};

/// Draws the area map of frame (origin: the km frame's first source) from the vector map
/// file at coastPath. Land is filled even-odd over the rings, each ring shifted by whole
/// turns of longitude onto the frame; the coast is the rings' outline without the cuts that
/// Natural Earth makes along 180 degrees and at the South Pole.
AreaMapPicture DrawAreaMap(const AreaFrame& frame, const Ulonlat::Tgeopos& origin,
                           const std::string& coastPath);

}  // namespace melvo
