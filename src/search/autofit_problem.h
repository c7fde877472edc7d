#pragma once
#include <array>
#include <string>
#include <vector>

#include "data/stations.h"
#include "model/srcomb.h"

/// The automatic fit's compact copy of one fitting problem and its evaluation of a trial
/// trail. Frame: x km east, y km north of the first source, z km up; phi degrees
/// counter-clockwise from east (direction of travel), theta degrees below the horizontal.
namespace melvo::autofit {

/// A station position on the ground, km.
struct FitStation {
    double x = 0.0;
    double y = 0.0;
    bool inUse = false;  ///< in use and referenced by at least one echo of the problem
};

/// One echo taking part in the fit: station numbers (1-based, into the station lists) and
/// the echo time relative to the reference combination, s.
struct FitEcho {
    int src = 0;
    int obs = 0;
    double techo = 0.0;
};

/// Everything one residual evaluation needs, in fixed tables so that it can be copied per
/// Monte Carlo draw without touching the heap.
struct FitProblem {
    std::array<FitStation, Ulonlat::kMaxStations + 1> sources{};    ///< index 1..10
    std::array<FitStation, Ulonlat::kMaxStations + 1> observers{};  ///< index 1..10
    double refSrcX = 0.0, refSrcY = 0.0;  ///< source of the reference combination (srComb[1]), km
    double refObsX = 0.0, refObsY = 0.0;  ///< its observer, km
    std::array<FitEcho, UryuseiNew::kMaxSRcomb> echoes{};  ///< the checked combinations, in list order
    int nEcho = 0;
    /// True when the reference combination itself is checked: echoes[0] is then srComb[1]
    /// and its specular position is the origin of the along-trail positions.
    bool firstChecked = false;
};

/// What building a problem from the program's tables found.
struct ProblemBuild {
    FitProblem problem;
    /// Numbers (positions in echo-time order) of checked combinations left out because they
    /// name a station that is not in use: their specular position is undefined.
    std::vector<int> leftOut;
};

/// Builds the problem from the station lists, the sorted combination table and the check
/// marks: checked[k - 1] tells whether srComb[k] takes part (missing entries count as
/// unchecked). With no combination at all the problem has no echoes.
ProblemBuild BuildFitProblem(const Ulonlat::Stations& stations,
                             const UryuseiNew::SRcombTables& combs,
                             const std::vector<bool>& checked);

/// Residual of one trial trail.
struct PointResult {
    bool valid = false;   ///< false when no descending trail makes M specular (theta < 0)
    double theta = 0.0;   ///< degrees, from CalThetaSR for the reference combination
    double zansa = 0.0;   ///< dimensionless residual
    double vel = 0.0;     ///< implied speed L / T, km/s
};

/// The XY scan's point evaluation of the trail through M = (xKm, yKm, zKm) with azimuth
/// phiDeg: theta makes M the specular point of the reference combination; station feet from
/// the station lists; zansa and vel as "cal Techo" forms them. A height at or below the
/// ground (theta undefined, 888) and a rising trail (theta < 0) give valid = false.
/// Allocation-free.
PointResult EvaluateTrail(const FitProblem& problem, double xKm, double yKm, double zKm,
                          double phiDeg);

}  // namespace melvo::autofit
