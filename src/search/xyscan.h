#pragma once
#include <string>
#include <vector>

#include "common/workcontrol.h"
#include "search/fittexts.h"
#include "search/scanresidual.h"
#include "search/scanstore.h"

namespace melvo {

/// The two roles of the XY scan: the narrowing scan ("scan XY", "1. N scans") and the wide
/// contour scan ("2. contour") that fills the residual map and writes its tables.
enum class ScanRole { Normal, Contour };

/// The two table files of the contour role; an empty path is not written.
struct ScanTablePaths {
    std::string xyMapPath;    ///< ZZ_xyMap.tbl
    std::string zansMapPath;  ///< ZZ_ZansMap.tbl
};

/// What one scan did.
struct ScanOutcome {
    bool ran = false;                  ///< every field was a number (else nothing changed)
    bool stopped = false;              ///< cut short by a stop request: nothing accepted
    bool found = false;                ///< a point came within the listing threshold
    bool narrowed = false;             ///< the best point was accepted and the grid re-centred
    bool nphiLimited = false;          ///< the azimuth half-width was cut to 15
    bool onThreads = false;            ///< the points were evaluated on several threads
    long long points = 0;              ///< grid points visited
    double zmin = 0.0;                 ///< best residual (when found)
    double x = 0.0, y = 0.0, z = 0.0;  ///< best mirror point, km
    double phi = 0.0;                  ///< best azimuth, degrees, brought into -180..180
    double theta = 0.0, vel = 0.0;     ///< its elevation (degrees) and speed (km/s)
};

/// The largest azimuth half-width the residual map can hold (layers -15..15).
inline constexpr int kMaxScanPhiHalfWidth = kScanPhiLayers;
/// The largest x/y and height half-widths a scan takes, and the most points of one scan: a
/// point costs about a quarter of a microsecond, so the largest scan allowed takes under a
/// minute on one thread, where a mistyped half-width would take days or overflow the count.
inline constexpr int kMaxScanXYHalfWidth = 1000;
inline constexpr int kMaxScanZHalfWidth = 100;
inline constexpr long long kMaxScanPoints = 100000000;

/// Why a scan of these half-widths (the texts' own numbers, before the azimuth is limited to
/// kMaxScanPhiHalfWidth) is refused: one beyond its limit or more points than kMaxScanPoints,
/// as one line naming the field; "" when it may run (a negative half-width scans nothing).
/// The front ends ask before RunScan, which itself scans any grid it is given.
std::string ScanGridProblem(int halfXY, int halfZ, int halfPhi);

/// One XY scan over the grid given by the texts (centreX .. bestResidual, and in the
/// contour role the contour fields). Visits every point in the order azimuth, height, x, y;
/// fills zansaMap (log10 of the residual, -10.0 where none), xGrid and yGrid (in the normal
/// role only with sw.residualMap), nGridX, nGridY and nPhiScan; sends the listed points to the
/// point listing (unless silentScan) and the best line to the scan-best report; in the normal role
/// with successiveScan and an accepted best, writes the best point and the narrowed steps into the
/// texts with their fixed formats. In the contour role the two tables are written to paths (when
/// given).
///
/// A field that is not a number, or beyond +-1e6, ends the scan with nothing changed; in the
/// contour role its own six fields raise EConvertError instead, as unguarded conversions.
/// An azimuth half-width above 15 is limited to 15 (the field is rewritten and the scan-best report
/// told). A point whose elevation is undefined (mirror point on or below the ground) gives no
/// residual. No allocation per point; with silentScan none per scan beyond the best line.
///
/// The points are evaluated on sw.threads threads (1: each in turn on the calling thread) into
/// a table in the scan's order, which one pass then reads in that order: the map, the listing,
/// the best point (the first of the smallest residual) and every line are the same for any
/// number of threads.
///
/// A stop request on control, looked at between chunks of points on the threads and before
/// each row of the grid, cuts the scan short: stopped is set and nothing more is reported,
/// accepted or written; the store then holds a part of the scan (CopyScanRegion keeps the
/// last whole scan elsewhere).
ScanOutcome RunScan(ScanRole role, FitTexts& texts, const FitSwitches& sw, const ScanModel& model,
                    ScanStore& store, FitSink& sink, const ScanTablePaths* paths = nullptr,
                    const WorkControl* control = nullptr);

/// Copies what the last scan in from wrote (its azimuth layers, rows and columns of the
/// residual map and the grids, and the counts) into to, which then reads as if that scan had
/// run in it.
void CopyScanRegion(const ScanStore& from, ScanStore& to);

/// The lines of ZZ_xyMap.tbl and ZZ_ZansMap.tbl for the last scan in the store. The xyMap
/// rows join their first pair ("%8.3f %8.3f") to the following pairs ("%8.3f %8.3f ")
/// without a blank, as the file has always been written; a reader must split by width.
std::vector<std::string> XyMapLines(const ScanStore& store);
std::vector<std::string> ZansMapLines(const ScanStore& store);

/// "reset XY": centre (0, 0) at the chooser's height (sbrPosition * 5 km), steps and counts
/// back to their start values, azimuth from wavefrontPhi unless fixPhi, bars at 1. Clears
/// the point listing and the scan-best report.
void ResetXY(FitTexts& texts, int sbrPosition, bool fixPhi, FitSink& sink);

/// The search height the height chooser stands for at sbrPosition, as lblZtry and centreZ
/// show it: "%d" of 5 * sbrPosition km.
std::string ChooserHeightText(int sbrPosition);

/// The height chooser moved to sbrPosition: "reset XY" there (ResetXY), then centreZ shows
/// the chooser's height. Returns that text, which is also lblZtry's caption.
std::string ChangeScanHeight(FitTexts& texts, int sbrPosition, bool fixPhi, FitSink& sink);

/// "reset Dphi": steps back to their start values (x/y step from startStepXY), threshold 1.
void ResetDxyzp(FitTexts& texts);

}  // namespace melvo
