#pragma once
#include <functional>
#include <string>
#include <vector>

#include "search/scanstore.h"

/// Contour lines of the residual map of the last XY scan. All map values are base-10
/// logarithms of the residual, so levels, interval and extremes are in decades. Points are
/// in the km frame (x east, y north of the first source).
namespace melvo {

/// A map value below this counts as missing (it catches the mark -10.0 of a point that gave
/// no residual).
inline constexpr double kContourMissingBelow = -9.0;
/// The minimum-map value of a point without any residual: above every sensible level range.
inline constexpr double kContourNoValue = 9.9e50;
inline constexpr double kContourVminStart = 9.99e99;
inline constexpr double kContourVmaxStart = -9.9e99;
/// More levels than this cannot be told apart on a 600-pixel map; such a request is refused
/// rather than left to run for hours.
inline constexpr int kMaxContourLevels = 10000;

/// The levels of one drawing: values[0] = Lmin, each next one the previous plus interval
/// (repeated addition), all not above Lmax. interval is positive.
struct ContourLevels {
    double lmin = 0.0;
    double lmax = 0.0;
    double interval = 1.0;
    std::vector<double> values;
    bool tooMany = false;  ///< more than kMaxContourLevels levels; values is then empty
};

/// Levels from the two level edits and the interval edit (decades): a negative interval is
/// taken by its absolute value, 0 becomes 1; swapped ends are put in order. The sequence
/// stops early should the addition no longer increase the level (an interval below the
/// rounding of the level).
ContourLevels MakeContourLevels(double level1, double level2, double interval);

struct ContourExtremes {
    double vmin = kContourVminStart;
    double vmax = kContourVmaxStart;
};

/// Smallest and largest value >= -9 over the azimuth layers -nPhiScan..nPhiScan, rows
/// 1..nGridX and columns 1..nGridY (each range limited to the store, negative counts giving
/// none). With no value the start extremes 9.99e99 and -9.9e99 are returned.
ContourExtremes ScanExtremes(const ScanStore& scan);
/// "zns min,max-> %6.1f %6.1f" of the extremes.
std::string ExtremesLabel(const ContourExtremes& ex);

/// Writes layer 16: per grid point the smallest value >= -9 over the azimuth layers, or
/// 9.9e50 when there is none. Same ranges as ScanExtremes.
void FillMinimumMap(ScanStore& scan);

enum class ContourColour { Black, Green, Blue, Aqua, Yellow, Red };

/// Colour of a level, counted in intervals from the smallest map value:
/// n = Round((level - vmin) / interval), half to even; 0..2 black, 3..5 green, 6..8 blue,
/// 9..11 aqua, 12..14 yellow, any other red.
ContourColour LevelColour(double level, double vmin, double interval);

/// One vertex of a contour triangle: km position and map value.
struct ContourVertex {
    double x = 0.0;
    double y = 0.0;
    double v = 0.0;
};

/// One straight contour piece, km: p on the short edge, q on the long edge lo-hi.
struct ContourPiece {
    double px = 0.0, py = 0.0;
    double qx = 0.0, qy = 0.0;
    double level = 0.0;
    ContourColour colour = ContourColour::Black;
};

using ContourSink = std::function<void(const ContourPiece&)>;

/// Contours one triangle: only one lying wholly inside [Lmin, Lmax] (hi <= Lmax, lo >= Lmin)
/// gives pieces, one per level with lo <= L <= hi, in rising order. A zero-length edge
/// contributes its lower vertex (no division by zero), so flat triangles give pieces of
/// length 0.
void ContourTriangle(const ContourVertex& A, const ContourVertex& B, const ContourVertex& C,
                     const ContourLevels& levels, double vmin, const ContourSink& sink);

/// Contours the minimum map (layer 16, filled by FillMinimumMap): for rows 1..nGridX-1 and
/// columns 1..nGridY-1 (rows outer) the triangles (r,c),(r+1,c),(r,c+1) and
/// (r+1,c+1),(r+1,c),(r,c+1) with positions from xGrid, yGrid. Fewer than two rows or
/// columns give nothing.
void TraceContours(const ScanStore& scan, const ContourLevels& levels, double vmin,
                   const ContourSink& sink);

}  // namespace melvo
