#include "export/kml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "common/errors.h"
#include "common/format.h"
#include "common/textfile.h"
#include "export/samplescene.h"

using namespace melvo::exporter;
namespace fs = std::filesystem;

namespace {

using tinyxml2::XMLElement;

/// Children of e named tag.
std::vector<const XMLElement*> Children(const XMLElement* e, const char* tag) {
    std::vector<const XMLElement*> out;
    for (const XMLElement* c = e->FirstChildElement(tag); c; c = c->NextSiblingElement(tag))
        out.push_back(c);
    return out;
}

std::string TextOf(const XMLElement* e, const char* tag) {
    const XMLElement* c = e ? e->FirstChildElement(tag) : nullptr;
    return c && c->GetText() ? c->GetText() : "";
}

/// The folders of the document by name.
std::map<std::string, const XMLElement*> Folders(const XMLElement* doc) {
    std::map<std::string, const XMLElement*> m;
    for (const XMLElement* f : Children(doc, "Folder")) m[TextOf(f, "name")] = f;
    return m;
}

/// "lon,lat,alt lon,lat,alt ..." as points.
std::vector<GeoPoint> ParseCoordinates(const std::string& text) {
    std::vector<GeoPoint> out;
    std::istringstream in(text);
    std::string tuple;
    while (in >> tuple) {
        GeoPoint p;
        char c1 = 0, c2 = 0;
        std::istringstream t(tuple);
        t >> p.lonDeg >> c1 >> p.latDeg >> c2 >> p.heightM;
        EXPECT_TRUE(t && c1 == ',' && c2 == ',') << tuple;
        out.push_back(p);
    }
    return out;
}

/// The printed precision: 7 decimals of a degree, 1 of a metre.
void ExpectAt(const GeoPoint& got, const GeoPoint& want, const std::string& what) {
    EXPECT_NEAR(got.lonDeg, want.lonDeg, 0.51e-7) << what;
    EXPECT_NEAR(got.latDeg, want.latDeg, 0.51e-7) << what;
    EXPECT_NEAR(got.heightM, want.heightM, 0.051) << what;
}

struct ParsedKml {
    tinyxml2::XMLDocument xml;
    const XMLElement* document = nullptr;
};

void Parse(const std::string& text, ParsedKml& out) {
    ASSERT_EQ(out.xml.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << out.xml.ErrorStr();
    const XMLElement* root = out.xml.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "kml");
    ASSERT_NE(root->Attribute("xmlns"), nullptr);
    EXPECT_STREQ(root->Attribute("xmlns"), "http://www.opengis.net/kml/2.2");
    out.document = root->FirstChildElement("Document");
    ASSERT_NE(out.document, nullptr);
}

class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() / ("melvo_export_kml_" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

TEST(Kml, TheWrittenFileHoldsEveryStationTheTrailAtItsFittedPlaceAndTheEchoes) {
    const auto ev = exporttest::MakeSampleEvent();
    FlatFit fit = exporttest::SampleFit();
    fit.covariance = DiagonalCovariance(7.0, 4.0);
    fit.alternatives.push_back({{20.0, -40.0, 90.0, 250.0, 30.0, 35.0}, "delta chi2 2.5"});
    const Scene scene = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, fit);
    const TempFolder dir;
    const std::string path = dir / "event.kml";
    WriteKml(path, scene);

    ParsedKml kml;
    Parse(melvo::ReadWholeFile(path), kml);
    const auto folders = Folders(kml.document);
    for (const char* name : {"Stations", "Trail", "Specular points", "Echo paths", "Ground track",
                             "Uncertainty", "Alternatives"})
        EXPECT_EQ(folders.count(name), 1u) << name;

    // Styles: colours aabbggrr, transmitters and receivers apart.
    const std::regex colour("[0-9a-f]{8}");
    std::map<std::string, const XMLElement*> styles;
    for (const XMLElement* s : Children(kml.document, "Style")) styles[s->Attribute("id")] = s;
    for (const auto& [id, s] : styles)
        for (const XMLElement* c = s->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (c->FirstChildElement("color")) {
                EXPECT_TRUE(std::regex_match(TextOf(c, "color"), colour)) << id;
            }
        }
    ASSERT_TRUE(styles.count("source") && styles.count("observer"));
    EXPECT_EQ(TextOf(styles["source"]->FirstChildElement("IconStyle"), "color"), "ff0000ff");
    EXPECT_EQ(TextOf(styles["observer"]->FirstChildElement("IconStyle"), "color"), "ffff0000");

    // Every station, by name and kind, where the station list puts it.
    std::map<std::string, std::pair<std::string, GeoPoint>> stations;
    for (const XMLElement* p : Children(folders.at("Stations"), "Placemark")) {
        const auto pts = ParseCoordinates(TextOf(p->FirstChildElement("Point"), "coordinates"));
        ASSERT_EQ(pts.size(), 1u);
        stations[TextOf(p, "name")] = {TextOf(p, "styleUrl"), pts[0]};
    }
    ASSERT_EQ(stations.size(), 13u);
    for (int k = 1; k <= ev.stations.nSource + ev.stations.nObserver; ++k) {
        const bool src = k <= ev.stations.nSource;
        const Ulonlat::Tgeopos& s =
            src ? ev.stations.sourceList[k] : ev.stations.observerList[k - ev.stations.nSource];
        ASSERT_EQ(stations.count(s.name), 1u) << s.name;
        EXPECT_EQ(stations[s.name].first, src ? "#source" : "#observer") << s.name;
        ExpectAt(stations[s.name].second, {s.lon, s.lat, 0.0}, s.name);
    }

    // The trail: a 3-D line in absolute heights from begin to end, ends named.
    const XMLElement* trailFolder = folders.at("Trail");
    const auto marks = Children(trailFolder, "Placemark");
    ASSERT_EQ(marks.size(), 4u);
    const XMLElement* line = marks[0]->FirstChildElement("LineString");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(TextOf(line, "altitudeMode"), "absolute");
    const auto trail = ParseCoordinates(TextOf(line, "coordinates"));
    ASSERT_EQ(trail.size(), 2u);
    ExpectAt(trail[0], scene.trail.begin, "begin");
    ExpectAt(trail[1], scene.trail.end, "end");
    EXPECT_EQ(TextOf(marks[1], "name"), "begin");
    EXPECT_EQ(TextOf(marks[2], "name"), "end");
    EXPECT_EQ(TextOf(marks[3], "name"), "mirror point");
    ExpectAt(ParseCoordinates(TextOf(marks[3]->FirstChildElement("Point"), "coordinates"))[0],
             scene.trail.mirror, "mirror point");
    ExpectAt(ParseCoordinates(TextOf(marks[2]->FirstChildElement("Point"), "coordinates"))[0],
             scene.trail.end, "end point");
    // The fitted mirror point is the reference pair's specular point, and the trail passes
    // through it: the line's heights at the mirror point's place interpolate to its height.
    const double f =
        (scene.trail.mirror.latDeg - trail[0].latDeg) / (trail[1].latDeg - trail[0].latDeg);
    EXPECT_NEAR(trail[0].lonDeg + f * (trail[1].lonDeg - trail[0].lonDeg),
                scene.trail.mirror.lonDeg, 2e-7);
    EXPECT_NEAR(trail[0].heightM + f * (trail[1].heightM - trail[0].heightM),
                exporttest::kMz * 1000.0, 0.5);

    // One specular point per echo, named by its pair, at its place; one path each with three
    // points, from the transmitter to the receiver.
    const auto speculars = Children(folders.at("Specular points"), "Placemark");
    ASSERT_EQ(speculars.size(), scene.speculars.size());
    for (std::size_t k = 0; k < speculars.size(); ++k) {
        EXPECT_EQ(TextOf(speculars[k], "name"), scene.speculars[k].label);
        EXPECT_NE(TextOf(speculars[k], "description")
                      .find(melvo::Format("echo time %.3f s", scene.speculars[k].echoTimeSec)),
                  std::string::npos);
        ExpectAt(
            ParseCoordinates(TextOf(speculars[k]->FirstChildElement("Point"), "coordinates"))[0],
            scene.speculars[k].point, scene.speculars[k].label);
    }
    // The sample's mirror point is given to the metre, so the reference echo is that close.
    const GeoPoint ref =
        ParseCoordinates(TextOf(speculars[0]->FirstChildElement("Point"), "coordinates"))[0];
    EXPECT_NEAR(ref.latDeg, scene.trail.mirror.latDeg, 1e-5);
    EXPECT_NEAR(ref.heightM, scene.trail.mirror.heightM, 1.0);
    const auto paths = Children(folders.at("Echo paths"), "Placemark");
    ASSERT_EQ(paths.size(), scene.speculars.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const auto pts =
            ParseCoordinates(TextOf(paths[k]->FirstChildElement("LineString"), "coordinates"));
        ASSERT_EQ(pts.size(), 3u);
        const SpecularPoint& sp = scene.speculars[k];
        ExpectAt(pts[0],
                 {scene.stations[static_cast<std::size_t>(sp.source)].lonDeg,
                  scene.stations[static_cast<std::size_t>(sp.source)].latDeg, 0.0},
                 "transmitter");
        ExpectAt(pts[1], sp.point, "specular");
        EXPECT_EQ(pts[2].heightM, 0.0);
    }

    const auto ground = Children(folders.at("Ground track"), "Placemark");
    ASSERT_EQ(ground.size(), 1u);
    const auto track =
        ParseCoordinates(TextOf(ground[0]->FirstChildElement("LineString"), "coordinates"));
    ASSERT_EQ(track.size(), 2u);
    ExpectAt(track[0], scene.groundBegin, "ground begin");

    const XMLElement* ring = folders.at("Uncertainty")
                                 ->FirstChildElement("Placemark")
                                 ->FirstChildElement("Polygon")
                                 ->FirstChildElement("outerBoundaryIs")
                                 ->FirstChildElement("LinearRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ParseCoordinates(TextOf(ring, "coordinates")).size(), scene.ellipse.size());
    const auto alt = Children(folders.at("Alternatives"), "Placemark");
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_NE(TextOf(alt[0], "name").find("alternative"), std::string::npos);
    EXPECT_NE(TextOf(alt[0], "description").find("delta chi2 2.5"), std::string::npos);

    // The balloon: the summary with time, speed and radiant.
    const std::string balloon = TextOf(kml.document, "description");
    for (const char* part : {"2006-08-01 21:08:23 JST", "40.00 km/s", "RA ", "flags      none"})
        EXPECT_NE(balloon.find(part), std::string::npos) << part << "\n" << balloon;
}

TEST(Kml, NamesAreEscapedAndOptionalFoldersStayAwayWhenEmpty) {
    auto ev = exporttest::MakeSampleEvent();
    ev.stations.observerList[2].name = "A&B <x> \"q\"";
    FlatFit fit = exporttest::SampleFit();
    fit.summaryLines = {"a line with ]]> and <b>"};
    const Scene scene = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, fit);
    ParsedKml kml;
    Parse(KmlText(scene), kml);
    const auto folders = Folders(kml.document);
    EXPECT_EQ(folders.count("Uncertainty"), 0u);
    EXPECT_EQ(folders.count("Alternatives"), 0u);
    bool found = false;
    for (const XMLElement* p : Children(folders.at("Stations"), "Placemark"))
        found = found || TextOf(p, "name") == "A&B <x> \"q\"";
    EXPECT_TRUE(found);
    EXPECT_NE(TextOf(kml.document, "description").find("a line with ]]&gt; and &lt;b&gt;"),
              std::string::npos);
}

TEST(Kml, AFailedWriteIsAnErrorAndLeavesNoFile) {
    const auto ev = exporttest::MakeSampleEvent();
    const Scene scene =
        BuildFlatScene(ev.stations, ev.combs, ev.sel, false, exporttest::SampleFit());
    const TempFolder dir;
    try {
        WriteKml(dir / "missing/event.kml", scene);
        FAIL() << "no error";
    } catch (const melvo::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("event.kml"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
