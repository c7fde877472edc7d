#pragma once
#include <string>

#include "common/angles.h"

/// Geometry and report lines of the trail drawing. Frame: x km east, y km north of the
/// first source; phi degrees counter-clockwise from east, the direction of motion.
namespace melvo {

/// The speed used for drawing: 0 km/s becomes 1 km/s so that times and arrow stay finite.
double DrawingSpeed(double velKmPerSec);

/// Length of the arrow head, km: 30 above 20 km/s, 20 above 10 km/s, else 10.
double HeadLengthKm(double velKmPerSec);

struct KmPoint {
    double x = 0.0;
    double y = 0.0;
};

/// The trail arrow: tail t0 and tip t1 one second of flight before and after M, barbs b1, b2
/// at phi + 150 and phi + 210 degrees from the tip, each a head length long.
struct TrailArrow {
    KmPoint m, t0, t1, b1, b2;
};

/// Arrow of the trail through M (km) with azimuth phi (degrees) and speed V (km/s).
TrailArrow MakeTrailArrow(double mxKm, double myKm, double phiDeg, double velKmPerSec);

/// One line of the echo-time table, "%8.3f %8.3f %8.3f %s": the observed echo time (s), the
/// computed one (elMnKm - elMn1Km) / V (s), the computed range (km) and the pair's ID.
std::string PairTableLine(double techoSec, double elMnKm, double elMn1Km, double velKmPerSec,
                          double rngCalKm, const std::string& id);

}  // namespace melvo
