#include "model/uryuseinew.h"

namespace UryuseiNew {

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
    const double d = PositiveOr1(c.len);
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
    const double div = PositiveOr1(d.len);
    U.x = d.x / div;
    U.y = d.y / div;
    U.z = d.z / div;
    U.len = 1.0;
    D = d;
}

double CalThetaSR(const TVector& S, const TVector& M, const TVector& R, double phi) {
    double cp = 1.0, sp = 0.0;
    PhiCosSin(phi, cp, sp);
    return CalThetaSRDir(S, M, R, cp, sp);
}

void PerpFoot(const TVector& P, const TVector& M, TVector& H, double phi, double theta, double& t,
              double& dist, double& chk) {
    double cp = 1.0, sp = 0.0;
    PhiCosSin(phi, cp, sp);
    const TrailDir d = MakeTrailDir(cp, sp, theta);
    TVector h = H;  // P or M may be the same object as H
    PerpFootDir(P, M, d, h, t, dist, chk);
    H.x = h.x;
    H.y = h.y;
    H.z = h.z;
}

}  // namespace UryuseiNew
