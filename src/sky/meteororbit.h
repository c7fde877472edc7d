#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "sky/eventtime.h"

/// From a meteor's apparent radiant and speed at a place and time to its geocentric radiant,
/// geocentric speed and heliocentric orbit, the way meteor orbits are computed from
/// multi-station trails: Earth's rotation, zenith attraction, J2000 and the ecliptic, then
/// the two-body orbit about the Sun. Time scales, sidereal time, precession-nutation, the
/// observer's motion and the Earth's ephemeris are ERFA's.
namespace melvo {

/// Gravitational parameters, km^3/s^2 (IERS 2010 conventions, TDB-compatible values).
inline constexpr double kGmEarthKm3s2 = 398600.4418;
inline constexpr double kGmSunKm3s2 = 1.32712440018e11;
/// Jupiter's mean semi-major axis for the Tisserand parameter, au (the value meteor orbit
/// catalogues use).
inline constexpr double kJupiterAu = 5.204267;

/// Where and when: a point of the trail (the mirror point) and the event's time.
struct MeteorSite {
    double lonDeg = 0.0;    ///< degrees, east positive
    double latDeg = 0.0;    ///< geodetic latitude, degrees, north positive
    double heightKm = 0.0;  ///< above the WGS84 ellipsoid, km
};

/// One trail: its place and its direction and speed (the program's horizon convention:
/// phi counter-clockwise from east, theta below the horizontal, positive downward; both of
/// the direction of travel).
struct TrailSample {
    MeteorSite site;
    double phiDeg = 0.0;
    double thetaDeg = 0.0;
    double speedKms = 0.0;
};

/// Every step of the reduction, degrees and km/s. RA of date is on the true equator and
/// equinox of date; J2000 is the ICRS/GCRS (bias-precession-nutation of IAU 2006/2000A),
/// the ecliptic that of J2000 (IAU 2006 obliquity).
struct MeteorOrbit {
    bool ok = false;
    std::string message;  ///< why not ok; else a warning (dubious year) or empty
    bool dubiousYear = false;
    TimeScales time;

    // 1. Ground-fixed apparent radiant of date.
    double raDateDeg = 0.0, decDateDeg = 0.0;
    double azDeg = 0.0;   ///< radiant azimuth, counter-clockwise from east (east 0, north 90)
    double altDeg = 0.0;  ///< radiant altitude = the trail's dip theta
    double speedKms = 0.0;

    // 2. With the observer's velocity from the Earth's rotation added back.
    double raInfDateDeg = 0.0, decInfDateDeg = 0.0;
    double vInfKms = 0.0;

    // 3. Zenith attraction: geocentric speed and the radiant moved away from the zenith by
    // the arc gravity had bent it toward it.
    double vgKms = 0.0;
    double zenithDistDeg = 0.0;   ///< of the inertial radiant from the geocentric zenith
    double zenithShiftDeg = 0.0;  ///< arc added to it
    double raGeoDateDeg = 0.0, decGeoDateDeg = 0.0;

    // 4. Geocentric radiant J2000, its ecliptic coordinates, solar longitude.
    double raGeoDeg = 0.0, decGeoDeg = 0.0;
    double lambdaGDeg = 0.0, betaGDeg = 0.0;
    double solLonDeg = 0.0;  ///< the Sun's geocentric ecliptic longitude, J2000, degrees

    // 5. Heliocentric orbit, J2000 ecliptic.
    double vhKms = 0.0;
    double aAu = 0.0;  ///< negative for a hyperbolic orbit
    double e = 0.0;
    double qAu = 0.0;
    double bigQAu = 0.0;  ///< aphelion distance; +inf for e >= 1
    double iDeg = 0.0, omegaDeg = 0.0, nodeDeg = 0.0;
    double tj = 0.0;  ///< Tisserand parameter with respect to Jupiter
};

/// What every trail of one event shares: the time scales, the apparent sidereal time, the
/// bias-precession-nutation matrix of date, the J2000 ecliptic and the Earth's heliocentric
/// state (ERFA's). ok false with message for a date ERFA refuses; message also holds the
/// dubious-year warning.
struct EventSky {
    bool ok = false;
    std::string message;
    TimeScales time;
    double gast = 0.0;  ///< radians
    double rnpb[3][3] = {};
    double ecm[3][3] = {};
    double pvh[2][3] = {};          ///< au, au/day
    bool ephemerisDubious = false;  ///< the ephemeris is used outside its years
};

/// The event's sky at time t.
EventSky SkyOfEvent(const EventTime& t);

/// The reduction of a ground-fixed apparent radiant of date (RA/Dec, degrees) seen at site
/// at time t with speed speedKms. Not ok with a message for a date ERFA refuses, a speed
/// that is not positive, or a speed below the escape speed at the site's distance from the
/// Earth's centre ("... below the escape speed ..."). A radiant at the zenith is not moved
/// by zenith attraction.
MeteorOrbit OrbitFromRadec(const MeteorSite& site, double raDateDeg, double decDateDeg,
                           double speedKms, const EventTime& t);

/// The same from a trail direction in the site's horizon (phi counter-clockwise from east,
/// theta positive downward; of the direction of travel): the radiant lies at azimuth
/// phi + 180 and altitude theta. A theta of 90 or more gives the zenith radiant; a negative
/// theta a radiant below the horizon, which is reduced all the same.
MeteorOrbit OrbitFromTrail(const TrailSample& trail, const EventTime& t);
/// The same with the event's sky made once (SkyOfEvent): the same figures.
MeteorOrbit OrbitFromTrail(const TrailSample& trail, const EventSky& sky);

/// The orbit of a meteoroid met at the Earth's centre with J2000 geocentric radiant raGeoDeg,
/// decGeoDeg and speed vgKms when the Sun stands at solLonDeg (J2000 ecliptic) in the given
/// year: the steps 4 and 5 of the reduction without a site (steps 1 to 3 left at zero; time
/// holds TT only). A shower's mean orbit from its mean radiant and V_g; not ok for a V_g that
/// is not positive or a year ERFA refuses.
MeteorOrbit OrbitFromGeocentric(double raGeoDeg, double decGeoDeg, double vgKms, double solLonDeg,
                                int year = 2020);

/// One-sigma spreads of the reduction's quantities (same units; angles as arcs, with the
/// wrap at 0/360 taken care of). radiantDeg is the RMS arc of the samples' geocentric J2000
/// radiants from their mean direction, the one-sigma radius used for shower membership.
struct OrbitSpread {
    int used = 0;     ///< samples that reduced
    int refused = 0;  ///< samples refused (below escape speed, bad date)
    double raGeoDeg = 0.0, decGeoDeg = 0.0, radiantDeg = 0.0;
    double vgKms = 0.0, vInfKms = 0.0, vhKms = 0.0;
    double lambdaGDeg = 0.0, betaGDeg = 0.0, solLonDeg = 0.0;
    double aAu = 0.0, e = 0.0, qAu = 0.0, bigQAu = 0.0;
    double iDeg = 0.0, omegaDeg = 0.0, nodeDeg = 0.0, tj = 0.0;
};

/// The spreads from trail samples (Monte Carlo draws of a fit, or draws from its
/// covariance), each carried through OrbitFromTrail at time t. Standard deviations about
/// the samples' mean (n - 1 in the denominator). Fewer than two reduced samples give zero
/// spreads with used < 2. A bound orbit's aphelion spread counts only bound samples.
/// The event's sky is made once for every sample; many samples are reduced on up to threads
/// threads (0: every core), with the same spreads for any number. Once *stop (when given)
/// is true the samples not yet reduced are skipped and the spread is empty (used 0): a run
/// that was stopped is not to be shown.
OrbitSpread SpreadOfSamples(const std::vector<TrailSample>& samples, const EventTime& t,
                            int threads = 0, const std::atomic<bool>* stop = nullptr);

/// The same for orbits already reduced (ok ones only).
OrbitSpread SpreadOfOrbits(const std::vector<MeteorOrbit>& orbits);

/// One-sigma errors of a typed meteor's inputs. aDeg, bDeg are those of the direction given:
/// RA and Dec of date in degrees (of right ascension, not of arc) for a radiant, phi and theta
/// for a trail direction.
struct TypedErrors {
    double aDeg = 0.0, bDeg = 0.0;
    double speedKms = 0.0;
    double positionKm = 0.0;  ///< of the point, east, north and up each
    double timeSec = 0.0;
    bool Any() const {
        return aDeg > 0.0 || bDeg > 0.0 || speedKms > 0.0 || positionKm > 0.0 || timeSec > 0.0;
    }
};

/// The typed meteor's draws: n sets of inputs, each quantity drawn about its value with its
/// sigma (seven normal numbers a draw from seed, whatever sigmas are zero, so a draw is the
/// same on every run), each reduced by OrbitFromRadec (byRadec: a, b the apparent RA and Dec of
/// date, degrees) or OrbitFromTrail (a, b = phi, theta).
std::vector<MeteorOrbit> OrbitsOfTypedDraws(const MeteorSite& site, bool byRadec, double aDeg,
                                            double bDeg, double speedKms, const EventTime& t,
                                            const TypedErrors& errors, int n,
                                            std::uint64_t seed = 1);

}  // namespace melvo
