#include "data/ulonlat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/errors.h"

using Ulonlat::Tgeopos;

namespace {
// 6378 km * pi / 180, written out independently of the code's constant.
constexpr double kKm = 111.317099692198340416;

Tgeopos At(double lon, double lat) {
    Tgeopos g;
    g.lon = lon;
    g.lat = lat;
    return g;
}
}  // namespace

TEST(LonLat2xy, DistancesInTheFlatFrame) {
    struct Case {
        const char* name;
        Tgeopos point, origin;
        double x, y;
    };
    const Case cases[] = {
        {"point against itself", At(139.538444, 35.673222), At(139.538444, 35.673222), 0, 0},
        {"one degree north", At(139, 36), At(139, 35), 0, kKm},
        {"one degree east at 60 N", At(140, 60), At(139, 60), kKm / 2, 0},
        {"south-west of the origin", At(138, 34), At(139, 35),
         -std::cos(35 * std::numbers::pi / 180) * kKm, -kKm},
        {"cosine of the origin, not the point", At(140, 80), At(139, 60), kKm / 2, 20 * kKm},
    };
    for (const auto& c : cases) {
        Tgeopos p = c.point;
        p.name = "KEEP";
        p.z = 7;
        p.inUse = true;
        Ulonlat::LonLat2xy(p, c.origin);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
        EXPECT_EQ(p.name, "KEEP") << c.name;
        EXPECT_EQ(p.z, 7) << c.name;
        EXPECT_TRUE(p.inUse) << c.name;
    }
    Tgeopos self = At(136.18, 35.95);
    Ulonlat::LonLat2xy(self, self);
    EXPECT_EQ(self.x, 0.0);
    EXPECT_EQ(self.y, 0.0);
}

TEST(LonLat2xy, XY2LonLatIsItsInverse) {
    const Tgeopos origins[] = {At(136.18, 35.95), At(139.7687, 35.7121), At(0, 0), At(-70, -45)};
    const Tgeopos points[] = {At(140.099, 36.083), At(137.727, 34.711), At(136.18, 35.95),
                              At(-69.5, -44.2)};
    for (const auto& o : origins) {
        for (const auto& start : points) {
            Tgeopos p = start;
            Ulonlat::LonLat2xy(p, o);
            p.lon = p.lat = 999;
            Ulonlat::XY2LonLat(p, o);
            EXPECT_NEAR(p.lon, start.lon, 1e-11) << o.lon << " " << start.lon;
            EXPECT_NEAR(p.lat, start.lat, 1e-11) << o.lat << " " << start.lat;
        }
    }
    Tgeopos p;
    p.x = kKm / 2;
    p.y = -kKm;
    Ulonlat::XY2LonLat(p, At(139, 60));
    EXPECT_NEAR(p.lon, 140, 1e-12);
    EXPECT_NEAR(p.lat, 59, 1e-12);
}

TEST(DoFunByo, DegreesToDmsText) {
    struct Case {
        const char* text;
        const char* dms;
    };
    const Case cases[] = {
        {"139.538444", "139E32.18.3984"},
        {"35.673222", "35N40.23.5992"},
        {"139", "139E00.00.0000"},
        {".5", "0N30.00.0000"},
        {"-35.5", "-35N30.00.0000"},
        {"  90.25 ", "90N15.00.0000"},  // 90 is not above 90: a latitude
        {"91.", "91E00.00.0000"},
        {"035.75", "035N45.00.0000"},  // the integer part is kept as written
        // ticks that round to a whole second carry on, never showing 60
        {"139.5386111", "139E32.19.0000"},
        {"35.6833333222", "35N41.00.0000"},
        {"35.99999999", "36N00.00.0000"},
        {"139.99999999", "140E00.00.0000"},
        {"-35.99999999", "-36N00.00.0000"},
        {"35.9999999", "35N59.59.9996"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ulonlat::Deg2DoFunByo(c.text), c.dms) << c.text;

    for (const char* bad : {"abc", "1e5", "", "139.x", "139.5e3", "1 2.5"})
        EXPECT_THROW(Ulonlat::Deg2DoFunByo(bad), melvo::EConvertError) << bad;
}

TEST(DoFunByo, DmsTextToDegrees) {
    struct Case {
        const char* text;
        const char* degrees;
    };
    const Case cases[] = {
        {"139E32.18.4", "139.5384444"},
        {"35n40.23.6", "35.6732222"},
        {"139E32.18", "139.5383333"},
        {"  35N40.23.6  ", "35.6732222"},
        {"139 E 32 .18.4", "139.5384444"},
        {"-35N30.00.0000", "-35.5000000"},
        {"139E32", "???"},
        {"139.5", "???"},
        {"xE32.18", "???"},
        {"139E32.", "???"},
        {"139E32.18.4.1", "???"},
        {"", "???"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ulonlat::DoFunByo2Deg(c.text), c.degrees) << c.text;
}

TEST(DoFunByo, RoundTripsThroughDmsText) {
    for (const char* deg : {"139.538444", "35.673222", "136.906600", "-35.5", "-139.7687000"}) {
        const std::string back = Ulonlat::DoFunByo2Deg(Ulonlat::Deg2DoFunByo(deg));
        EXPECT_NEAR(std::stod(back), std::stod(deg), 1e-7) << deg << " -> " << back;
    }
}

TEST(DoFunByo, LetterMarksDmsText) {
    struct Case {
        const char* text;
        bool dms;
    };
    const Case cases[] = {{"35.6", false},     {"35N", true}, {"1.5e3", true},
                          {"139e32.18", true}, {"", false},   {"-0.25", false}};
    for (const auto& c : cases) EXPECT_EQ(Ulonlat::IsDoFunByo(c.text), c.dms) << c.text;
}
