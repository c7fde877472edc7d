// The area map's frame: when it replaces the map pictures, its extent and scale, where a
// longitude/latitude lands on it, its graticule's steps and labels.
#include "plot/areamap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Place {
    const char* name;
    double lon, lat;
};

/// Stations in use as the station files give them: km from the first source by the km
/// frame's formula, written out here (x = cos(lat0) (lon - lon0) R, y = (lat - lat0) R, R =
/// 6378 km in radians).
Ulonlat::Stations Network(const std::vector<Place>& sources, const std::vector<Place>& observers) {
    Ulonlat::Stations st;
    const double rad = std::numbers::pi / 180.0, lon0 = sources.front().lon,
                 lat0 = sources.front().lat;
    auto fill = [&](const std::vector<Place>& places, Ulonlat::StationTable& list) {
        int k = 0;
        for (const Place& p : places) {
            Ulonlat::Tgeopos g;
            g.name = p.name;
            g.lon = p.lon;
            g.lat = p.lat;
            g.x = std::cos(lat0 * rad) * (p.lon - lon0) * rad * 6378.0;
            g.y = (p.lat - lat0) * rad * 6378.0;
            g.inUse = true;
            list.EnsureHigh(++k);
            list[k] = g;
        }
        return k;
    };
    st.nSource = fill(sources, st.sourceList);
    st.nObserver = fill(observers, st.observerList);
    return st;
}

const std::vector<Place> kJapanSources = {{"FUKUI", 136.18, 35.95}, {"HAMAMATSU", 137.727, 34.711}};
const std::vector<Place> kKantoObservers = {{"TOKYO", 139.69, 35.69}};
const std::vector<Place> kBelgium = {{"DOURBES", 4.5897, 50.0975}};
const std::vector<Place> kBelgianObservers = {{"UCCLE", 4.358, 50.798},
                                              {"OOSTENDE", 2.9186, 51.2154},
                                              {"ARLON", 5.8167, 49.6833},
                                              {"REIMS", 4.0317, 49.2583}};

}  // namespace

TEST(AreaMap, ThePicturesStayWhereTheyShowAStation) {
    struct Case {
        const char* name;
        Ulonlat::Stations st;
        bool global, local;
    };
    Ulonlat::Stations none;
    none.nSource = 0;
    Ulonlat::Stations unused = Network(kBelgium, {});
    unused.sourceList[1].inUse = false;
    const Case cases[] = {
        {"western Japan", Network(kJapanSources, {}), true, false},
        // The Kanto picture holds the receivers though the first source lies west of it.
        {"Kanto receivers", Network(kJapanSources, kKantoObservers), true, true},
        {"Belgium", Network(kBelgium, kBelgianObservers), false, false},
        {"Belgium and Tokyo", Network(kBelgium, kKantoObservers), true, true},
        {"no station", none, true, true},
        {"no station in use", unused, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(melvo::PictureShowsStations(melvo::kMapTable[0], c.st), c.global) << c.name;
        EXPECT_EQ(melvo::PictureShowsStations(melvo::kMapTable[1], c.st), c.local) << c.name;
    }
}

TEST(AreaMap, RoundScales) {
    struct Case {
        double spanKm, kmPerPixel;
    };
    const Case cases[] = {{0, 0.25}, {60, 0.25}, {150, 0.25}, {151, 0.3},  {300, 0.5}, {301, 0.6},
                          {600, 1},  {601, 1.5}, {1000, 2},   {1300, 2.5}, {2000, 4},  {3500, 6},
                          {4000, 8}, {4900, 10}, {1e5, 80},   {NAN, 0.25}, {-5, 0.25}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(melvo::RoundAreaScale(c.spanKm, 600), c.kmPerPixel) << c.spanKm;
}

TEST(AreaMap, FrameHoldsTheStationsWithTheirMarginAtItsCentre) {
    const Ulonlat::Stations st = Network(kBelgium, kBelgianObservers);
    const melvo::AreaFrame f = melvo::FitAreaFrame(st);
    // Box: 206 km wide (Oostende..Arlon), 218 km high (Reims..Oostende); 15 % margin: 283 km.
    EXPECT_DOUBLE_EQ(f.kmPerPixel, 0.5);
    EXPECT_DOUBLE_EQ(f.georef.kmPerPixelX, 0.5);
    EXPECT_DOUBLE_EQ(f.georef.kmPerPixelY, -0.5);
    const Ulonlat::Tgeopos& origin = st.sourceList[1];
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    std::vector<Ulonlat::Tgeopos> all = {st.sourceList[1]};
    for (int k = 1; k <= st.nObserver; ++k) all.push_back(st.observerList[k]);
    for (const Ulonlat::Tgeopos& s : all) {
        xMin = std::min(xMin, s.x), xMax = std::max(xMax, s.x);
        yMin = std::min(yMin, s.y), yMax = std::max(yMax, s.y);
        // The station's pixel by the georeference, and its lon/lat's place by AreaPixel.
        int column = 0, row = 0;
        f.georef.XY2Pixel(s, column, row);
        double c = 0, r = 0;
        melvo::AreaPixel(f, origin, s.lon, s.lat, c, r);
        EXPECT_NEAR(c, column, 0.5) << s.name;
        EXPECT_NEAR(r, row, 0.5) << s.name;
        EXPECT_GE(column, 60) << s.name;  // the 30 km margin at 0.5 km/px
        EXPECT_LE(column, 540) << s.name;
        EXPECT_GE(row, 60) << s.name;
        EXPECT_LE(row, 540) << s.name;
        // The edges in degrees hold every station.
        EXPECT_GT(s.lon, f.west) << s.name;
        EXPECT_LT(s.lon, f.east) << s.name;
        EXPECT_GT(s.lat, f.south) << s.name;
        EXPECT_LT(s.lat, f.north) << s.name;
    }
    // The box's centre lies within a pixel of column 300, row 300.
    Ulonlat::Tgeopos centre;
    centre.x = 0.5 * (xMin + xMax);
    centre.y = 0.5 * (yMin + yMax);
    int column = 0, row = 0;
    f.georef.XY2Pixel(centre, column, row);
    EXPECT_NEAR(column, 300, 1);
    EXPECT_NEAR(row, 300, 1);
    // 600 pixels of 0.5 km: 300 km across, in degrees of latitude and of longitude at 50 N.
    const double kmPerDeg = 6378.0 * std::numbers::pi / 180.0;
    EXPECT_NEAR(f.north - f.south, 300.0 / kmPerDeg, 1e-6);
    EXPECT_NEAR(f.east - f.west, 300.0 / kmPerDeg / std::cos(origin.lat * std::numbers::pi / 180),
                1e-6);
    // Pixel -> km -> pixel is exact at the corners, as for the pictures.
    Ulonlat::Tgeopos p;
    f.georef.Pixel2XY(0, 599, p, origin);
    f.georef.XY2Pixel(p, column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 599);
}

TEST(AreaMap, ASingleStationGetsTheSmallestFrameAroundIt) {
    const Ulonlat::Stations st = Network({{"ALONE", -35.0, 30.0}}, {});
    const melvo::AreaFrame f = melvo::FitAreaFrame(st);
    EXPECT_DOUBLE_EQ(f.kmPerPixel, melvo::kMinAreaKmPerPixel);
    int column = 0, row = 0;
    f.georef.XY2Pixel(st.sourceList[1], column, row);
    EXPECT_EQ(column, 300);
    EXPECT_EQ(row, 300);
}

TEST(AreaMap, GraticuleStepsAndLabels) {
    struct Step {
        double span, step;
    };
    for (const Step s : {Step{0.5, 0.1}, Step{1.35, 0.25}, Step{2.7, 0.5}, Step{5.4, 1},
                         Step{8.1, 2}, Step{30, 5}, Step{400, 30}})
        EXPECT_DOUBLE_EQ(melvo::GraticuleStepDeg(s.span), s.step) << s.span;
    struct Label {
        double deg;
        bool lon;
        const char* text;
    };
    const Label labels[] = {
        {0, true, "0\u00b0"},       {-12.5, true, "12.5\u00b0W"},   {139.75, true, "139.75\u00b0E"},
        {180, true, "180\u00b0"},   {-180, true, "180\u00b0"},      {190, true, "170\u00b0W"},
        {-190, true, "170\u00b0E"}, {35.25, false, "35.25\u00b0N"}, {-34.5, false, "34.5\u00b0S"},
        {0, false, "0\u00b0"},      {-0.0000001, false, "0\u00b0"}, {50.1, false, "50.1\u00b0N"}};
    for (const Label& l : labels) EXPECT_EQ(melvo::DegreeLabel(l.deg, l.lon), l.text) << l.deg;
    EXPECT_EQ(melvo::ShortNumber(1.5), "1.5");
    EXPECT_EQ(melvo::ShortNumber(80), "80");
    EXPECT_EQ(melvo::ShortNumber(0.25), "0.25");
}
