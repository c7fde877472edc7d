#include "wavefront/wavefrontdraw.h"

#include <cmath>
#include <numbers>

#include "common/angles.h"
#include "common/format.h"

namespace melvo::wavefront {

namespace {

Ulonlat::Tgeopos AtKm(PointKm p) {
    Ulonlat::Tgeopos g;
    g.x = p.x;
    g.y = p.y;
    return g;
}
}  // namespace

PointKm ArrowEndKm(PointKm centre, double phiDeg, double velKmPerSec, double kmPerPixel) {
    const double phi = phiDeg * kDegToRad;
    return {centre.x + std::cos(phi) * velKmPerSec * kmPerPixel,
            centre.y + std::sin(phi) * velKmPerSec * kmPerPixel};
}

std::pair<PointKm, PointKm> WavefrontEndsKm(PointKm centre, double phiDeg, double velKmPerSec,
                                            double tSec, double halfLengthKm) {
    const double phi = phiDeg * kDegToRad;
    const double mx = centre.x + std::cos(phi) * velKmPerSec * tSec;
    const double my = centre.y + std::sin(phi) * velKmPerSec * tSec;
    const double ax = std::sin(phi) * halfLengthKm;
    const double ay = -std::cos(phi) * halfLengthKm;
    return {{mx + ax, my + ay}, {mx - ax, my - ay}};
}

double KmRightOfCentre(const MapGeoref& georef, const Ulonlat::Tgeopos& origin,
                       const Ulonlat::Tgeopos& centre, int pixels) {
    int cx = 0, cy = 0;
    georef.XY2Pixel(centre, cx, cy);
    Ulonlat::Tgeopos p;
    georef.Pixel2XY(cx + pixels, cy, p, origin);
    return p.x - centre.x;
}

PixelSegment ArrowPixels(const MapGeoref& georef, const Ulonlat::Tgeopos& origin,
                         const Ulonlat::Tgeopos& centre, double phiDeg, double velKmPerSec) {
    PixelSegment seg;
    georef.XY2Pixel(centre, seg.x1, seg.y1);
    const double kmPerPixel =
        KmRightOfCentre(georef, origin, centre, kArrowScalePixels) / kArrowScalePixels;
    const PointKm tip = ArrowEndKm({centre.x, centre.y}, phiDeg, velKmPerSec, kmPerPixel);
    georef.XY2Pixel(AtKm(tip), seg.x2, seg.y2);
    return seg;
}

PixelSegment WavefrontPixels(const MapGeoref& georef, const Ulonlat::Tgeopos& origin,
                             const Ulonlat::Tgeopos& centre, double phiDeg, double velKmPerSec,
                             double tSec) {
    const double halfKm = KmRightOfCentre(georef, origin, centre, kWavefrontHalfPixels);
    const auto ends = WavefrontEndsKm({centre.x, centre.y}, phiDeg, velKmPerSec, tSec, halfKm);
    PixelSegment seg;
    georef.XY2Pixel(AtKm(ends.first), seg.x1, seg.y1);
    georef.XY2Pixel(AtKm(ends.second), seg.x2, seg.y2);
    return seg;
}

AnimationPlan PlanAnimation(double t1Sec, double t2Sec, double dtSec) {
    AnimationPlan plan;
    if (!(dtSec > 0.0)) {
        plan.refusal = "animate: dt must be greater than 0";
        return plan;
    }
    if (t2Sec < t1Sec) std::swap(t1Sec, t2Sec);
    const double last = t2Sec + 0.1 * dtSec;
    double t = t1Sec;
    do {
        if (static_cast<int>(plan.timesSec.size()) == kMaxAnimationFrames) {
            plan.timesSec.clear();
            plan.refusal = Format(
                "animate: more than %d frames from time1 to time2; choose a "
                "larger dt",
                kMaxAnimationFrames);
            return plan;
        }
        plan.timesSec.push_back(t);
        t = t + dtSec;
    } while (t <= last);
    return plan;
}

}  // namespace melvo::wavefront
