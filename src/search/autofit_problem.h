#pragma once
#include <cmath>

#include "model/uryuseinew.h"
#include "search/scanresidual.h"

/// The automatic fit's view of one fitting problem: the XY scan's residual model (reference
/// pair, stations in use, checked combinations in list order, in flat tables that a Monte
/// Carlo draw copies once and perturbs). Frame: x km east, y km north
/// of the first source, z km up; phi degrees counter-clockwise from east (direction of
/// travel), theta degrees below the horizontal.
namespace melvo::autofit {

using FitProblem = melvo::ScanModel;

/// Builds the problem from the sorted combinations, the station lists and the check marks
/// (item k = srComb[k]); checked combinations naming a station not in use are left out and
/// counted in nLeftOut.
inline FitProblem BuildFitProblem(const Ulonlat::Stations& stations,
                                  const UryuseiNew::SRcombTables& combs,
                                  const UryuseiNew::CombSelection& sel) {
    return melvo::PrepareScanModel(combs, stations, sel);
}

/// Residual of one trial trail.
struct PointResult {
    bool valid = false;  ///< false when no descending trail makes M specular (theta < 0)
    double theta = 0.0;  ///< degrees, from CalThetaSR for the reference combination
    double zansa = 0.0;  ///< dimensionless residual
    double vel = 0.0;    ///< implied speed L / T, km/s
};

/// The XY scan's point evaluation of the trail through M = (xKm, yKm, zKm) with azimuth
/// phiDeg (theta from CalThetaSR for the reference pair). A height at or below the ground
/// and a rising trail (theta < 0) give valid = false. Allocation-free once the thread's
/// working tables have room for the problem.
inline PointResult EvaluateTrail(const FitProblem& problem, double xKm, double yKm, double zKm,
                                 double phiDeg) {
    double cp = 0.0, sp = 0.0;
    UryuseiNew::PhiCosSin(phiDeg, cp, sp);
    melvo::ScanPoint pt;
    PointResult r;
    r.valid =
        melvo::EvaluateScanPoint(problem, cp, sp, xKm, yKm, zKm, pt) && std::isfinite(pt.zansa);
    r.theta = pt.theta;
    r.zansa = pt.zansa;
    r.vel = pt.vel;
    return r;
}

}  // namespace melvo::autofit
