#pragma once

/// Keplerian elements of a heliocentric state and the orbital similarity criteria.
namespace melvo {

/// Elements of an orbit about the Sun; angles in degrees, distances in au.
struct OrbitElements {
    double aAu = 0.0;       ///< semi-major axis; negative for a hyperbola, +inf for a parabola
    double e = 0.0;         ///< eccentricity
    double qAu = 0.0;       ///< perihelion distance
    double bigQAu = 0.0;    ///< aphelion distance; +inf for e >= 1
    double iDeg = 0.0;      ///< inclination, 0..180
    double omegaDeg = 0.0;  ///< argument of perihelion, 0..360
    double nodeDeg = 0.0;   ///< longitude of the ascending node, 0..360
};

/// Elements from a heliocentric position (km) and velocity (km/s) in an ecliptic frame,
/// with gmKm3s2 the Sun's gravitational parameter. In the plane of the ecliptic (i = 0 or
/// 180) the node is taken as 0 and omega is the longitude of perihelion; for a circular
/// orbit omega is 0 (the perihelion is undefined).
OrbitElements ElementsOfState(const double posKm[3], const double velKms[3], double gmKm3s2);

/// Tisserand parameter with respect to a planet at aPlanetAu: aP/a + 2 cos i sqrt(p/aP),
/// p = q (1 + e) the semi-latus rectum, so it holds for hyperbolic orbits as well.
double TisserandOf(const OrbitElements& o, double aPlanetAu);

/// Southworth-Hawkins (1963) D criterion between two orbits. The node difference is
/// taken the short way round: the sign of the node term in the perihelion-longitude
/// difference is reversed when the nodes differ by more than 180 degrees.
double DSouthworthHawkins(const OrbitElements& a, const OrbitElements& b);
/// Drummond (1981) D criterion (relative e and q terms, plane and perihelion angles in
/// units of pi).
double DDrummond(const OrbitElements& a, const OrbitElements& b);
/// Jopek (1993) hybrid D criterion: Southworth-Hawkins with Drummond's relative q term.
double DJopek(const OrbitElements& a, const OrbitElements& b);

}  // namespace melvo
