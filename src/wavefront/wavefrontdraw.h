#pragma once
#include <string>
#include <utility>
#include <vector>

#include "data/georef.h"
#include "data/ulonlat.h"

/// Where the velocity arrows and wavefront lines of the plane-wavefront solutions lie, in km of
/// the station frame (x east, y north, angles counter-clockwise from east) and in map pixels.
namespace melvo::wavefront {

/// Pixels between the centre and the pixel that measures the arrow scale (km per pixel).
inline constexpr int kArrowScalePixels = 100;
/// Pixels between the centre and the end of a wavefront line: lines are twice this long.
inline constexpr int kWavefrontHalfPixels = 200;
/// The animation refuses a range that would take more frames than this (200 ms each).
inline constexpr int kMaxAnimationFrames = 1000;

struct PointKm {
    double x = 0.0;  ///< km east
    double y = 0.0;  ///< km north
};

/// Tip of an arrow from centre in the direction phiDeg, velKmPerSec * kmPerPixel km long
/// (so that it is velKmPerSec pixels long on the map).
PointKm ArrowEndKm(PointKm centre, double phiDeg, double velKmPerSec, double kmPerPixel);

/// Ends of the wavefront line at time tSec: its middle has moved from centre by
/// velKmPerSec * tSec in the direction phiDeg; it runs across that direction, halfLengthKm to
/// either side (first end to the right of the motion, at phi - 90 degrees).
std::pair<PointKm, PointKm> WavefrontEndsKm(PointKm centre, double phiDeg, double velKmPerSec,
                                            double tSec, double halfLengthKm);

/// A line on the map picture, pixel columns and rows.
struct PixelSegment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

/// The km to the east of centre that the pixel `pixels` columns right of the centre's pixel
/// stands for, as measured through the map transform (origin: the first source).
double KmRightOfCentre(const MapGeoref& georef, const Ulonlat::Tgeopos& origin,
                       const Ulonlat::Tgeopos& centre, int pixels);

/// The arrow of one solution: from the centre's pixel to the pixel of its tip, vel pixels long
/// at the map's x scale.
PixelSegment ArrowPixels(const MapGeoref& georef, const Ulonlat::Tgeopos& origin,
                         const Ulonlat::Tgeopos& centre, double phiDeg, double velKmPerSec);

/// The wavefront line of one solution at time tSec, 2 * kWavefrontHalfPixels pixels long at
/// the map's x scale.
PixelSegment WavefrontPixels(const MapGeoref& georef, const Ulonlat::Tgeopos& origin,
                             const Ulonlat::Tgeopos& centre, double phiDeg, double velKmPerSec,
                             double tSec);

/// The frame times of the animation.
struct AnimationPlan {
    std::vector<double> timesSec;  ///< empty when refused
    std::string refusal;           ///< one-line reason when refused, else empty
};

/// Frames from t1 to t2 (exchanged when t2 < t1): t = t1, t1 + dt, ... while
/// t <= t2 + 0.1 dt, accumulated step by step. A step dt <= 0, or a range that would need
/// more than kMaxAnimationFrames frames (or where t + dt no longer moves t), is refused.
AnimationPlan PlanAnimation(double t1Sec, double t2Sec, double dtSec);

}  // namespace melvo::wavefront
