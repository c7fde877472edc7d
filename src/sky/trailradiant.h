#pragma once
#include "data/ulonlat.h"

/// The radiant of a fitted trail as the trail report of the map gives it.
namespace melvo {

/// The place under a mirror point and the radiant of the trail through it.
struct TrailRadiant {
    double lonDeg = 0.0;   ///< longitude under M, degrees, east positive
    double latDeg = 0.0;   ///< latitude under M, degrees, north positive
    double raHours = 0.0;  ///< right ascension of the radiant, hours, 0 <= RA < 24
    double decDeg = 0.0;   ///< declination of the radiant, degrees
};

/// The radiant of the trail through M = (xKm, yKm) km (east, north of origin, the first
/// source) with azimuth phiDeg (direction of motion, counter-clockwise from east; folded once
/// into (-180, 180]) and dip thetaDeg (below the horizontal, positive downward), seen at the
/// place under M (XY2LonLat against origin) at the local date and time given (Japan standard
/// time, jstHours ahead of UT), by the inverse sky conversion HoiFukkaku2RADEC. Every input
/// gives a result; at a celestial pole RA is that of hour angle 0.
TrailRadiant RadiantOfTrail(double xKm, double yKm, double phiDeg, double thetaDeg,
                            const Ulonlat::Tgeopos& origin, int year, int month, int day, int hour,
                            int minute, double second);

}  // namespace melvo
