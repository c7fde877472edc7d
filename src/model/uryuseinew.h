#pragma once
#include <cmath>
#include <numbers>

#include "common/angles.h"
#include "model/lanepair.h"

/// Vector and specular geometry of the trail model. Frame: x km east, y km north, z km up;
/// phi degrees counter-clockwise from east (direction of travel), theta degrees below the
/// horizontal (positive descending). Trail unit vector
/// e = (cos theta cos phi, cos theta sin phi, -sin theta).
namespace UryuseiNew {

/// A point or direction; len is an output of the routines below, never an input.
struct TVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double len = 0.0;
};

inline constexpr double kCalThetaUndefined = 888.0;
using melvo::kDegToRad;

/// D = A - B with D.len = |A - B|; U = D / |D| with U.len = 1 (U = 0 when A equals B).
void VecDiffUnit(const TVector& A, const TVector& B, TVector& D, TVector& U);
/// A x B scaled to unit length, len 1; parallel or zero inputs give (0, 0, 0), len 1.
void UnitCross(const TVector& A, const TVector& B, TVector& result);
/// A x B with len = its length.
void VecCross(const TVector& A, const TVector& B, TVector& result);
/// |A| from x, y, z (len is not read), in A's unit (km).
inline double VecLen(const TVector& A) {
    return std::sqrt(A.x * A.x + A.y * A.y + A.z * A.z);
}
/// Inner product A . B.
inline double Naisek(const TVector& A, const TVector& B) {
    return A.x * B.x + A.y * B.y + A.z * B.z;
}
/// |A - B|, in the points' unit (km); 0 for equal points.
inline double VecDist(const TVector& A, const TVector& B) {
    const double dx = A.x - B.x, dy = A.y - B.y, dz = A.z - B.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/// The direction of a trail of azimuth phi and elevation theta (degrees), with the sines
/// and cosines the geometry needs. Scans compute it once per trial trail instead of once
/// per station; every routine below goes through it, so results agree to the last bit.
struct TrailDir {
    double cp = 1.0, sp = 0.0;  ///< cos phi, sin phi
    double ct = 1.0, st = 0.0;  ///< cos theta, sin theta
    double ex = 1.0, ey = 0.0;  ///< horizontal components of e: ct cp, ct sp (e.z = -st)
};

/// cos and sin of an azimuth phi in degrees.
inline void PhiCosSin(double phi, double& cp, double& sp) {
    cp = std::cos(phi * kDegToRad);
    sp = std::sin(phi * kDegToRad);
}

/// The trail direction for azimuth cos/sin (from PhiCosSin) and elevation theta in degrees.
inline TrailDir MakeTrailDir(double cp, double sp, double theta) {
    TrailDir d;
    d.cp = cp;
    d.sp = sp;
    d.ct = std::cos(theta * kDegToRad);
    d.st = std::sin(theta * kDegToRad);
    d.ex = d.ct * cp;
    d.ey = d.ct * sp;
    return d;
}

/// CalThetaSR with the azimuth given by its cosine and sine.
inline double CalThetaSRDir(const TVector& S, const TVector& M, const TVector& R, double cp,
                            double sp) {
    // VecDist(S, M) and VecDist(R, M) side by side.
    using melvo::lanes::Pair, melvo::lanes::Make, melvo::lanes::Both;
    const Pair dx = Make(S.x, R.x) - Both(M.x), dy = Make(S.y, R.y) - Both(M.y),
               dz = Make(S.z, R.z) - Both(M.z);
    const Pair dist = melvo::lanes::Sqrt(dx * dx + dy * dy + dz * dz);
    const double dS = melvo::lanes::Lo(dist);
    const double dR = melvo::lanes::Hi(dist);
    const double den = (dS + dR) * M.z;
    // M on or below the ground (or NaN input): no trail of this azimuth is specular at M.
    if (!(den > 0)) return kCalThetaUndefined;
    const double num =
        cp * ((M.x - S.x) * dR + (M.x - R.x) * dS) + sp * ((M.y - S.y) * dR + (M.y - R.y) * dS);
    return std::atan(num / den) / kDegToRad;
}

/// Along-trail position t (km from M, positive in the direction of travel) and distance
/// dist (km) of ground station P from the trail through M with direction d; H is the foot.
/// chk = (H - P) . e, 0 within rounding for a ground station.
///
/// Each product is taken in the order (difference * cos theta) * cos phi, as the formula
/// reads, rather than with the precomputed e: the two differ in the last bit, and a scan
/// that narrows over hundreds of steps can follow such a bit to a different best point.
inline void PerpFootDir(const TVector& P, const TVector& M, const TrailDir& d, TVector& H,
                        double& t, double& dist, double& chk) {
    t = (P.x - M.x) * d.ct * d.cp + (P.y - M.y) * d.ct * d.sp + M.z * d.st;
    H.x = M.x + t * d.ct * d.cp;
    H.y = M.y + t * d.ct * d.sp;
    H.z = M.z - t * d.st;
    dist = VecDist(P, H);
    chk = (H.x - P.x) * d.ct * d.cp + (H.y - P.y) * d.ct * d.sp - (H.z - P.z) * d.st;
}

/// Elevation theta (degrees, in (-90, 90)) of a trail of azimuth phi (degrees) that makes M
/// the specular point of source S and receiver R (both on the ground, z = 0). Returns 888.0
/// when (|SM| + |RM|) * M.z is not positive (M on or below the ground). Symmetric in S, R.
double CalThetaSR(const TVector& S, const TVector& M, const TVector& R, double phi);

/// Foot H of the perpendicular from ground station P onto the trail through M (phi, theta in
/// degrees): t = signed km from M to H along the direction of travel, dist = |P - H|,
/// chk = (H - P) . e (0 within rounding for a ground station). Only x, y, z of H are written.
void PerpFoot(const TVector& P, const TVector& M, TVector& H, double phi, double theta, double& t,
              double& dist, double& chk);

/// Specular position (km along the trail from M) of a pair whose feet lie at tS and tR with
/// perpendicular distances dS and dR: the point dividing the feet in the ratio dS : dR,
/// where the path source -> trail -> observer is shortest. False, q untouched, when
/// dS + dR is not positive (both stations on the trail line): the position is undefined.
inline bool SpecularPosition(double tS, double dS, double tR, double dR, double& q) {
    const double sum = dS + dR;
    if (!(sum > 0)) return false;
    q = tS + (tR - tS) * dS / sum;
    return true;
}

/// v, or 1.0 when v is not greater than 0: the guard every scale and divisor goes through.
inline double PositiveOr1(double v) {
    return v > 0 ? v : 1.0;
}

}  // namespace UryuseiNew
