#include "plot/trailgeometry.h"

#include <cmath>
#include <numbers>

#include "common/angles.h"
#include "common/format.h"

namespace melvo {
namespace {
constexpr double kArrowSpanSec = 1.0;
constexpr double kBarbAngle1Deg = 150.0;
constexpr double kBarbAngle2Deg = 210.0;

KmPoint Offset(KmPoint from, double lengthKm, double angleDeg) {
    return {from.x + lengthKm * std::cos(angleDeg * kDegToRad),
            from.y + lengthKm * std::sin(angleDeg * kDegToRad)};
}
}  // namespace

double DrawingSpeed(double velKmPerSec) {
    return velKmPerSec == 0.0 ? 1.0 : velKmPerSec;
}

double HeadLengthKm(double velKmPerSec) {
    if (velKmPerSec > 20.0) return 30.0;
    if (velKmPerSec > 10.0) return 20.0;
    return 10.0;
}

TrailArrow MakeTrailArrow(double mxKm, double myKm, double phiDeg, double velKmPerSec) {
    TrailArrow a;
    a.m = {mxKm, myKm};
    const double spanKm = velKmPerSec * kArrowSpanSec;
    a.t0 = Offset(a.m, -spanKm, phiDeg);
    a.t1 = Offset(a.m, spanKm, phiDeg);
    const double h = HeadLengthKm(velKmPerSec);
    a.b1 = Offset(a.t1, h, phiDeg + kBarbAngle1Deg);
    a.b2 = Offset(a.t1, h, phiDeg + kBarbAngle2Deg);
    return a;
}

std::string PairTableLine(double techoSec, double elMnKm, double elMn1Km, double velKmPerSec,
                          double rngCalKm, const std::string& id) {
    return Format("%8.3f %8.3f %8.3f %s", techoSec, (elMnKm - elMn1Km) / velKmPerSec, rngCalKm, id);
}

}  // namespace melvo
