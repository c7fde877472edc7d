#include "sky/meteororbit.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "common/format.h"
#include "search/scanpool.h"
#include "sky/orbitelements.h"

namespace melvo {

namespace {

constexpr double kKmPerM = 1e-3;
// A sample reduces in a few microseconds once the event's sky is known: threads pay only
// for many of them, a chunk of several at a time.
constexpr int kSamplesPerChunk = 16;
constexpr int kMinThreadedSamples = 128;

void Unit(double v[3]) {
    const double n = eraPm(v);
    if (n > 0.0)
        for (int k = 0; k < 3; ++k) v[k] /= n;
}

void RaDecOf(double v[3], double& raDeg, double& decDeg) {
    double ra = 0.0, dec = 0.0;
    eraC2s(v, &ra, &dec);
    raDeg = eraAnp(ra) * ERFA_DR2D;
    decDeg = dec * ERFA_DR2D;
}

/// Turns unit vector u in the plane of u and unit vector z to the arc angleRad from z,
/// on u's side. A u along z stays where it is.
void SetArcFrom(const double z[3], double u[3], double angleRad) {
    double zc[3] = {z[0], z[1], z[2]};
    const double c = eraPdp(zc, u);
    double perp[3];
    for (int k = 0; k < 3; ++k) perp[k] = u[k] - c * z[k];
    const double s = eraPm(perp);
    if (s < 1e-15) return;
    for (int k = 0; k < 3; ++k) u[k] = std::cos(angleRad) * z[k] + std::sin(angleRad) * perp[k] / s;
}

/// The whole reduction from the ground-fixed radiant of date (unit vector in the true
/// equator and equinox of date), with the time scales and the observer already known.
/// The heliocentric speed and orbital elements of the state pos (km, J2000 ecliptic, from the
/// Sun) and vel (km/s); out.ok set.
void SetElements(MeteorOrbit& out, const double pos[3], double vel[3]) {
    out.vhKms = eraPm(vel);
    const OrbitElements el = ElementsOfState(pos, vel, kGmSunKm3s2);
    out.aAu = el.aAu;
    out.e = el.e;
    out.qAu = el.qAu;
    out.bigQAu = el.bigQAu;
    out.iDeg = el.iDeg;
    out.omegaDeg = el.omegaDeg;
    out.nodeDeg = el.nodeDeg;
    out.tj = TisserandOf(el, kJupiterAu);
    out.ok = true;
}

void Reduce(MeteorOrbit& out, double uDate[3], double pvObs[2][3], const EventSky& sky) {
    double rnpb[3][3], ecm[3][3];
    std::memcpy(rnpb, sky.rnpb, sizeof rnpb);
    std::memcpy(ecm, sky.ecm, sizeof ecm);
    // 2. The observer's velocity from the Earth's rotation, added to the meteor's velocity
    // relative to the ground: the inertial (geocentric-frame) velocity at the site.
    double vIn[3];
    for (int k = 0; k < 3; ++k) vIn[k] = -out.speedKms * uDate[k] + pvObs[1][k] * kKmPerM;
    out.vInfKms = eraPm(vIn);
    double uInf[3] = {-vIn[0], -vIn[1], -vIn[2]};
    Unit(uInf);
    RaDecOf(uInf, out.raInfDateDeg, out.decInfDateDeg);

    // 3. Zenith attraction: energy gives V_g; the hyperbola about the Earth's centre bends
    // the radiant toward the geocentric zenith by dz with tan(dz/2) = (V-Vg)/(V+Vg) tan(z/2).
    double rKmVec[3];
    for (int k = 0; k < 3; ++k) rKmVec[k] = pvObs[0][k] * kKmPerM;
    const double rKm = eraPm(rKmVec);
    const double escape2 = 2.0 * kGmEarthKm3s2 / rKm;
    const double vInf2 = out.vInfKms * out.vInfKms;
    if (vInf2 <= escape2) {
        out.ok = false;
        out.message = Format(
            "speed %.3f km/s (V_inf %.3f km/s once the Earth's rotation is taken out) is below the "
            "escape speed "
            "%.3f km/s at %.1f km from the Earth's centre: no heliocentric orbit",
            out.speedKms, out.vInfKms, std::sqrt(escape2), rKm);
        return;
    }
    out.vgKms = std::sqrt(vInf2 - escape2);
    double zenith[3] = {rKmVec[0] / rKm, rKmVec[1] / rKm, rKmVec[2] / rKm};
    const double zc = eraSepp(zenith, uInf);
    const double dz =
        2.0 * std::atan((out.vInfKms - out.vgKms) / (out.vInfKms + out.vgKms) * std::tan(zc / 2.0));
    const double zg = std::min(ERFA_DPI, zc + dz);
    out.zenithDistDeg = zc * ERFA_DR2D;
    out.zenithShiftDeg = (zg - zc) * ERFA_DR2D;
    double uGeo[3] = {uInf[0], uInf[1], uInf[2]};
    SetArcFrom(zenith, uGeo, zg);
    RaDecOf(uGeo, out.raGeoDateDeg, out.decGeoDateDeg);

    // 4. Of date to J2000 (GCRS) through the transpose of the bias-precession-nutation
    // matrix; then the ecliptic of J2000.
    double uJ2000[3];
    eraTrxp(rnpb, uGeo, uJ2000);
    RaDecOf(uJ2000, out.raGeoDeg, out.decGeoDeg);
    double uEcl[3];
    eraRxp(ecm, uJ2000, uEcl);
    RaDecOf(uEcl, out.lambdaGDeg, out.betaGDeg);

    // The Earth's heliocentric state (BCRS axes) in the ecliptic of J2000.
    if (sky.ephemerisDubious) out.dubiousYear = true;
    double pvh[2][3];
    std::memcpy(pvh, sky.pvh, sizeof pvh);
    double earthPos[3], earthVel[3];
    eraRxp(ecm, pvh[0], earthPos);
    eraRxp(ecm, pvh[1], earthVel);
    double sun[3] = {-earthPos[0], -earthPos[1], -earthPos[2]};
    double sunLat = 0.0;
    RaDecOf(sun, out.solLonDeg, sunLat);

    // 5. Heliocentric velocity = geocentric velocity + the Earth's; the orbit from the
    // state at the site (the Earth's centre plus the site's geocentric vector), where the
    // meteoroid's heliocentric position is.
    const double auKm = ERFA_DAU * kKmPerM;
    double siteJ2000[3], siteEcl[3];
    eraTrxp(rnpb, rKmVec, siteJ2000);
    eraRxp(ecm, siteJ2000, siteEcl);
    double pos[3], vel[3];
    for (int k = 0; k < 3; ++k) {
        pos[k] = earthPos[k] * auKm + siteEcl[k];
        vel[k] = -out.vgKms * uEcl[k] + earthVel[k] * auKm / ERFA_DAYSEC;
    }
    SetElements(out, pos, vel);
}

/// The site's position and velocity in the true equator and equinox of date (ERFA's observer
/// routine turned by the apparent sidereal time, polar motion neglected) and its local
/// apparent sidereal time; the time scales and the dubious-year warning from the event's sky.
/// False with out.message on a bad date.
bool Prepare(MeteorOrbit& out, const MeteorSite& site, const EventSky& sky, double pvObs[2][3],
             double& last) {
    out.time = sky.time;
    if (!sky.ok) {
        out.message = sky.message;
        return false;
    }
    out.dubiousYear = out.time.dubiousYear;
    if (out.dubiousYear) out.message = sky.message;
    eraPvtob(site.lonDeg * ERFA_DD2R, site.latDeg * ERFA_DD2R, site.heightKm * 1000.0, 0.0, 0.0,
             0.0, sky.gast, pvObs);
    last = eraAnp(sky.gast + site.lonDeg * ERFA_DD2R);
    return true;
}

void SetHorizon(MeteorOrbit& out, const MeteorSite& site, double last) {
    double azN = 0.0, el = 0.0;
    eraHd2ae(last - out.raDateDeg * ERFA_DD2R, out.decDateDeg * ERFA_DD2R, site.latDeg * ERFA_DD2R,
             &azN, &el);
    // From north through east to counter-clockwise from east.
    out.azDeg = eraAnpm(ERFA_DPI / 2.0 - azN) * ERFA_DR2D;
    out.altDeg = el * ERFA_DR2D;
}

bool SpeedOk(MeteorOrbit& out, double speedKms) {
    out.speedKms = speedKms;
    if (!(speedKms > 0.0) || !std::isfinite(speedKms)) {
        out.message = "the speed must be a positive number of km/s";
        return false;
    }
    return true;
}

}  // namespace

EventSky SkyOfEvent(const EventTime& t) {
    EventSky sky;
    if (!TimeScalesOf(t, sky.time, sky.message)) return sky;
    const TimeScales& ts = sky.time;
    sky.gast = eraGst06a(ts.ut11, ts.ut12, ts.tt1, ts.tt2);
    eraPnm06a(ts.tt1, ts.tt2, sky.rnpb);
    eraEcm06(ERFA_DJ00, 0.0, sky.ecm);
    double pvb[2][3];
    sky.ephemerisDubious = eraEpv00(ts.tt1, ts.tt2, sky.pvh, pvb) != 0;
    sky.ok = true;
    return sky;
}

MeteorOrbit OrbitFromRadec(const MeteorSite& site, double raDateDeg, double decDateDeg,
                           double speedKms, const EventTime& t) {
    MeteorOrbit out;
    if (!SpeedOk(out, speedKms)) return out;
    const EventSky sky = SkyOfEvent(t);
    double pvObs[2][3], last = 0.0;
    if (!Prepare(out, site, sky, pvObs, last)) return out;
    out.raDateDeg = eraAnp(raDateDeg * ERFA_DD2R) * ERFA_DR2D;
    out.decDateDeg = decDateDeg;
    SetHorizon(out, site, last);
    double u[3];
    eraS2c(raDateDeg * ERFA_DD2R, decDateDeg * ERFA_DD2R, u);
    Reduce(out, u, pvObs, sky);
    return out;
}

MeteorOrbit OrbitFromTrail(const TrailSample& trail, const EventTime& t) {
    return OrbitFromTrail(trail, SkyOfEvent(t));
}

MeteorOrbit OrbitFromTrail(const TrailSample& trail, const EventSky& sky) {
    MeteorOrbit out;
    if (!SpeedOk(out, trail.speedKms)) return out;
    double pvObs[2][3], last = 0.0;
    if (!Prepare(out, trail.site, sky, pvObs, last)) return out;
    // The radiant is opposite the motion: azimuth phi + 180 (north through east: 90 - that),
    // altitude theta.
    const double azN = eraAnp((90.0 - (trail.phiDeg + 180.0)) * ERFA_DD2R);
    const double alt = std::min(90.0, trail.thetaDeg) * ERFA_DD2R;
    double ha = 0.0, dec = 0.0;
    eraAe2hd(azN, alt, trail.site.latDeg * ERFA_DD2R, &ha, &dec);
    out.raDateDeg = eraAnp(last - ha) * ERFA_DR2D;
    out.decDateDeg = dec * ERFA_DR2D;
    out.azDeg = eraAnpm((trail.phiDeg + 180.0) * ERFA_DD2R) * ERFA_DR2D;
    out.altDeg = alt * ERFA_DR2D;
    double u[3];
    eraS2c(out.raDateDeg * ERFA_DD2R, dec, u);
    Reduce(out, u, pvObs, sky);
    return out;
}

MeteorOrbit OrbitFromGeocentric(double raGeoDeg, double decGeoDeg, double vgKms, double solLonDeg,
                                int year) {
    MeteorOrbit out;
    if (!(vgKms > 0.0) || !std::isfinite(vgKms) || !std::isfinite(solLonDeg)) {
        out.message = "the geocentric speed must be a positive number of km/s";
        return out;
    }
    double d1 = 0.0, d2 = 0.0;
    // The March equinox is near day 80 of the year; the Sun then moves about 0.9856 deg a day.
    if (eraCal2jd(year, 3, 20, &d1, &d2) != 0) {
        out.message = Format("year %d refused", year);
        return out;
    }
    double ecm[3][3];
    eraEcm06(ERFA_DJ00, 0.0, ecm);
    const double rate = 360.0 / 365.25636;
    double tt2 = d2 + eraAnp(solLonDeg * ERFA_DD2R) * ERFA_DR2D / rate;
    double pvh[2][3], pvb[2][3], earthPos[3], earthVel[3];
    for (int iteration = 0; iteration < 8; ++iteration) {
        (void)eraEpv00(d1, tt2, pvh, pvb);
        eraRxp(ecm, pvh[0], earthPos);
        double sun[3] = {-earthPos[0], -earthPos[1], -earthPos[2]};
        double lon = 0.0, lat = 0.0;
        RaDecOf(sun, lon, lat);
        const double miss = std::remainder(solLonDeg - lon, 360.0);
        tt2 += miss / rate;
        if (std::fabs(miss) < 1e-9) break;
    }
    (void)eraEpv00(d1, tt2, pvh, pvb);
    eraRxp(ecm, pvh[0], earthPos);
    eraRxp(ecm, pvh[1], earthVel);
    out.time.tt1 = d1;
    out.time.tt2 = tt2;
    double sun[3] = {-earthPos[0], -earthPos[1], -earthPos[2]};
    double sunLat = 0.0;
    RaDecOf(sun, out.solLonDeg, sunLat);
    out.raGeoDeg = eraAnp(raGeoDeg * ERFA_DD2R) * ERFA_DR2D;
    out.decGeoDeg = decGeoDeg;
    out.vgKms = vgKms;
    double uJ2000[3], uEcl[3];
    eraS2c(raGeoDeg * ERFA_DD2R, decGeoDeg * ERFA_DD2R, uJ2000);
    eraRxp(ecm, uJ2000, uEcl);
    RaDecOf(uEcl, out.lambdaGDeg, out.betaGDeg);
    const double auKm = ERFA_DAU * kKmPerM;
    double pos[3], vel[3];
    for (int k = 0; k < 3; ++k) {
        pos[k] = earthPos[k] * auKm;
        vel[k] = -vgKms * uEcl[k] + earthVel[k] * auKm / ERFA_DAYSEC;
    }
    SetElements(out, pos, vel);
    return out;
}

namespace {

/// Mean and standard deviation of values; angles unwrapped around the first value.
struct Moments {
    double sum = 0.0, sum2 = 0.0, ref = 0.0;
    int n = 0;
    bool angle = false;
    void Add(double v) {
        if (n == 0) ref = v;
        double d = v - ref;
        if (angle) d = std::remainder(d, 360.0);
        sum += d;
        sum2 += d * d;
        ++n;
    }
    double Sigma() const {
        if (n < 2) return 0.0;
        const double mean = sum / n;
        return std::sqrt(std::max(0.0, (sum2 - n * mean * mean) / (n - 1)));
    }
};

}  // namespace

OrbitSpread SpreadOfOrbits(const std::vector<MeteorOrbit>& orbits) {
    OrbitSpread s;
    Moments ra, dec, vg, vinf, vh, lam, bet, sol, a, e, q, bigQ, inc, om, node, tj;
    for (Moments* m : {&ra, &lam, &sol, &om, &node}) m->angle = true;
    double meanDir[3] = {0.0, 0.0, 0.0};
    for (const MeteorOrbit& o : orbits) {
        if (!o.ok) {
            ++s.refused;
            continue;
        }
        ++s.used;
        ra.Add(o.raGeoDeg);
        dec.Add(o.decGeoDeg);
        vg.Add(o.vgKms);
        vinf.Add(o.vInfKms);
        vh.Add(o.vhKms);
        lam.Add(o.lambdaGDeg);
        bet.Add(o.betaGDeg);
        sol.Add(o.solLonDeg);
        a.Add(o.aAu);
        e.Add(o.e);
        q.Add(o.qAu);
        if (std::isfinite(o.bigQAu)) bigQ.Add(o.bigQAu);
        inc.Add(o.iDeg);
        om.Add(o.omegaDeg);
        node.Add(o.nodeDeg);
        tj.Add(o.tj);
        double u[3];
        eraS2c(o.raGeoDeg * ERFA_DD2R, o.decGeoDeg * ERFA_DD2R, u);
        for (int k = 0; k < 3; ++k) meanDir[k] += u[k];
    }
    if (s.used < 2) return s;
    s.raGeoDeg = ra.Sigma();
    s.decGeoDeg = dec.Sigma();
    s.vgKms = vg.Sigma();
    s.vInfKms = vinf.Sigma();
    s.vhKms = vh.Sigma();
    s.lambdaGDeg = lam.Sigma();
    s.betaGDeg = bet.Sigma();
    s.solLonDeg = sol.Sigma();
    s.aAu = a.Sigma();
    s.e = e.Sigma();
    s.qAu = q.Sigma();
    s.bigQAu = bigQ.Sigma();
    s.iDeg = inc.Sigma();
    s.omegaDeg = om.Sigma();
    s.nodeDeg = node.Sigma();
    s.tj = tj.Sigma();
    Unit(meanDir);
    double sum2 = 0.0;
    for (const MeteorOrbit& o : orbits) {
        if (!o.ok) continue;
        double u[3];
        eraS2c(o.raGeoDeg * ERFA_DD2R, o.decGeoDeg * ERFA_DD2R, u);
        const double arc = eraSepp(meanDir, u) * ERFA_DR2D;
        sum2 += arc * arc;
    }
    s.radiantDeg = std::sqrt(sum2 / (s.used - 1));
    return s;
}

OrbitSpread SpreadOfSamples(const std::vector<TrailSample>& samples, const EventTime& t,
                            int threads, const std::atomic<bool>* stop) {
    const EventSky sky = SkyOfEvent(t);
    const int n = static_cast<int>(samples.size());
    std::vector<MeteorOrbit> orbits(samples.size());
    // Each sample into its own slot, read in order below: the same for any thread count.
    const int chunks = (n + kSamplesPerChunk - 1) / kSamplesPerChunk;
    auto reduce = [&](int chunk) {
        const int end = std::min(n, (chunk + 1) * kSamplesPerChunk);
        for (int k = chunk * kSamplesPerChunk; k < end; ++k)
            orbits[static_cast<std::size_t>(k)] =
                OrbitFromTrail(samples[static_cast<std::size_t>(k)], sky);
    };
    if (!RunChunks(chunks, n >= kMinThreadedSamples ? threads : 1, stop, reduce)) return {};
    return SpreadOfOrbits(orbits);
}

std::vector<MeteorOrbit> OrbitsOfTypedDraws(const MeteorSite& site, bool byRadec, double aDeg,
                                            double bDeg, double speedKms, const EventTime& t,
                                            const TypedErrors& errors, int n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<MeteorOrbit> out;
    out.reserve(static_cast<std::size_t>(std::max(0, n)));
    // Degrees of latitude and longitude a km: the local radii of the WGS84 ellipsoid are
    // not needed for a spread; the mean Earth radius is.
    const double kmPerDegLat = 6371.0 * ERFA_DD2R;
    const double kmPerDegLon = kmPerDegLat * std::max(1e-6, std::cos(site.latDeg * ERFA_DD2R));
    for (int k = 0; k < n; ++k) {
        double z[7];
        for (double& v : z) v = normal(rng);
        const double a = aDeg + errors.aDeg * z[0];
        const double b = bDeg + errors.bDeg * z[1];
        const double speed = speedKms + errors.speedKms * z[2];
        MeteorSite at = site;
        at.lonDeg += errors.positionKm * z[3] / kmPerDegLon;
        at.latDeg += errors.positionKm * z[4] / kmPerDegLat;
        at.heightKm += errors.positionKm * z[5];
        const EventTime when = ShiftedBy(t, errors.timeSec * z[6]);
        out.push_back(byRadec ? OrbitFromRadec(at, a, b, speed, when)
                              : OrbitFromTrail(TrailSample{at, a, b, speed}, when));
    }
    return out;
}

}  // namespace melvo
