/*
 * Turns a position and velocity about the Sun into Keplerian elements by vector algebra, and
 * measures how alike two such orbits are. The Southworth-Hawkins and Jopek criteria share one
 * helper for the plane and perihelion terms and differ just in how they scale the perihelion
 * distance; the Drummond criterion works out its two angles itself. Elements carry degrees and au,
 * so the formulas convert angles to radians first. Nothing is kept between calls.
 */
#include "sky/orbitelements.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

namespace melvo {

namespace {

double Deg(double rad) {
    return rad * ERFA_DR2D;
}
double Rad(double deg) {
    return deg * ERFA_DD2R;
}

/// The two squared angular terms shared by D_SH and D_H: (2 sin(I/2))^2 of the angle between
/// the planes, and (2 sin(Pi/2))^2 of the difference of the perihelion longitudes measured
/// from the planes' intersection.
void PlaneAndPerihelionTerms(const OrbitElements& a, const OrbitElements& b, double& plane2,
                             double& peri2) {
    const double ia = Rad(a.iDeg), ib = Rad(b.iDeg);
    const double dNode = Rad(b.nodeDeg - a.nodeDeg);
    const double sHalfI = 2.0 * std::sin((ib - ia) / 2.0);
    const double sHalfNode = 2.0 * std::sin(dNode / 2.0);
    plane2 = sHalfI * sHalfI + std::sin(ia) * std::sin(ib) * sHalfNode * sHalfNode;
    const double halfI = std::asin(std::min(1.0, std::sqrt(plane2) / 2.0));
    const double cosHalfI = std::cos(halfI);
    double arg =
        cosHalfI > 0.0 ? std::cos((ia + ib) / 2.0) * std::sin(dNode / 2.0) / cosHalfI : 0.0;
    // Rounding can push the quotient past 1 when cos(I/2) is small, and asin would then give NaN.
    arg = std::max(-1.0, std::min(1.0, arg));
    // For nodes 350 and 10 at small equal inclinations, sin(-170) is -0.174 and this gives about
    // -20 degrees; the reversal below turns it into the 20 degrees that really lie between them.
    double nodeTerm = 2.0 * std::asin(arg);
    // The short way round the node circle: a node difference beyond 180 degrees reverses
    // the sign of the node term.
    if (std::fabs(b.nodeDeg - a.nodeDeg) > 180.0) nodeTerm = -nodeTerm;
    const double pi = Rad(b.omegaDeg - a.omegaDeg) + nodeTerm;
    const double sHalfPi = 2.0 * std::sin(pi / 2.0);
    peri2 = sHalfPi * sHalfPi;
}

}  // namespace

OrbitElements ElementsOfState(const double posKm[3], const double velKms[3], double gmKm3s2) {
    OrbitElements o;
    // ERFA's vector routines take non-const arrays.
    double pos[3] = {posKm[0], posKm[1], posKm[2]};
    double vel[3] = {velKms[0], velKms[1], velKms[2]};
    double h[3];
    eraPxp(pos, vel, h);
    const double r = eraPm(pos);
    const double v2 = eraPdp(vel, vel);
    const double rv = eraPdp(pos, vel);
    const double hLen = eraPm(h);
    double ev[3];
    // The eccentricity vector points from the Sun to perihelion and has length e, so it also gives
    // the perihelion direction used for omega below.
    for (int k = 0; k < 3; ++k) ev[k] = ((v2 - gmKm3s2 / r) * pos[k] - rv * vel[k]) / gmKm3s2;
    o.e = eraPm(ev);
    const double au = ERFA_DAU / 1000.0;
    const double p = hLen * hLen / gmKm3s2;
    // q comes from the semi-latus rectum because a (1 - e) would be infinity times zero for a
    // parabola.
    o.qAu = p / (1.0 + o.e) / au;
    const double inv = 2.0 / r - v2 / gmKm3s2;
    o.aAu = inv != 0.0 ? 1.0 / inv / au : std::numeric_limits<double>::infinity();
    o.bigQAu = o.e < 1.0 ? o.aAu * (1.0 + o.e) : std::numeric_limits<double>::infinity();
    o.iDeg = Deg(std::acos(std::max(-1.0, std::min(1.0, h[2] / hLen))));
    // The ascending node lies along z x h.
    const double nx = -h[1], ny = h[0];
    const double nLen = std::hypot(nx, ny);
    // nLen is |h| sin i, so this asks whether the plane is tilted enough for the node to be more
    // than rounding noise. If not, nodeDeg keeps its default of 0.
    if (nLen > 1e-12 * hLen) {
        o.nodeDeg = Deg(eraAnp(std::atan2(ny, nx)));
        if (o.e > 1e-12) {
            const double cosW = (nx * ev[0] + ny * ev[1]) / (nLen * o.e);
            double w = std::acos(std::max(-1.0, std::min(1.0, cosW)));
            // acos covers just 0..180 degrees. A perihelion south of the ecliptic lies in the
            // other half, so 90 becomes 270.
            if (ev[2] < 0.0) w = ERFA_D2PI - w;
            o.omegaDeg = Deg(w);
        }
    } else if (o.e > 1e-12) {
        // In the ecliptic: omega as the longitude of perihelion, counted the way of motion.
        double w = std::atan2(ev[1], ev[0]);
        // Retrograde motion runs towards falling longitudes: a perihelion at longitude 30 gives
        // omega 330.
        if (h[2] < 0.0) w = -w;
        o.omegaDeg = Deg(eraAnp(w));
    }
    return o;
}

double TisserandOf(const OrbitElements& o, double aPlanetAu) {
    const double p = o.qAu * (1.0 + o.e);
    const double invA = std::isinf(o.aAu) ? 0.0 : 1.0 / o.aAu;
    return aPlanetAu * invA + 2.0 * std::cos(Rad(o.iDeg)) * std::sqrt(p / aPlanetAu);
}

double DSouthworthHawkins(const OrbitElements& a, const OrbitElements& b) {
    double plane2 = 0.0, peri2 = 0.0;
    PlaneAndPerihelionTerms(a, b, plane2, peri2);
    const double de = b.e - a.e, dq = b.qAu - a.qAu, em = (a.e + b.e) / 2.0;
    // The mean eccentricity weights the perihelion term, because the perihelion of a nearly
    // circular orbit says little. dq enters in au.
    return std::sqrt(de * de + dq * dq + plane2 + em * em * peri2);
}

double DJopek(const OrbitElements& a, const OrbitElements& b) {
    double plane2 = 0.0, peri2 = 0.0;
    PlaneAndPerihelionTerms(a, b, plane2, peri2);
    // The relative q term makes distances of 0.9 and 1.1 au count as 0.2 / 2.0 = 0.1.
    const double de = b.e - a.e, dq = (b.qAu - a.qAu) / (b.qAu + a.qAu), em = (a.e + b.e) / 2.0;
    return std::sqrt(de * de + dq * dq + plane2 + em * em * peri2);
}

double DDrummond(const OrbitElements& a, const OrbitElements& b) {
    const double ia = Rad(a.iDeg), ib = Rad(b.iDeg);
    const double cosI = std::cos(ia) * std::cos(ib) +
                        std::sin(ia) * std::sin(ib) * std::cos(Rad(a.nodeDeg - b.nodeDeg));
    const double planeAngle = std::acos(std::max(-1.0, std::min(1.0, cosI)));
    // Ecliptic longitude and latitude of each perihelion, then the arc between them.
    auto perihelion = [](const OrbitElements& o, double& lon, double& lat) {
        const double i = Rad(o.iDeg), w = Rad(o.omegaDeg), node = Rad(o.nodeDeg);
        lat = std::asin(std::sin(i) * std::sin(w));
        // atan2 keeps the right quadrant; for i above 90 degrees cos i is negative and the
        // longitude runs backwards. The result may exceed a full turn, which does not matter to
        // the arc.
        lon = node + std::atan2(std::cos(i) * std::sin(w), std::cos(w));
    };
    double la = 0.0, ba = 0.0, lb = 0.0, bb = 0.0;
    perihelion(a, la, ba);
    perihelion(b, lb, bb);
    const double periAngle = eraSeps(la, ba, lb, bb);
    const double de = (b.e - a.e) / (b.e + a.e);
    const double dq = (b.qAu - a.qAu) / (b.qAu + a.qAu);
    const double em = (a.e + b.e) / 2.0;
    const double pI = planeAngle / ERFA_DPI, pT = periAngle / ERFA_DPI;
    return std::sqrt(de * de + dq * dq + pI * pI + em * em * pT * pT);
}

}  // namespace melvo
