#pragma once
#include <functional>
#include <string>
#include <vector>

#include "model/uryuseinew.h"

/// The FP: where a source's signal, reflected specularly on a straight trail at the meteor's
/// position P, reaches the ground. Frame: x km east, y km north, z km up; phi degrees
/// counter-clockwise from east, theta degrees below the horizontal.
namespace melvo {

/// Cone angle step, degrees, and the pass limit of the walk around the cone.
inline constexpr double kFpConeStepDeg = 0.2;
inline constexpr int kFpMaxPasses = 100000;

/// The vectors of one FP drawing.
struct FpGeometry {
    double tSec = 0.0;            ///< time since the meteor passed M, s
    UryuseiNew::TVector e;        ///< trail unit vector
    UryuseiNew::TVector P;        ///< meteor position M + V t e, km
    UryuseiNew::TVector S;        ///< source on the ground, km
    UryuseiNew::TVector SM, eSM;  ///< P - S and its unit vector (zero when P = S)
    double nsk = 0.0;             ///< eSM . e
    double nskD = 0.0;            ///< sqrt(1 - nsk^2), 0 when |nsk| > 1
    UryuseiNew::TVector ePerp1;   ///< unit eSM x e
    UryuseiNew::TVector ePerp2;   ///< unit e x ePerp1
};

/// Geometry for mirror point M (km), trail phi/theta (degrees), speed V (km/s), time t (ms)
/// after M and the source at (srcX, srcY, 0) km. A source at P gives zero eSM and ePerps.
FpGeometry MakeFpGeometry(const UryuseiNew::TVector& M, double phiDeg, double thetaDeg,
                          double velKmPerSec, double tMs, double srcXKm, double srcYKm);

/// Reflected direction at cone angle a (degrees):
/// nskD (cos a ePerp1 + sin a ePerp2) + nsk e.
UryuseiNew::TVector FpConeDirection(const FpGeometry& g, double aDeg);

/// The nine report lines before the dots, in their order, for the source's name.
std::vector<std::string> FpReportLines(const FpGeometry& g, const std::string& sourceName);
/// The line "M     =(%6.1f,%6.1f,%6.1f)" of P, written again after the dots.
std::string FpMeteorLine(const FpGeometry& g);

/// Walks the cone from a = 0 in steps of 0.2 degrees (repeated addition, while a < 360 and at
/// most 100000 passes: 1801 passes, a = 0 drawn twice) and gives each downward ray's ground
/// point (km, z = 0) to sink. Rays with dir.z >= 0, all rays of a degenerate geometry (zero
/// directions, a source at P) and all rays of a meteor below the ground (P.z < 0) give
/// nothing. Returns the number of passes.
int ForEachFpGroundPoint(const FpGeometry& g,
                         const std::function<void(double xKm, double yKm)>& sink);

}  // namespace melvo
