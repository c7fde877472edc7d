#pragma once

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

/// D = A - B with D.len = |A - B|; U = D / |D| with U.len = 1 (U = 0 when A equals B).
void VecDiffUnit(const TVector& A, const TVector& B, TVector& D, TVector& U);
/// A x B scaled to unit length, len 1; parallel or zero inputs give (0, 0, 0), len 1.
void UnitCross(const TVector& A, const TVector& B, TVector& result);
/// A x B with len = its length.
void VecCross(const TVector& A, const TVector& B, TVector& result);
double VecLen(const TVector& A);
/// Inner product A . B.
double Naisek(const TVector& A, const TVector& B);
double VecDist(const TVector& A, const TVector& B);

/// Elevation theta (degrees, in (-90, 90)) of a trail of azimuth phi (degrees) that makes M
/// the specular point of source S and receiver R (both on the ground, z = 0). Returns 888.0
/// when (|SM| + |RM|) * M.z is not positive (M on or below the ground). Symmetric in S, R.
double CalThetaSR(const TVector& S, const TVector& M, const TVector& R, double phi);

/// Foot H of the perpendicular from ground station P onto the trail through M (phi, theta in
/// degrees): t = signed km from M to H along the direction of travel, dist = |P - H|,
/// chk = (H - P) . e (0 within rounding for a ground station). Only x, y, z of H are written.
void PerpFoot(const TVector& P, const TVector& M, TVector& H, double phi, double theta, double& t,
              double& dist, double& chk);

}  // namespace UryuseiNew
