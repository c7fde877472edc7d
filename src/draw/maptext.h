#pragma once
#include <QRect>
#include <string>
#include <vector>

namespace melvo {

class TCanvas;

/// One line of a text block on the map, at its own row.
struct MapTextLine {
    int y;
    std::string text;
};

/// Where a text block may go on the picture.
struct MapTextLimits {
    int right = -1;         ///< last column + 1 the text may use (-1: the picture's width)
    int bottom = -1;        ///< last row + 1 (-1: the picture's height)
    int lineStep = 15;      ///< rows from one line to the next (wrapped and "+N more" lines)
    bool moveLeft = false;  ///< a block wider than right - x moves left instead of wrapping
    int minX = 0;           ///< how far left a block may move
};

/// Draws a named text block (font colour as set on the canvas) so that it can be read:
/// first the area the block took when drawn last on this picture and the area it takes now
/// are painted white, so a redraw never writes over its old text; then each line at x and
/// its row. A line wider than right - x is wrapped at blanks (the continuation one step
/// lower, the lines below it moved down) unless moveLeft, which moves the whole block left
/// until its widest line fits. Lines that would end below bottom give way to one
/// "+N more" line. Returns the area drawn.
/// The column DrawMapText draws such a block at (x, or further left with moveLeft).
int MapTextColumn(const TCanvas& canvas, int x, const std::vector<MapTextLine>& lines,
                  const MapTextLimits& limits);

QRect DrawMapText(TCanvas& canvas, const std::string& key, int x, std::vector<MapTextLine> lines,
                  MapTextLimits limits = {});

}  // namespace melvo
