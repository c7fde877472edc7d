#include "sky/meteororbit.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sky/eventtime.h"
#include "sky/tolerance.h"

using namespace melvo;
using melvo::testing::Vvd;
using melvo::testing::VvdDeg;
using melvo::testing::VvdRel;

namespace {

// Tolerances of the published comparison.
constexpr double kAngleTolDeg = 0.01;
constexpr double kSpeedTolKms = 0.002;

/// The Orionid of 2019-10-23 09:12:25.355 UTC seen from southern Ontario.
const MeteorSite kOrionidSite{-81.320617, 44.130722, 116.073};
const EventTime kOrionidUtc{2019, 10, 23, 9, 12, 25.355, 0.0, 0.0};
constexpr double kOrionidRaDeg = 97.15351, kOrionidDecDeg = 16.12378, kOrionidKms = 67.40533;

MeteorOrbit Orionid() {
    return OrbitFromRadec(kOrionidSite, kOrionidRaDeg, kOrionidDecDeg, kOrionidKms, kOrionidUtc);
}

}  // namespace

TEST(EventTime, LocalClockToUtcTaiTt) {
    struct Case {
        const char* name;
        EventTime t;
        int y, mo, d, h, mi;
        double s, ttMinusUtcSec;
    };
    const Case cases[] = {
        {"JST evening is the same UTC day",
         {2019, 10, 23, 18, 12, 25.355, 9.0, 0.0},
         2019,
         10,
         23,
         9,
         12,
         25.355,
         69.184},
        {"JST after midnight is the UTC day before",
         {2019, 10, 24, 0, 30, 0.0, 9.0, 0.0},
         2019,
         10,
         23,
         15,
         30,
         0.0,
         69.184},
        {"a west time zone crosses into the next UTC day",
         {2006, 12, 31, 20, 0, 0.0, -5.0, 0.0},
         2007,
         1,
         1,
         1,
         0,
         0.0,
         65.184},
        {"an hour of 25 carries into the next day",
         {2006, 8, 1, 25, 0, 0.0, 0.0, 0.0},
         2006,
         8,
         2,
         1,
         0,
         0.0,
         65.184},
        {"the leap second itself",
         {2016, 12, 31, 23, 59, 60.5, 0.0, 0.0},
         2016,
         12,
         31,
         23,
         59,
         60.5,
         68.184},
    };
    for (const Case& c : cases) {
        TimeScales ts;
        std::string msg;
        ASSERT_TRUE(TimeScalesOf(c.t, ts, msg)) << c.name << ": " << msg;
        EXPECT_FALSE(ts.dubiousYear) << c.name;
        EXPECT_EQ(ts.utcYear, c.y) << c.name;
        EXPECT_EQ(ts.utcMonth, c.mo) << c.name;
        EXPECT_EQ(ts.utcDay, c.d) << c.name;
        EXPECT_EQ(ts.utcHour, c.h) << c.name;
        EXPECT_EQ(ts.utcMinute, c.mi) << c.name;
        EXPECT_NEAR(ts.utcSecond, c.s, 1e-9) << c.name;
        // TT - UTC in seconds from the two-part dates; the leap second's own second is
        // counted in its day, so its difference is taken against the day's start.
        const double ttSec = ((ts.tt1 - ts.utc1) + (ts.tt2 - ts.utc2)) * ERFA_DAYSEC;
        if (c.s < 60.0) {
            EXPECT_NEAR(ttSec, c.ttMinusUtcSec, 1e-4) << c.name;
        }
    }
}

TEST(EventTime, Ut1FollowsDut1AndBadDatesAreRefused) {
    TimeScales ts;
    std::string msg;
    EventTime t{2019, 10, 23, 9, 12, 25.355, 0.0, -0.25};
    ASSERT_TRUE(TimeScalesOf(t, ts, msg));
    EXPECT_NEAR(((ts.ut11 - ts.utc1) + (ts.ut12 - ts.utc2)) * ERFA_DAYSEC, -0.25, 1e-5);

    for (const EventTime& bad :
         {EventTime{2019, 2, 30, 0, 0, 0.0, 9.0, 0.0}, EventTime{2019, 13, 1, 0, 0, 0.0, 9.0, 0.0},
          EventTime{2019, 5, 1, 0, 0, 75.0, 0.0, 0.0}}) {
        EXPECT_FALSE(TimeScalesOf(bad, ts, msg)) << bad.month << "/" << bad.day;
        EXPECT_FALSE(msg.empty());
    }
}

TEST(EventTime, DubiousYearIsAWarningOnly) {
    TimeScales ts;
    std::string msg;
    ASSERT_TRUE(TimeScalesOf(EventTime{2045, 8, 12, 21, 0, 0.0, 9.0, 0.0}, ts, msg));
    EXPECT_TRUE(ts.dubiousYear);
    EXPECT_NE(msg.find("dubious"), std::string::npos) << msg;

    const MeteorOrbit o = OrbitFromRadec(kOrionidSite, kOrionidRaDeg, kOrionidDecDeg, kOrionidKms,
                                         EventTime{2045, 10, 23, 9, 12, 25.0, 0.0, 0.0});
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_TRUE(o.dubiousYear);
    EXPECT_NE(o.message.find("dubious"), std::string::npos);
}

// The published worked Orionid: every step within its tolerance. The J2000 and orbit targets
// are those of the full precession-nutation of date.
TEST(MeteorOrbit, PublishedOrionidEveryStep) {
    const MeteorOrbit o = Orionid();
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_FALSE(o.dubiousYear);
    const std::string f = "OrbitFromRadec";
    VvdDeg(o.raInfDateDeg, 96.85564, kAngleTolDeg, f, "RA with the Earth's rotation");
    Vvd(o.decInfDateDeg, 16.13597, kAngleTolDeg, f, "Dec with the Earth's rotation");
    Vvd(o.vInfKms, 67.35575, kSpeedTolKms, f, "V_inf");
    Vvd(o.vgKms, 66.43681, kSpeedTolKms, f, "V_g");
    VvdDeg(o.solLonDeg, 209.397079, kAngleTolDeg, f, "solar longitude");
    VvdDeg(o.raGeoDeg, 96.62254, kAngleTolDeg, f, "geocentric RA J2000");
    Vvd(o.decGeoDeg, 15.95257, kAngleTolDeg, f, "geocentric Dec J2000");
    VvdDeg(o.lambdaGDeg, 96.41923, kAngleTolDeg, f, "lambda_g");
    Vvd(o.betaGDeg, -7.33926, kAngleTolDeg, f, "beta_g");
    Vvd(o.vhKms, 41.25834, kSpeedTolKms, f, "V_h");
    VvdRel(o.aAu, 10.9784, 0.002, f, "a");
    Vvd(o.e, 0.946934, 2e-4, f, "e");
    Vvd(o.qAu, 0.582580, 2e-4, f, "q");
    Vvd(o.iDeg, 164.5642, kAngleTolDeg, f, "i");
    VvdDeg(o.omegaDeg, 81.5034, kAngleTolDeg, f, "omega");
    VvdDeg(o.nodeDeg, 29.39678, kAngleTolDeg, f, "node");
    Vvd(o.tj, -0.42594, 0.001, f, "T_J");
    Vvd(o.bigQAu, o.aAu * (1.0 + o.e), 1e-9, f, "Q = a (1 + e)");
    // The radiant is above the horizon (a meteor that was seen) and gravity moved it.
    EXPECT_GT(o.altDeg, 0.0);
    EXPECT_GT(o.zenithShiftDeg, 0.0);
}

// A trail direction in the program's horizon convention gives the radiant opposite its
// motion; feeding the Orionid's radiant back as a trail gives the same reduction.
TEST(MeteorOrbit, TrailDirectionAndRadecAgree) {
    const MeteorOrbit byRadec = Orionid();
    ASSERT_TRUE(byRadec.ok);
    TrailSample trail;
    trail.site = kOrionidSite;
    trail.phiDeg = byRadec.azDeg + 180.0;
    trail.thetaDeg = byRadec.altDeg;
    trail.speedKms = kOrionidKms;
    const MeteorOrbit byTrail = OrbitFromTrail(trail, kOrionidUtc);
    ASSERT_TRUE(byTrail.ok) << byTrail.message;
    const std::string f = "OrbitFromTrail";
    VvdDeg(byTrail.raDateDeg, kOrionidRaDeg, 1e-8, f, "RA of date");
    Vvd(byTrail.decDateDeg, kOrionidDecDeg, 1e-8, f, "Dec of date");
    VvdDeg(byTrail.raGeoDeg, byRadec.raGeoDeg, 1e-8, f, "geocentric RA");
    Vvd(byTrail.qAu, byRadec.qAu, 1e-10, f, "q");

    // At the local sidereal time the radiant's hour angle is 0: a trail travelling north
    // (phi 90) at dip 90 - lat + dec comes from the southern meridian at that declination.
    trail.phiDeg = 90.0;
    trail.thetaDeg = 90.0 - kOrionidSite.latDeg + 20.0;
    const MeteorOrbit meridian = OrbitFromTrail(trail, kOrionidUtc);
    ASSERT_TRUE(meridian.ok);
    Vvd(meridian.decDateDeg, 20.0, 1e-9, f, "Dec on the meridian");
    const double gast =
        eraGst06a(meridian.time.ut11, meridian.time.ut12, meridian.time.tt1, meridian.time.tt2);
    VvdDeg(meridian.raDateDeg, (gast + kOrionidSite.lonDeg * ERFA_DD2R) * ERFA_DR2D, 1e-9, f,
           "RA on the meridian = local apparent sidereal time");
    Vvd(meridian.azDeg, -90.0, 1e-9, f, "radiant azimuth south");
}

namespace {

/// Geocentric, non-rotating, Earth-gravity-only flight integrated backwards from the site
/// (position km, velocity km/s) until gravity no longer matters: the asymptotic velocity.
void AsymptoteOf(const double r0[3], const double v0[3], double vAsym[3]) {
    double y[6] = {r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
    auto deriv = [](const double s[6], double d[6]) {
        const double r = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        const double k = -kGmEarthKm3s2 / (r * r * r);
        for (int i = 0; i < 3; ++i) {
            d[i] = s[i + 3];
            d[i + 3] = k * s[i];
        }
    };
    while (true) {
        const double r = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
        if (r > 2e8) break;
        const double v = std::sqrt(y[3] * y[3] + y[4] * y[4] + y[5] * y[5]);
        const double h = -2e-3 * r / v;  // backwards in time
        double k1[6], k2[6], k3[6], k4[6], t[6];
        deriv(y, k1);
        for (int i = 0; i < 6; ++i) t[i] = y[i] + 0.5 * h * k1[i];
        deriv(t, k2);
        for (int i = 0; i < 6; ++i) t[i] = y[i] + 0.5 * h * k2[i];
        deriv(t, k3);
        for (int i = 0; i < 6; ++i) t[i] = y[i] + h * k3[i];
        deriv(t, k4);
        for (int i = 0; i < 6; ++i) y[i] += h / 6.0 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    }
    for (int i = 0; i < 3; ++i) vAsym[i] = y[i + 3];
}

}  // namespace

// Zenith attraction against a flight integrated through the Earth's field. At the geographic
// pole the ground does not move, so the measured speed is V_inf and the geodetic zenith is
// the geocentric one: only gravity acts.
TEST(MeteorOrbit, ZenithAttractionMatchesAnIntegratedFlight) {
    const MeteorSite pole{0.0, 90.0, 100.0};
    const double bKm = 6378.137 * (1.0 - 1.0 / 298.257223563);  // WGS84 polar radius
    const double r0[3] = {0.0, 0.0, bKm + pole.heightKm};
    struct Case {
        const char* name;
        double altDeg, speedKms;
    };
    const Case cases[] = {{"slow, low", 20.0, 15.0},
                          {"slow, high", 60.0, 15.0},
                          {"fast, low", 15.0, 60.0},
                          {"moderate, 45 deg", 45.0, 30.0}};
    for (const Case& c : cases) {
        const double decDeg = c.altDeg;  // at the pole altitude = declination
        const MeteorOrbit o = OrbitFromRadec(pole, 30.0, decDeg, c.speedKms, kOrionidUtc);
        ASSERT_TRUE(o.ok) << c.name << ": " << o.message;
        double u[3];
        eraS2c(30.0 * ERFA_DD2R, decDeg * ERFA_DD2R, u);
        const double v0[3] = {-c.speedKms * u[0], -c.speedKms * u[1], -c.speedKms * u[2]};
        double va[3];
        AsymptoteOf(r0, v0, va);
        double ra = 0.0, dec = 0.0;
        double back[3] = {-va[0], -va[1], -va[2]};
        eraC2s(back, &ra, &dec);
        const std::string f = std::string("zenith attraction, ") + c.name;
        Vvd(o.vInfKms, c.speedKms, 1e-6, f, "V_inf (no rotation at the pole)");
        Vvd(o.vgKms, std::sqrt(va[0] * va[0] + va[1] * va[1] + va[2] * va[2]), 0.002, f, "V_g");
        VvdDeg(o.raGeoDateDeg, ra * ERFA_DR2D, 0.005, f, "geocentric RA of date");
        Vvd(o.decGeoDateDeg, dec * ERFA_DR2D, 0.005, f, "geocentric Dec of date");
        EXPECT_LT(o.decGeoDateDeg, decDeg) << f << ": gravity bends the radiant toward the zenith";
    }
}

TEST(MeteorOrbit, ZenithRadiantGetsNoZenithAttraction) {
    const MeteorSite pole{0.0, 90.0, 100.0};
    TrailSample trail{pole, 0.0, 90.0, 25.0};
    const MeteorOrbit o = OrbitFromTrail(trail, kOrionidUtc);
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_NEAR(o.zenithDistDeg, 0.0, 1e-6);
    EXPECT_NEAR(o.zenithShiftDeg, 0.0, 1e-6);
    EXPECT_NEAR(o.decGeoDateDeg, o.decInfDateDeg, 1e-6);
    EXPECT_NEAR(o.decGeoDateDeg, 90.0, 1e-6);
    EXPECT_LT(o.vgKms, o.vInfKms);  // the speed is still reduced
}

TEST(MeteorOrbit, SpeedBelowEscapeIsRefused) {
    // Escape speed at the pole 100 km up: sqrt(2 GM / 6456.75 km) = 11.112 km/s.
    const MeteorSite pole{0.0, 90.0, 100.0};
    struct Case {
        double speedKms;
        bool ok;
        const char* text;
    };
    const Case cases[] = {{5.0, false, "below the escape speed"},
                          {11.10, false, "below the escape speed"},
                          {11.13, true, ""},
                          {0.0, false, "positive"},
                          {-20.0, false, "positive"}};
    for (const Case& c : cases) {
        const MeteorOrbit o = OrbitFromRadec(pole, 0.0, 45.0, c.speedKms, kOrionidUtc);
        EXPECT_EQ(o.ok, c.ok) << c.speedKms << ": " << o.message;
        if (!c.ok) {
            EXPECT_NE(o.message.find(c.text), std::string::npos) << o.message;
        }
    }
}

// A meteoroid from the north ecliptic pole: it crosses the ecliptic southward at the Earth,
// so its descending node is there (ascending node = solar longitude), and its inclination is
// that of the heliocentric velocity v_Earth - V_g z over the ecliptic.
TEST(MeteorOrbit, RadiantAtTheEclipticPole) {
    const MeteorSite pole{0.0, 90.0, 100.0};
    double rm[3][3], rnpb[3][3];
    eraEcm06(ERFA_DJ00, 0.0, rm);
    TimeScales ts;
    std::string msg;
    ASSERT_TRUE(TimeScalesOf(kOrionidUtc, ts, msg));
    eraPnm06a(ts.tt1, ts.tt2, rnpb);
    // The ecliptic pole as a direction of date.
    double zEcl[3] = {0.0, 0.0, 1.0}, zJ2000[3], zDate[3];
    eraTrxp(rm, zEcl, zJ2000);
    eraRxp(rnpb, zJ2000, zDate);
    // Aim the apparent radiant so that the geocentric one lands on the pole.
    double aim[3] = {zDate[0], zDate[1], zDate[2]};
    MeteorOrbit o;
    for (int it = 0; it < 8; ++it) {
        double ra = 0.0, dec = 0.0;
        eraC2s(aim, &ra, &dec);
        o = OrbitFromRadec(pole, ra * ERFA_DR2D, dec * ERFA_DR2D, 35.0, kOrionidUtc);
        ASSERT_TRUE(o.ok) << o.message;
        double g[3];
        eraS2c(o.raGeoDateDeg * ERFA_DD2R, o.decGeoDateDeg * ERFA_DD2R, g);
        for (int k = 0; k < 3; ++k) aim[k] += zDate[k] - g[k];
    }
    Vvd(o.betaGDeg, 90.0, 1e-6, "ecliptic pole", "beta_g");
    EXPECT_TRUE(std::isfinite(o.lambdaGDeg));

    double pvh[2][3], pvb[2][3], r[3], v[3];
    eraEpv00(ts.tt1, ts.tt2, pvh, pvb);
    eraRxp(rm, pvh[0], r);
    eraRxp(rm, pvh[1], v);
    const double auKm = ERFA_DAU / 1000.0;
    double vh[3];
    for (int k = 0; k < 3; ++k) vh[k] = v[k] * auKm / ERFA_DAYSEC;
    vh[2] -= o.vgKms;
    double h[3];
    eraPxp(r, vh, h);
    Vvd(o.iDeg, std::acos(h[2] / eraPm(h)) * ERFA_DR2D, 0.01, "ecliptic pole", "i");
    VvdDeg(o.nodeDeg, o.solLonDeg, 0.01, "ecliptic pole", "node = solar longitude");
    Vvd(o.vhKms, eraPm(vh), 0.002, "ecliptic pole", "V_h");
}

TEST(OrbitSpread, MonteCarloDrawsCarryTheFitsSpread) {
    const MeteorOrbit nominal = Orionid();
    ASSERT_TRUE(nominal.ok);
    TrailSample base{kOrionidSite, nominal.azDeg + 180.0, nominal.altDeg, kOrionidKms};

    // One trail repeated: no spread at all.
    const OrbitSpread none = SpreadOfSamples(std::vector<TrailSample>(5, base), kOrionidUtc);
    EXPECT_EQ(none.used, 5);
    EXPECT_DOUBLE_EQ(none.vgKms, 0.0);
    EXPECT_DOUBLE_EQ(none.radiantDeg, 0.0);

    // Speed alone drawn with sigma 0.5 km/s: V_g moves by V_inf / V_g times as much, and the
    // radiant by the change of the rotation and zenith corrections only (well under 0.05 deg).
    std::mt19937_64 rng(20191023);
    std::normal_distribution<double> speed(kOrionidKms, 0.5);
    std::vector<TrailSample> draws;
    for (int k = 0; k < 2000; ++k) {
        TrailSample s = base;
        s.speedKms = speed(rng);
        draws.push_back(s);
    }
    const OrbitSpread sp = SpreadOfSamples(draws, kOrionidUtc);
    EXPECT_EQ(sp.used, 2000);
    EXPECT_EQ(sp.refused, 0);
    VvdRel(sp.vgKms, 0.5 * nominal.vInfKms / nominal.vgKms, 0.05, "SpreadOfSamples", "sigma V_g");
    EXPECT_LT(sp.radiantDeg, 0.05);
    EXPECT_GT(sp.qAu, 0.0);
    EXPECT_GT(sp.aAu, 0.0);

    // Directions drawn with 0.3 deg in phi and theta: a radiant spread of that order.
    std::normal_distribution<double> angle(0.0, 0.3);
    draws.clear();
    for (int k = 0; k < 2000; ++k) {
        TrailSample s = base;
        s.phiDeg += angle(rng) / std::cos(base.thetaDeg * ERFA_DD2R);
        s.thetaDeg += angle(rng);
        draws.push_back(s);
    }
    const OrbitSpread dir = SpreadOfSamples(draws, kOrionidUtc);
    // The 2-D radial RMS of a circular normal of 0.3 deg per axis is 0.3 sqrt(2).
    VvdRel(dir.radiantDeg, 0.3 * std::sqrt(2.0), 0.1, "SpreadOfSamples", "radiant RMS arc");
    VvdRel(dir.decGeoDeg, 0.3, 0.1, "SpreadOfSamples", "sigma Dec");
}

// The event's sky made once reduces each sample to the same figures as a reduction of its
// own; the spread of many samples is the same on one thread and on several.
TEST(OrbitSpread, SharedSkyAndThreadsChangeNoFigure) {
    const MeteorOrbit nominal = Orionid();
    ASSERT_TRUE(nominal.ok);
    const TrailSample base{kOrionidSite, nominal.azDeg + 180.0, nominal.altDeg, kOrionidKms};
    std::mt19937_64 rng(7);
    std::normal_distribution<double> angle(0.0, 0.5), speed(0.0, 3.0), place(0.0, 0.2);
    std::vector<TrailSample> draws;
    for (int k = 0; k < 300; ++k) {
        TrailSample s = base;
        s.site.lonDeg += place(rng);
        s.site.latDeg += place(rng);
        s.phiDeg += angle(rng);
        s.thetaDeg += angle(rng);
        s.speedKms += speed(rng);
        draws.push_back(s);
    }
    draws[17].speedKms = 5.0;  // below the escape speed: refused
    const EventSky sky = SkyOfEvent(kOrionidUtc);
    ASSERT_TRUE(sky.ok);
    for (const std::size_t k : {0u, 1u, 17u, 299u}) {
        const MeteorOrbit own = OrbitFromTrail(draws[k], kOrionidUtc);
        const MeteorOrbit shared = OrbitFromTrail(draws[k], sky);
        EXPECT_EQ(own.ok, shared.ok) << k;
        EXPECT_EQ(own.message, shared.message) << k;
        const double MeteorOrbit::*fields[] = {
            &MeteorOrbit::raDateDeg, &MeteorOrbit::raGeoDeg,   &MeteorOrbit::decGeoDeg,
            &MeteorOrbit::vgKms,     &MeteorOrbit::lambdaGDeg, &MeteorOrbit::solLonDeg,
            &MeteorOrbit::aAu,       &MeteorOrbit::e,          &MeteorOrbit::iDeg,
            &MeteorOrbit::omegaDeg,  &MeteorOrbit::nodeDeg,    &MeteorOrbit::tj};
        for (const auto f : fields) EXPECT_EQ(own.*f, shared.*f) << k;
    }
    EXPECT_FALSE(OrbitFromTrail(draws[17], sky).ok);

    const OrbitSpread one = SpreadOfSamples(draws, kOrionidUtc, 1);
    EXPECT_EQ(one.used, 299);
    EXPECT_EQ(one.refused, 1);
    EXPECT_GT(one.radiantDeg, 0.1);
    for (const int threads : {2, 3, 8}) {
        const OrbitSpread many = SpreadOfSamples(draws, kOrionidUtc, threads);
        EXPECT_EQ(many.used, one.used);
        const double OrbitSpread::*fields[] = {&OrbitSpread::raGeoDeg,   &OrbitSpread::decGeoDeg,
                                               &OrbitSpread::radiantDeg, &OrbitSpread::vgKms,
                                               &OrbitSpread::aAu,        &OrbitSpread::e,
                                               &OrbitSpread::qAu,        &OrbitSpread::iDeg,
                                               &OrbitSpread::nodeDeg,    &OrbitSpread::tj};
        for (const auto f : fields) EXPECT_EQ(many.*f, one.*f) << threads;
    }
    // A date ERFA refuses refuses every sample through the shared sky too.
    const EventSky bad = SkyOfEvent(EventTime{2019, 13, 1, 0, 0, 0.0, 0.0, 0.0});
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(OrbitFromTrail(base, bad).ok);
    EXPECT_EQ(OrbitFromTrail(base, bad).message,
              OrbitFromTrail(base, EventTime{2019, 13, 1, 0, 0, 0.0, 0.0, 0.0}).message);
}

TEST(OrbitSpread, AnglesAcrossZeroAndRefusedSamples) {
    std::vector<MeteorOrbit> orbits(3);
    const double ras[3] = {359.9, 0.1, 0.0};
    const double nodes[3] = {0.2, 359.8, 0.0};
    for (int k = 0; k < 3; ++k) {
        orbits[static_cast<std::size_t>(k)].ok = true;
        orbits[static_cast<std::size_t>(k)].raGeoDeg = ras[k];
        orbits[static_cast<std::size_t>(k)].nodeDeg = nodes[k];
        orbits[static_cast<std::size_t>(k)].bigQAu = 5.0;
    }
    orbits.push_back(MeteorOrbit{});  // refused
    const OrbitSpread s = SpreadOfOrbits(orbits);
    EXPECT_EQ(s.used, 3);
    EXPECT_EQ(s.refused, 1);
    EXPECT_NEAR(s.raGeoDeg, 0.1, 1e-9);
    EXPECT_NEAR(s.nodeDeg, 0.2, 1e-9);
    EXPECT_NEAR(s.bigQAu, 0.0, 1e-12);

    const OrbitSpread one = SpreadOfOrbits({orbits[0]});
    EXPECT_EQ(one.used, 1);
    EXPECT_DOUBLE_EQ(one.raGeoDeg, 0.0);
}
