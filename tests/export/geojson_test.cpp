#include "export/geojson.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "common/errors.h"
#include "common/textfile.h"
#include "export/samplescene.h"
#include "export/summary.h"

using namespace melvo::exporter;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// A position is two or three numbers, longitude first: every place of the sample lies in
/// central Japan, where a longitude (about 136-141) can never pass for a latitude (35-37).
void ExpectPosition(const json& p, bool airborne, const std::string& what) {
    ASSERT_TRUE(p.is_array()) << what;
    ASSERT_EQ(p.size(), airborne ? 3u : 2u) << what;
    for (const json& v : p) ASSERT_TRUE(v.is_number()) << what;
    EXPECT_GT(p[0].get<double>(), 130.0) << what;
    EXPECT_LT(p[0].get<double>(), 145.0) << what;
    EXPECT_GT(p[1].get<double>(), 30.0) << what;
    EXPECT_LT(p[1].get<double>(), 40.0) << what;
}

std::vector<double> At(const GeoPoint& g) {
    return {g.lonDeg, g.latDeg, g.heightM};
}

}  // namespace

TEST(GeoJson, AFeatureCollectionOfValidGeometriesInLonLatOrderWithTheirProperties) {
    const auto ev = exporttest::MakeSampleEvent();
    FlatFit fit = exporttest::SampleFit();
    fit.covariance = DiagonalCovariance(7.0, 4.0);
    fit.alternatives.push_back({{20.0, -40.0, 90.0, 250.0, 30.0, 35.0}, "delta chi2 2.5"});
    fit.flags = {"ambiguous"};
    fit.orbit = {{"q_au", "perihelion distance", 0.95, "AU"}};
    fit.shower = "Perseids";
    const Scene scene = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, fit);
    const fs::path path = fs::temp_directory_path() / ("melvo_geojson_" + std::to_string(getpid()));
    WriteGeoJson(path.string(), scene);
    const json doc = json::parse(melvo::ReadWholeFile(path.string()));
    fs::remove(path);

    EXPECT_EQ(doc.at("type"), "FeatureCollection");
    std::map<std::string, std::vector<json>> byKind;
    for (const json& f : doc.at("features")) {
        ASSERT_EQ(f.at("type"), "Feature");
        byKind[f.at("properties").at("kind").get<std::string>()].push_back(f);
        const json& g = f.at("geometry");
        const std::string type = g.at("type");
        const json& c = g.at("coordinates");
        const bool ground =
            f["properties"]["kind"] == "station" || f["properties"]["kind"] == "ground_track";
        if (type == "Point") {
            ExpectPosition(c, !ground, "point");
        } else if (type == "LineString") {
            ASSERT_GE(c.size(), 2u);
            for (const json& p : c) ExpectPosition(p, !ground, "line");
        } else if (type == "Polygon") {
            ASSERT_EQ(c.size(), 1u);
            ASSERT_GE(c[0].size(), 4u);
            EXPECT_EQ(c[0].front(), c[0].back());  // a closed linear ring
            for (const json& p : c[0]) ExpectPosition(p, true, "ring");
        } else {
            ADD_FAILURE() << "geometry type " << type;
        }
    }

    ASSERT_EQ(byKind["station"].size(), 13u);
    std::set<std::string> names;
    for (const json& f : byKind["station"]) names.insert(f["properties"]["name"]);
    for (int k = 1; k <= ev.stations.nObserver; ++k)
        EXPECT_EQ(names.count(ev.stations.observerList[k].name), 1u);
    EXPECT_EQ(byKind["station"][0]["properties"]["role"], "source");
    EXPECT_EQ(byKind["station"][0]["geometry"]["coordinates"],
              json::array({ev.stations.sourceList[1].lon, ev.stations.sourceList[1].lat}));

    ASSERT_EQ(byKind["trail"].size(), 1u);
    const json& trail = byKind["trail"][0];
    EXPECT_EQ(trail["geometry"]["coordinates"][0].get<std::vector<double>>(),
              At(scene.trail.begin));
    EXPECT_EQ(trail["geometry"]["coordinates"][1].get<std::vector<double>>(), At(scene.trail.end));
    EXPECT_EQ(trail["properties"]["theta_deg"], exporttest::kTheta);
    const json& summary = trail["properties"]["summary"];
    EXPECT_EQ(summary["time"], "2006-08-01 21:08:23 JST");
    EXPECT_EQ(summary["speed_kms"], exporttest::kVel);
    EXPECT_EQ(summary["radiant"]["ra_h"], *scene.summary.raHours);
    EXPECT_EQ(summary["flags"], json::array({"ambiguous"}));
    EXPECT_EQ(summary["orbit"]["q_au"], 0.95);
    EXPECT_EQ(summary["shower"], "Perseids");
    EXPECT_EQ(byKind["trail_begin"].size(), 1u);
    EXPECT_EQ(byKind["trail_end"].size(), 1u);

    ASSERT_EQ(byKind["specular"].size(), scene.speculars.size());
    for (std::size_t k = 0; k < scene.speculars.size(); ++k) {
        const json& f = byKind["specular"][k];
        EXPECT_EQ(f["properties"]["label"], scene.speculars[k].label);
        EXPECT_EQ(f["properties"]["echo_time_s"], scene.speculars[k].echoTimeSec);
        EXPECT_EQ(f["geometry"]["coordinates"].get<std::vector<double>>(),
                  At(scene.speculars[k].point));
    }
    EXPECT_EQ(byKind["echo_path"].size(), scene.speculars.size());
    EXPECT_EQ(byKind["echo_path"][0]["geometry"]["coordinates"].size(), 3u);
    EXPECT_EQ(byKind["ground_track"].size(), 1u);
    ASSERT_EQ(byKind["ellipse"].size(), 1u);
    EXPECT_EQ(byKind["ellipse"][0]["geometry"]["coordinates"][0].size(), scene.ellipse.size());
    ASSERT_EQ(byKind["alternative"].size(), 1u);
    EXPECT_EQ(byKind["alternative"][0]["properties"]["alternative"], true);
    EXPECT_EQ(byKind["alternative"][0]["properties"]["note"], "delta chi2 2.5");
}

TEST(SummaryPair, BothFilesAreWrittenTogetherOrNeither) {
    const auto ev = exporttest::MakeSampleEvent();
    const Scene scene =
        BuildFlatScene(ev.stations, ev.combs, ev.sel, false, exporttest::SampleFit());
    const fs::path dir = fs::temp_directory_path() / ("melvo_summary_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const std::string jsonPath = (dir / "fit.json").string(), textPath = (dir / "fit.txt").string();
    const std::vector<std::string> lines = SummaryLines(scene);
    WriteSummaryPair(jsonPath, "{\"trail\": {\"z_km\": 94.605}}", textPath, lines);
    EXPECT_EQ(json::parse(melvo::ReadWholeFile(jsonPath))["trail"]["z_km"], 94.605);
    std::string want;
    for (const auto& l : lines) want += l + "\r\n";
    EXPECT_EQ(melvo::ReadWholeFile(textPath), want);
    EXPECT_NE(want.find("time       2006-08-01 21:08:23 JST"), std::string::npos) << want;

    // The text cannot be written (its folder is a file): the JSON keeps its old contents.
    const std::string before = melvo::ReadWholeFile(jsonPath);
    EXPECT_THROW(WriteSummaryPair(jsonPath, "{}", (dir / "fit.json" / "x.txt").string(), lines),
                 melvo::EInOutError);
    EXPECT_EQ(melvo::ReadWholeFile(jsonPath), before);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // no temporary left behind
    fs::remove_all(dir);
}
