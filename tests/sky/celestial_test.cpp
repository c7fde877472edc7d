#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sky/ucelestialnew.h"

using namespace UcelestialNew;

namespace {

TCelestial Tokyo(int year, int month, int day, int hour, int minute, double second) {
    TCelestial c;
    c.latitude = 35.7121;
    c.longitude = 139.7687;
    c.timeZone = jstHours;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return c;
}

struct Vec3 {
    double x, y, z;
};

Vec3 DirectionVector(double hoikaku, double fukkaku) {
    const double h = Deg2Rad(hoikaku);
    const double f = Deg2Rad(fukkaku);
    return {std::cos(f) * std::cos(h), std::cos(f) * std::sin(h), std::sin(f)};
}

double Dist2(Vec3 a, Vec3 b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

/// Difference of two right ascensions on the 24 h circle, -12..12.
double RaDiff(double a, double b) {
    double d = std::fmod(a - b, 24.0);
    if (d > 12.0) d -= 24.0;
    if (d < -12.0) d += 24.0;
    return d;
}

}  // namespace

TEST(CelestialTime, ModifiedJulianDates) {
    struct Case {
        const char* name;
        int y, mo, d, h, mi;
        double s, zone, mjd;
    };
    const Case cases[] = {
        {"MJD epoch 1858-11-17 0h UT", 1858, 11, 17, 0, 0, 0.0, 0.0, 0.0},
        {"J2000 noon UT", 2000, 1, 1, 12, 0, 0.0, 0.0, 51544.5},
        {"J2000 noon as 21:00 JST", 2000, 1, 1, 21, 0, 0.0, 9.0, 51544.5},
        {"February counts as month 14", 2005, 2, 1, 0, 0, 0.0, 0.0, 53402.0},
        {"Leonids example 05:00 JST = 20:00 UT the day before", 2005, 11, 18, 5, 0, 0.0, 9.0,
         53691.0 + 20.0 / 24.0},
        {"seconds and minutes enter the day fraction", 2005, 3, 1, 6, 30, 36.0, 0.0,
         53430.0 + (6.0 + 30.6 / 60.0) / 24.0},
        {"an hour of 25 is carried, not refused", 2005, 3, 1, 25, 0, 0.0, 0.0,
         53431.0 + 1.0 / 24.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MJDOf(c.y, c.mo, c.d, c.h, c.mi, c.s, c.zone), c.mjd, 1e-9) << c.name;
}

TEST(CelestialTime, SiderealTimeOfTheStateFollowsItsPlace) {
    CelestialUnit unit;
    EXPECT_DOUBLE_EQ(unit.celestialState.latitude, 35.7121);
    EXPECT_DOUBLE_EQ(unit.celestialState.longitude, 139.7687);
    EXPECT_DOUBLE_EQ(unit.celestialState.timeZone, 9.0);
    EXPECT_EQ(unit.celestialState.name, "");

    unit.SetObsDateTime(2000, 1, 1, 21, 0, 0.0);
    const double mjd = unit.CalMJD();
    EXPECT_DOUBLE_EQ(mjd, 51544.5);
    const double gst = unit.CalGST(mjd);
    EXPECT_NEAR(gst, 18.6969, 5e-5);
    // 18.6969 h + 9.3179 h passes 24 h and is folded once.
    EXPECT_NEAR(unit.CalLST(gst), gst + 139.7687 / 15.0 - 24.0, 1e-12);

    // West of Greenwich the local sidereal time may stay below 0 (it enters only through
    // sines and cosines).
    unit.SetObsLatLon(40.0, -170.0);
    double lat = 0, lon = 0;
    unit.GetObsLatLon(lat, lon);
    EXPECT_EQ(lat, 40.0);
    EXPECT_EQ(lon, -170.0);
    EXPECT_NEAR(unit.CalLST(1.0), 1.0 - 170.0 / 15.0, 1e-12);
}

TEST(CelestialConversion, LeonidsExampleBothWays) {
    const TCelestial cel = [] {
        TCelestial c = Tokyo(2005, 11, 18, 5, 0, 0.0);
        c.RA = 10.1333;
        c.Dec = 22.0;
        return c;
    }();
    double hoikaku = 0, fukkaku = 0;
    RADEC2HoiFukkaku(cel, hoikaku, fukkaku);
    EXPECT_NEAR(hoikaku, 138.4028, 5e-5);
    EXPECT_NEAR(fukkaku, 70.8522, 5e-5);

    // The state machine of the window gives the same direction.
    CelestialUnit unit;
    unit.SetRADEC(10.1333, 22.0);
    unit.SetObsDateTime(2005, 11, 18, 5, 0, 0.0);
    unit.CalHourAngle();
    EXPECT_DOUBLE_EQ(unit.CalHoikaku(), hoikaku);
    EXPECT_DOUBLE_EQ(unit.CalFukkaku(), fukkaku);

    TCelestial blank = cel;
    blank.RA = 99.0;  // ignored by the inverse
    blank.Dec = -99.0;
    double ra = 0, dec = 0, dist2 = 1.0;
    HoiFukkaku2RADEC(blank, ra, dec, hoikaku, fukkaku, dist2);
    EXPECT_NEAR(ra, 10.1333, 5e-7);
    EXPECT_NEAR(dec, 22.0, 5e-6);
    EXPECT_LT(dist2, 1e-12);
    EXPECT_GE(dist2, 0.0);
}

TEST(CelestialConversion, MeridianEastHorizonAndZenith) {
    CelestialUnit unit;
    // On the meridian north of the zenith: the meteor moves south.
    unit.SetRADEC(0.0, 60.0);
    unit.celestialState.hourAngle = 0.0;
    EXPECT_NEAR(unit.CalHoikaku(), -90.0, 1e-12);
    EXPECT_NEAR(unit.CalFukkaku(), 90.0 - (60.0 - 35.7121), 1e-9);

    // On the equator six hours east: rises due east, moves west; the fold leaves -180.
    unit.SetRADEC(0.0, 0.0);
    unit.celestialState.hourAngle = -6.0;
    EXPECT_EQ(unit.CalHoikaku(), -180.0);
    EXPECT_NEAR(unit.CalFukkaku(), 0.0, 1e-12);

    // Straight down is the zenith whatever the azimuth: Dec = latitude, RA = LST.
    const TCelestial cel = Tokyo(2005, 11, 18, 5, 0, 0.0);
    unit.SetObsDateTime(2005, 11, 18, 5, 0, 0.0);
    const double lst = unit.CalLST(unit.CalGST(unit.CalMJD()));
    for (double hoikaku : {-180.0, -37.5, 0.0, 90.0, 138.4028, 180.0}) {
        double ra = 0, dec = 0, dist2 = 1.0;
        HoiFukkaku2RADEC(cel, ra, dec, hoikaku, 90.0, dist2);
        EXPECT_NEAR(dec, 35.7121, 5e-5) << hoikaku;
        EXPECT_NEAR(ra, 9.1106, 5e-5) << hoikaku;
        EXPECT_NEAR(RaDiff(ra, lst), 0.0, 1e-9) << hoikaku;
        EXPECT_LT(dist2, 1e-20) << hoikaku;
    }
}

TEST(CelestialConversion, RecordIsPassedByValue) {
    TCelestial cel = Tokyo(2005, 11, 18, 5, 0, 0.0);
    cel.RA = 10.1333;
    cel.Dec = 22.0;
    cel.hourAngle = 123.0;
    double h = 0, f = 0, ra = 0, dec = 0, d2 = 0;
    RADEC2HoiFukkaku(cel, h, f);
    HoiFukkaku2RADEC(cel, ra, dec, h, f, d2);
    EXPECT_EQ(cel.hourAngle, 123.0);
    EXPECT_EQ(cel.RA, 10.1333);
    EXPECT_EQ(cel.Dec, 22.0);
}

// Radiant -> direction -> radiant over the whole sky, for places north and south, east and
// west, including the RA bands next to 3 h and 21 h and the caps around both poles.
TEST(CelestialConversion, WholeSkyRoundTrip) {
    struct Place {
        const char* name;
        double lat, lon, zone;
        int y, mo, d, h, mi;
    };
    const Place places[] = {
        {"Tokyo, Leonids night", 35.7121, 139.7687, 9.0, 2005, 11, 18, 5, 0},
        {"Tokyo, summer evening", 35.7121, 139.7687, 9.0, 2008, 7, 28, 21, 45},
        {"Santiago, west of Greenwich", -33.45, -70.67, -4.0, 2010, 1, 3, 2, 30},
        {"Honolulu, LST below 0", 21.3, -157.86, -10.0, 2001, 3, 20, 18, 0},
        {"near the north pole", 89.5, 10.0, 0.0, 2012, 12, 21, 0, 0},
        {"on the equator", 0.0, 0.0, 0.0, 2000, 1, 1, 12, 0},
    };
    std::vector<double> decs;
    for (int k = -179; k <= 179; ++k) decs.push_back(0.5 * k);
    for (double d : {-90.0, -89.99, -89.9, -85.0, -75.3, 75.3, 85.0, 89.9, 89.99, 90.0})
        decs.push_back(d);

    for (const auto& p : places) {
        TCelestial cel;
        cel.latitude = p.lat;
        cel.longitude = p.lon;
        cel.timeZone = p.zone;
        cel.year = p.y;
        cel.month = p.mo;
        cel.day = p.d;
        cel.hour = p.h;
        cel.minute = p.mi;
        int failures = 0;
        for (int r = 0; r < 96 * 2; ++r) {
            const double ra0 = 0.125 * r;
            for (double dec0 : decs) {
                cel.RA = ra0;
                cel.Dec = dec0;
                double h = 0, f = 0;
                RADEC2HoiFukkaku(cel, h, f);
                double ra = -1, dec = -99, dist2 = -1;
                HoiFukkaku2RADEC(cel, ra, dec, h, f, dist2);
                const bool raOk = ra >= 0.0 && ra < 24.0;
                const bool decOk = std::fabs(dec - dec0) < 1e-9;
                // At a pole every RA is the same point.
                const bool atPole = std::fabs(std::fabs(dec0) - 90.0) < 1e-12;
                const bool raNear =
                    atPole || std::fabs(RaDiff(ra, ra0) * 15.0 * std::cos(Deg2Rad(dec0))) < 1e-8;
                const bool distOk = dist2 >= 0.0 && dist2 < 1e-20;
                if (!(raOk && decOk && raNear && distOk) && ++failures <= 5)
                    ADD_FAILURE() << p.name << ": RA " << ra0 << " Dec " << dec0 << " -> (" << h
                                  << ", " << f << ") -> RA " << ra << " Dec " << dec << " dist2 "
                                  << dist2;
            }
        }
        EXPECT_EQ(failures, 0) << p.name;
    }
}

// Direction -> radiant -> direction, for directions at the ends of the azimuth range and
// below the horizon.
TEST(CelestialConversion, DirectionsComeBack) {
    const TCelestial cel = Tokyo(2008, 2, 29, 23, 59, 59.5);
    for (double h : {-180.0, -179.9999, -90.0, 0.0, 45.0, 179.9999, 180.0, 360.0}) {
        for (double f : {-89.0, -30.0, 0.0, 0.0001, 45.0, 89.9999}) {
            double ra = 0, dec = 0, dist2 = 1;
            HoiFukkaku2RADEC(cel, ra, dec, h, f, dist2);
            TCelestial back = cel;
            back.RA = ra;
            back.Dec = dec;
            double h2 = 0, f2 = 0;
            RADEC2HoiFukkaku(back, h2, f2);
            EXPECT_LT(Dist2(DirectionVector(h, f), DirectionVector(h2, f2)), 1e-20)
                << h << ", " << f;
            EXPECT_GE(h2, -180.0);
            EXPECT_LE(h2, 180.0);
            EXPECT_LT(dist2, 1e-20);
        }
    }
}

TEST(CelestialCalendar, MonthLengths) {
    EXPECT_EQ(DaysInMonth(2008, 2), 29);
    EXPECT_EQ(DaysInMonth(2005, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2005, 4), 30);
    EXPECT_EQ(DaysInMonth(2005, 12), 31);
    EXPECT_EQ(DaysInMonth(2005, 0), 0);
    EXPECT_EQ(DaysInMonth(2005, 13), 0);
}

TEST(CelestialCalendar, StepsCrossDaysMonthsYearsAndLeapDays) {
    struct Case {
        const char* name;
        LocalDateTime from;
        long long dt;
        LocalDateTime to;
    };
    const Case cases[] = {
        {"into December", {2005, 11, 30, 23, 30}, 60, {2005, 12, 1, 0, 30}},
        {"back over New Year", {2005, 1, 1, 0, 10}, -60, {2004, 12, 31, 23, 10}},
        {"onto 29 February of a leap year", {2008, 2, 28, 23, 0}, 60, {2008, 2, 29, 0, 0}},
        {"off 29 February", {2008, 2, 29, 23, 30}, 60, {2008, 3, 1, 0, 30}},
        {"back onto 29 February", {2008, 3, 1, 0, 0}, -60, {2008, 2, 29, 23, 0}},
        {"no 29 February in 2005", {2005, 2, 28, 23, 0}, 60, {2005, 3, 1, 0, 0}},
        {"none in 1900 either", {1900, 2, 28, 23, 0}, 60, {1900, 3, 1, 0, 0}},
        {"but in 2000", {2000, 2, 28, 23, 0}, 60, {2000, 2, 29, 0, 0}},
        {"30-day month end", {2005, 4, 30, 23, 59}, 1, {2005, 5, 1, 0, 0}},
        {"steps over several days", {2005, 12, 30, 12, 0}, 3 * 1440 + 5, {2006, 1, 2, 12, 5}},
        {"a year back", {2009, 3, 1, 0, 0}, -365LL * 1440, {2008, 3, 1, 0, 0}},
        {"zero step", {2005, 11, 1, 0, 0}, 0, {2005, 11, 1, 0, 0}},
        {"hour 25 is carried", {2005, 11, 18, 25, 0}, 0, {2005, 11, 19, 1, 0}},
        {"minute 75 is carried", {2005, 11, 18, 23, 75}, 0, {2005, 11, 19, 0, 15}},
    };
    for (const auto& c : cases) {
        LocalDateTime t = c.from;
        ASSERT_TRUE(StepMinutes(t, c.dt)) << c.name;
        EXPECT_EQ(t.year, c.to.year) << c.name;
        EXPECT_EQ(t.month, c.to.month) << c.name;
        EXPECT_EQ(t.day, c.to.day) << c.name;
        EXPECT_EQ(t.hour, c.to.hour) << c.name;
        EXPECT_EQ(t.minute, c.to.minute) << c.name;
    }
}

TEST(CelestialCalendar, RefusesWhatIsNotADate) {
    const LocalDateTime bad[] = {
        {2005, 2, 29, 0, 0}, {2005, 4, 31, 0, 0}, {2005, 13, 1, 0, 0}, {2005, 0, 1, 0, 0},
        {2005, 1, 0, 0, 0},  {0, 1, 1, 0, 0},     {2005, -1, 5, 0, 0},
    };
    for (const auto& b : bad) {
        LocalDateTime t = b;
        EXPECT_FALSE(StepMinutes(t, 60)) << b.year << "-" << b.month << "-" << b.day;
        EXPECT_EQ(t.month, b.month);
        EXPECT_EQ(t.day, b.day);
    }
    LocalDateTime end{9999, 12, 31, 23, 30};
    EXPECT_FALSE(StepMinutes(end, 60));
    EXPECT_EQ(end.minute, 30);
}
