#pragma once
#include <string>
#include <vector>

#include "data/stations.h"
#include "data/ulonlat.h"

/// The plane-wavefront method: the echo time of one source over the ground is taken as a
/// linear function of the observer's position, t = t0 + bx * x + by * y, with the horizontal
/// slowness (bx, by) in s/km. Its direction is the direction of travel, its inverse length the
/// speed.
namespace melvo::wavefront {

/// Room for three-station solutions in ryuseiList (entries 1..10).
inline constexpr int kMaxThreePointSolutions = 10;

/// Determinants at or below this size mean "no solution" whatever the size of the terms.
inline constexpr double kDetFloor = 1e-30;
/// A determinant this small against the size of its two products is rounding noise: the
/// observers lie on one line (or only two were used) and the slowness would be meaningless.
inline constexpr double kDetRelativeTolerance = 1e-10;

/// One observer's position and echo time.
struct EchoPoint {
    double xKm = 0.0;   ///< km east of the origin
    double yKm = 0.0;   ///< km north of the origin
    double tSec = 0.0;  ///< echo time, s
};

/// One observer as the echo table shows it for the chosen source.
struct ObserverEcho {
    std::string name;
    double xKm = 0.0;
    double yKm = 0.0;
    bool checked = false;  ///< chosen in the observer list
    std::string timeText;  ///< the grid cell as typed (may be empty)
};

/// A plane-wavefront direction and speed.
struct PlaneSolution {
    bool ok = false;
    double phiDeg = 0.0;  ///< direction of travel, degrees counter-clockwise from east, -180..180
    double velKmPerSec = 0.0;  ///< speed, km/s
};

/// True when det = p - q is rounding noise against its products p and q (or below kDetFloor).
bool IsSingular(double det, double p, double q);

/// Direction of travel and speed from a slowness vector (s/km); not ok when it is zero
/// (all times equal: no finite speed).
PlaneSolution SolutionFromSlowness(double bxSecPerKm, double bySecPerKm);

/// The plane through three observers' echo times. Not ok when the three lie on one line (the
/// determinant is rounding noise against its terms) or when all times are equal.
PlaneSolution Solve3Point(const EchoPoint& i, const EchoPoint& j, const EchoPoint& k);

/// What "make combination" lists and keeps.
struct CombinationListing {
    std::vector<std::string> lines;        ///< for the listing pane, the title first
    std::vector<Ulonlat::Tryusei> stored;  ///< at most kMaxThreePointSolutions, in listing order
    int unstored = 0;                      ///< solvable triples listed but not kept
};

/// Every triple i < j < k of checked observers (1-based, ascending), solved with Solve3Point.
/// A triple whose cells are empty or not numbers is listed with a line of one blank. Solutions
/// beyond kMaxThreePointSolutions are listed but not kept, and a closing line says how many.
/// Fewer than three observers give the title line only.
CombinationListing MakeCombinations(const std::string& sourceName,
                                    const std::vector<ObserverEcho>& observers);

/// What "LSQ fit" yields for one source.
struct LsqFitResult {
    bool anyUsed = false;    ///< at least one checked observer had a time (lsqReady)
    double centreXKm = 0.0;  ///< mean position of the observers used; (0, 0) when none
    double centreYKm = 0.0;
    std::vector<std::string> lines;  ///< normal equations and result, after the title line
    bool ok = false;
    Ulonlat::Tryusei solution;  ///< phi, vel, "LSQ (A B C)" when ok
};

/// Least-squares slowness over the checked observers with a non-blank time (only when there
/// are at least three observers in all), relative to the first of them: minimises the sum of
/// (dt - bx dx - by dy)^2. Not ok (no lines) with fewer than three usable observers or all on
/// one line; with all times equal the matrix lines are given but not ok.
/// Raises EConvertError when a used time is not a number.
LsqFitResult LsqFit(const std::vector<ObserverEcho>& observers);

/// A solution's line in the solution list: "%7.1f %7.2f %s" of phi, vel and comment.
std::string SolutionListText(const Ulonlat::Tryusei& solution);

/// The text a successful fit writes into the azimuth fields (edPhiLSEQ, edPhiTry, edPhi),
/// from which the trail model and the scans start: "%8.1f" of phi in degrees.
std::string FittedPhiText(double phiDeg);

/// Sources with an enable box in "calculate" ("srce1" .. "srce3").
inline constexpr int kSourcesWithEnableBox = 3;

/// The source-chooser items (0-based; the source is item + 1) that "calculate" fits, in
/// ascending order: with auto draw every item 0..itemCount-1, otherwise the chosen item only.
/// An item is skipped when its source is not in use (or beyond the station table) or when
/// its enable box (items 0..2) is off.
std::vector<int> CalculateItems(bool autoDraw, int chosenItem, int itemCount,
                                const Ulonlat::Stations& stations,
                                const bool (&enabled)[kSourcesWithEnableBox]);

/// The same as the sources (1-based) "calculate" fits: what a front end's chooser and boxes
/// ask for, in the terms the session's step takes.
std::vector<int> CalculateSources(bool autoDraw, int chosenItem, int itemCount,
                                  const Ulonlat::Stations& stations,
                                  const bool (&enabled)[kSourcesWithEnableBox]);

}  // namespace melvo::wavefront
