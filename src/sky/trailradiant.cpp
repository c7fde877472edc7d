/*
 * Finds the ground position under a trail point and turns the trail's direction there into right
 * ascension and declination. XY2LonLat has to run first, because the sky record is built from the
 * latitude and longitude it leaves in under.
 */
#include "sky/trailradiant.h"

#include "common/angles.h"
#include "sky/ucelestialnew.h"

namespace melvo {

TrailRadiant RadiantOfTrail(double xKm, double yKm, double phiDeg, double thetaDeg,
                            const Ulonlat::Tgeopos& origin, int year, int month, int day, int hour,
                            int minute, double second) {
    Ulonlat::Tgeopos under;
    under.x = xKm;
    under.y = yKm;
    Ulonlat::XY2LonLat(under, origin);

    const UcelestialNew::TCelestial cel =
        UcelestialNew::JstRecord(under.lat, under.lon, year, month, day, hour, minute, second);

    TrailRadiant r;
    r.lonDeg = under.lon;
    r.latDeg = under.lat;
    // The conversion call takes this as an argument, but its value is not passed on to the caller.
    double dist2 = 0.0;
    UcelestialNew::HoiFukkaku2RADEC(cel, r.raHours, r.decDeg, FoldDegrees(phiDeg, Fold::OnceClosed),
                                    thetaDeg, dist2);
    return r;
}

}  // namespace melvo
