/*
 * Checks the conversion between picture pixels, longitude/latitude and km around an origin. Most
 * tests build a MapGeoref through Loaded, which feeds a map table entry and an origin to
 * SetMapGeoref, then compare it with figures worked out here from the reference points. Pixel2XY
 * fills a point's lon/lat and km, and XY2Pixel turns that km back into the pixel. The tests of
 * rounding and saturation set the scales by hand, so they do not depend on the map table.
 */
#include "data/georef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plot/maptable.h"

using melvo::MapGeoref;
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

Tgeopos Km(double x, double y) {
    Tgeopos g;
    g.x = x;
    g.y = y;
    return g;
}

const Tgeopos kTokyo = At(139.7687, 35.7121);  // an origin near 35.7 N
const Tgeopos kFukui = At(136.18, 35.95);      // the first sample source

// The origin matters as well as the map: its latitude sets the cosine in the x scale, and the km
// copies of the reference points are measured from it.
MapGeoref Loaded(int itemIndex, const Tgeopos& origin) {
    MapGeoref g;
    melvo::SetMapGeoref(melvo::MapTableEntry(itemIndex), origin, g);
    return g;
}

}  // namespace

TEST(MapGeoref, ScaleOfBothMaps) {
    struct Case {
        const char* name;
        int itemIndex;
        Tgeopos origin;
        double kmPerPixelX, kmPerPixelY;
    };
    // km per pixel from the reference points by hand: degrees between A and B over the pixel
    // difference, times the km of a degree (times the cosine of the origin in x).
    const double c357 = std::cos(35.7121 * std::numbers::pi / 180);
    const double c3595 = std::cos(35.95 * std::numbers::pi / 180);
    // The global map has 6 degrees over 529 - 75 = 454 columns and 5 degrees over 516 - 49 = 467
    // rows. At 35.7 N that is 0.812 * 111.317 * 6 / 454 = 1.1945 km per column. The y scale is
    // negative because rows grow southward, and it is the same for both origins.
    const Case cases[] = {
        {"global, origin at 35.7 N", 0, kTokyo, c357 * kKm * 6 / 454, -kKm * 5 / 467},
        {"local, origin at 35.7 N", 1, kTokyo, c357 * kKm / 262, -kKm / 323},
        {"global, origin at Fukui", 0, kFukui, c3595 * kKm * 6 / 454, -kKm * 5 / 467},
    };
    for (const auto& c : cases) {
        const MapGeoref g = Loaded(c.itemIndex, c.origin);
        EXPECT_NEAR(g.kmPerPixelX, c.kmPerPixelX, 1e-12) << c.name;
        EXPECT_NEAR(g.kmPerPixelY, c.kmPerPixelY, 1e-12) << c.name;
    }
    // The figures a user sees for an origin near 35.7 N.
    EXPECT_NEAR(Loaded(0, kTokyo).kmPerPixelX, 1.19, 0.01);
    EXPECT_NEAR(Loaded(0, kTokyo).kmPerPixelY, -1.19, 0.01);
    EXPECT_NEAR(Loaded(1, kTokyo).kmPerPixelX, 0.345, 0.002);
    EXPECT_NEAR(Loaded(1, kTokyo).kmPerPixelY, -0.345, 0.002);
}

TEST(MapGeoref, ReferencePointsAndTheirKmCopies) {
    const MapGeoref g = Loaded(0, kTokyo);
    EXPECT_EQ(g.mapRefA.name, "");
    EXPECT_EQ(g.mapRefA.lon, 135.0);
    EXPECT_EQ(g.mapRefA.lat, 34.0);
    EXPECT_EQ(g.mapRefA.x, 75.0);
    EXPECT_EQ(g.mapRefA.y, 516.0);
    EXPECT_EQ(g.mapRefB.x, 529.0);
    EXPECT_EQ(g.mapRefB.y, 49.0);
    EXPECT_EQ(g.mapRefBkm.lon, 141.0);
    // B keeps its pixel in mapRefB.x/y, while mapRefBkm.x/y hold its km from the origin: about
    // 111.3 east and 366.0 north here.
    EXPECT_NEAR(g.mapRefBkm.x,
                std::cos(35.7121 * std::numbers::pi / 180) * (141.0 - 139.7687) * kKm, 1e-9);
    EXPECT_NEAR(g.mapRefBkm.y, (39.0 - 35.7121) * kKm, 1e-9);
}

TEST(MapGeoref, PixelsGiveTheLonLatOfTheLinearMap) {
    // Both pictures are linear in longitude and in latitude: any pixel's lon/lat follows from
    // the two reference points alone, whatever the origin of the km frame.
    struct Case {
        const char* name;
        int itemIndex;
        Tgeopos origin;
        int column, row;
    };
    const Case cases[] = {
        {"global A, origin near 35.7 N", 0, kTokyo, 75, 516},
        {"global B", 0, kTokyo, 529, 49},
        {"global top-left corner", 0, kFukui, 0, 0},
        {"global bottom-right corner", 0, kFukui, 599, 599},
        {"global outside the picture", 0, kTokyo, -40, 700},
        {"local centre", 1, kTokyo, 300, 300},
        {"local A", 1, kFukui, 91, 490},
    };
    for (const auto& c : cases) {
        const auto& m = melvo::MapTableEntry(c.itemIndex);
        // Linear interpolation starting from B; at A's column the fraction is 1 and the result is
        // lonA.
        const double lon =
            m.lonB + (c.column - m.columnB) * (m.lonA - m.lonB) / (m.columnA - m.columnB);
        const double lat = m.latB + (c.row - m.rowB) * (m.latA - m.latB) / (m.rowA - m.rowB);
        const MapGeoref g = Loaded(c.itemIndex, c.origin);
        Tgeopos p;
        // Values set beforehand show that Pixel2XY leaves name, z and inUse alone.
        p.name = "KEEP";
        p.z = 7.0;
        p.inUse = true;
        g.Pixel2XY(c.column, c.row, p, c.origin);
        EXPECT_NEAR(p.lon, lon, 1e-9) << c.name;
        EXPECT_NEAR(p.lat, lat, 1e-9) << c.name;
        EXPECT_EQ(p.name, "KEEP") << c.name;
        EXPECT_EQ(p.z, 7.0) << c.name;
        EXPECT_TRUE(p.inUse) << c.name;
        // The way back uses the km that Pixel2XY left in p. Rounding absorbs the floating-point
        // error, and a pixel outside the picture, such as (-40, 700), must return unclipped.
        int column = 0, row = 0;
        g.XY2Pixel(p, column, row);
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
}

TEST(MapGeoref, ReferencePointBGivesItsKmExactly) {
    for (int itemIndex : {0, 1}) {
        const MapGeoref g = Loaded(itemIndex, kFukui);
        Tgeopos p;
        // At B the pixel offset is zero, so B's km must come back without rounding error; hence
        // EXPECT_EQ and no tolerance.
        g.Pixel2XY(static_cast<int>(g.mapRefB.x), static_cast<int>(g.mapRefB.y), p, kFukui);
        EXPECT_EQ(p.x, g.mapRefBkm.x);
        EXPECT_EQ(p.y, g.mapRefBkm.y);
    }
}

TEST(MapGeoref, XY2PixelRoundsHalfToEvenAndDoesNotClip) {
    MapGeoref g;  // one km per pixel, B at pixel (0, 0) and km (0, 0)
    g.kmPerPixelX = 1.0;
    g.kmPerPixelY = -1.0;
    struct Case {
        double x, y;
        int column, row;
    };
    // A half goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4. With the y scale of -1, y =
    // -0.5001 becomes row 0.5001 and rounds to 1.
    const Case cases[] = {
        {2.5, -2.5, 2, 2},
        {3.5, -3.5, 4, 4},
        {-2.5, 2.5, -2, -2},
        {2.4999, -0.5001, 2, 1},
        {-5000.0, -9000.0, -5000, 9000},
    };
    for (const auto& c : cases) {
        int column = 0, row = 0;
        g.XY2Pixel(Km(c.x, c.y), column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

// The column difference is 0, so 1 replaces it and kmPerPixelX is the whole km difference of one
// degree. The rows differ by 200 - 100 and divide normally.
TEST(MapGeoref, CoincidentReferencePixelsUseDivisorOne) {
    Tgeopos a = At(139.0, 35.0), b = At(140.0, 36.0);
    a.x = b.x = 100;  // same column
    a.y = 200;
    b.y = 100;
    MapGeoref g;
    g.SetFromReferencePoints(a, b, kTokyo);
    EXPECT_DOUBLE_EQ(g.kmPerPixelX, g.mapRefAkm.x - g.mapRefBkm.x);
    EXPECT_DOUBLE_EQ(g.kmPerPixelY, (g.mapRefAkm.y - g.mapRefBkm.y) / 100.0);
    EXPECT_TRUE(std::isfinite(g.kmPerPixelX));
}

TEST(MapGeoref, FarPointsSaturateSoThatCallersCanAddOffsets) {
    MapGeoref g;
    g.kmPerPixelX = 0.0;  // reference points of the same longitude
    int column = 0, row = 0;
    // 1 / 0 is infinite, and converting such a double to int is undefined in C++, so the value has
    // to be limited before the conversion.
    g.XY2Pixel(Km(1.0, 0.0), column, row);
    EXPECT_EQ(column, melvo::kPixelLimit);
    EXPECT_EQ(row, 0);
    g.XY2Pixel(Km(-1.0, 0.0), column, row);
    EXPECT_EQ(column, -melvo::kPixelLimit);
    g.XY2Pixel(Km(0.0, 0.0), column, row);  // 0 / 0
    EXPECT_EQ(column, melvo::kPixelLimit);
    g.kmPerPixelX = 1.0;
    g.XY2Pixel(Km(1e300, -1e300), column, row);
    EXPECT_EQ(column, melvo::kPixelLimit);
    // The row comes out positive for y = -1e300 because the y scale of a default MapGeoref is
    // negative.
    EXPECT_EQ(row, melvo::kPixelLimit);
}
