#include "model/uryuseinew.h"

#include <cmath>
#include <numbers>

namespace UryuseiNew {
namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
}

double VecLen(const TVector& A) { return std::sqrt(A.x * A.x + A.y * A.y + A.z * A.z); }

double Naisek(const TVector& A, const TVector& B) { return A.x * B.x + A.y * B.y + A.z * B.z; }

double VecDist(const TVector& A, const TVector& B) {
    const double dx = A.x - B.x, dy = A.y - B.y, dz = A.z - B.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void VecCross(const TVector& A, const TVector& B, TVector& result) {
    TVector c;
    c.x = A.y * B.z - A.z * B.y;
    c.y = A.z * B.x - A.x * B.z;
    c.z = A.x * B.y - A.y * B.x;
    c.len = VecLen(c);
    result = c;
}

void UnitCross(const TVector& A, const TVector& B, TVector& result) {
    TVector c;
    VecCross(A, B, c);
    // Parallel or zero inputs: divide by 1 instead of 0, which leaves the zero vector.
    const double d = c.len > 0 ? c.len : 1.0;
    result.x = c.x / d;
    result.y = c.y / d;
    result.z = c.z / d;
    result.len = 1.0;
}

void VecDiffUnit(const TVector& A, const TVector& B, TVector& D, TVector& U) {
    TVector d;
    d.x = A.x - B.x;
    d.y = A.y - B.y;
    d.z = A.z - B.z;
    d.len = VecDist(A, B);
    const double div = d.len > 0 ? d.len : 1.0;
    U.x = d.x / div;
    U.y = d.y / div;
    U.z = d.z / div;
    U.len = 1.0;
    D = d;
}

double CalThetaSR(const TVector& S, const TVector& M, const TVector& R, double phi) {
    const double dS = VecDist(S, M);
    const double dR = VecDist(R, M);
    const double den = (dS + dR) * M.z;
    if (!(den > 0)) return kCalThetaUndefined;
    const double p = phi * kDegToRad;
    const double num = std::cos(p) * ((M.x - S.x) * dR + (M.x - R.x) * dS) +
                       std::sin(p) * ((M.y - S.y) * dR + (M.y - R.y) * dS);
    return std::atan(num / den) / kDegToRad;
}

void PerpFoot(const TVector& P, const TVector& M, TVector& H, double phi, double theta, double& t,
              double& dist, double& chk) {
    const double cp = std::cos(phi * kDegToRad), sp = std::sin(phi * kDegToRad);
    const double ct = std::cos(theta * kDegToRad), st = std::sin(theta * kDegToRad);
    t = (P.x - M.x) * ct * cp + (P.y - M.y) * ct * sp + M.z * st;
    H.x = M.x + t * ct * cp;
    H.y = M.y + t * ct * sp;
    H.z = M.z - t * st;
    dist = VecDist(P, H);
    chk = (H.x - P.x) * ct * cp + (H.y - P.y) * ct * sp - (H.z - P.z) * st;
}

}  // namespace UryuseiNew
