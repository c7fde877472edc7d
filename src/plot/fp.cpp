#include "plot/fp.h"

#include <cmath>
#include <numbers>

#include "common/angles.h"
#include "common/format.h"

namespace melvo {

using UryuseiNew::TVector;

FpGeometry MakeFpGeometry(const TVector& M, double phiDeg, double thetaDeg, double velKmPerSec,
                          double tMs, double srcXKm, double srcYKm) {
    FpGeometry g;
    g.tSec = tMs * 0.001;
    const double cp = std::cos(phiDeg * kDegToRad), sp = std::sin(phiDeg * kDegToRad);
    const double ct = std::cos(thetaDeg * kDegToRad), st = std::sin(thetaDeg * kDegToRad);
    g.e.x = ct * cp;
    g.e.y = ct * sp;
    g.e.z = -st;
    g.e.len = 1.0;
    const double along = velKmPerSec * g.tSec;
    g.P.x = M.x + along * g.e.x;
    g.P.y = M.y + along * g.e.y;
    g.P.z = M.z + along * g.e.z;
    g.S.x = srcXKm;
    g.S.y = srcYKm;
    g.S.z = 0.0;
    UryuseiNew::VecDiffUnit(g.P, g.S, g.SM, g.eSM);
    g.nsk = UryuseiNew::Naisek(g.eSM, g.e);
    g.nskD = std::fabs(g.nsk) <= 1.0 ? std::sqrt(1.0 - g.nsk * g.nsk) : 0.0;
    UryuseiNew::UnitCross(g.eSM, g.e, g.ePerp1);
    UryuseiNew::UnitCross(g.e, g.ePerp1, g.ePerp2);
    return g;
}

TVector FpConeDirection(const FpGeometry& g, double aDeg) {
    const double ca = std::cos(aDeg * kDegToRad), sa = std::sin(aDeg * kDegToRad);
    TVector d;
    d.x = g.nskD * (ca * g.ePerp1.x + sa * g.ePerp2.x) + g.nsk * g.e.x;
    d.y = g.nskD * (ca * g.ePerp1.y + sa * g.ePerp2.y) + g.nsk * g.e.y;
    d.z = g.nskD * (ca * g.ePerp1.z + sa * g.ePerp2.z) + g.nsk * g.e.z;
    return d;
}

std::vector<std::string> FpReportLines(const FpGeometry& g, const std::string& sourceName) {
    return {
        Format("%s %8.1f %8.1f %6.3f", sourceName, g.S.x, g.S.y, g.tSec),
        Format("hiseki=(%6.1f,%6.1f,%6.1f)", g.e.x, g.e.y, g.e.z),
        FpMeteorLine(g),
        Format(" SM   =(%8.3f,%8.3f,%8.3f)", g.SM.x, g.SM.y, g.SM.z),
        Format("nsk   =%6.3f nskD=%6.3f", g.nsk, g.nskD),
        Format("eZ    =(%8.3f,%8.3f,%8.3f)", g.eSM.x, g.eSM.y, g.eSM.z),
        Format("hiseki=(%8.3f,%8.3f,%8.3f)", g.e.x, g.e.y, g.e.z),
        Format("ePerp1=(%8.3f,%8.3f,%8.3f) ... eSM x hiseki", g.ePerp1.x, g.ePerp1.y, g.ePerp1.z),
        Format("ePerp2=(%8.3f,%8.3f,%8.3f) ... hiseki x eP1", g.ePerp2.x, g.ePerp2.y, g.ePerp2.z),
    };
}

std::string FpMeteorLine(const FpGeometry& g) {
    return Format("M     =(%6.1f,%6.1f,%6.1f)", g.P.x, g.P.y, g.P.z);
}

int ForEachFpGroundPoint(const FpGeometry& g,
                         const std::function<void(double xKm, double yKm)>& sink) {
    int passes = 0;
    double a = 0.0;
    // A meteor below the ground would send its downward rays to points behind it (s < 0);
    // it has no FP.
    const bool aboveGround = g.P.z >= 0.0;
    do {
        ++passes;
        const TVector d = FpConeDirection(g, a);
        if (aboveGround && d.z < 0) {
            const double s = g.P.z / (-d.z);
            sink(g.P.x + s * d.x, g.P.y + s * d.y);
        }
        a += kFpConeStepDeg;
    } while (a < kFullTurnDeg && passes <= kFpMaxPasses);
    return passes;
}

}  // namespace melvo
