/*
 * Runs the melvo command line in temporary folders holding copied samples and checks that the
 * files it writes agree with the report it prints. The tests that read results back take numbers
 * from the JSON output as the reference, then look for the same numbers in the KML, the GeoJSON,
 * the text and the batch rows. Small helpers build argument lists, split coordinate text and look
 * up KML folders. Two tests take the failing path, where an output cannot be saved and the exit
 * status and message matter. Each test has its own folder, so the only state they share is a
 * constant argument list.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "cli/runfit.h"
#include "common/format.h"
#include "support/commalocale.h"

using namespace melvo::clitest;
using nlohmann::json;

namespace {

// Base arguments for a fit with given fields. Tests append their output options and, last, the
// echo file through With().
const std::vector<std::string> kFit = {"fit",         "--sources",          "source200608.txt",
                                       "--observers", "observer200608.txt", "--height",
                                       "95",          "--batches",          "3"};

// Takes the first list by value, so appending changes a copy and the shared kFit stays as it is
// for the next test.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

/// "lon,lat,alt" -> three numbers.
std::vector<double> Tuple(const std::string& text) {
    // Sized to three up front, so callers may index 0 to 2 even when the text is malformed.
    // "139.5,35.25,95000" gives {139.5, 35.25, 95000}.
    std::vector<double> v(3, 0.0);
    char c1 = 0, c2 = 0;
    std::istringstream in(text);
    in >> v[0] >> c1 >> v[1] >> c2 >> v[2];
    // Reaching the end of the text while reading the last number does not count as a failure of
    // the stream; a missing number or a separator other than a comma does. The check is not fatal,
    // so the calling test goes on with whatever was read.
    EXPECT_TRUE(in && c1 == ',' && c2 == ',') << text;
    return v;
}

// Looks only at direct children of the given element and returns the first folder with that name,
// or null when there is none. The result belongs to the parsed document and is valid only as long
// as that lives.
const tinyxml2::XMLElement* Folder(const tinyxml2::XMLElement* doc, const std::string& name) {
    for (auto* f = doc->FirstChildElement("Folder"); f; f = f->NextSiblingElement("Folder"))
        if (name == f->FirstChildElement("name")->GetText()) return f;
    return nullptr;
}

}  // namespace

TEST(MelvoFitExport, KmlAndGeoJsonHoldTheReportedTrailAndEveryStation) {
    const TempDir dir;
    // The run gets this folder as its directory, so the sample names are given without a path and
    // the output files are read back from the same place.
    CopySamples(dir.path());
    const RunResult r = RunMelvoFit(With(kFit, {"--json", "--kml", "fit.kml", "--geojson",
                                                "fit.geojson", "echo_20060801_2108_23.tbl"}),
                                    dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole standard output is parsed as one document, so with --json nothing else may be
    // printed there.
    const json report = json::parse(r.out);
    const double lon = report["trail"]["lon_deg"], lat = report["trail"]["lat_deg"];
    // The report gives the height in kilometres, while the KML coordinates are compared in metres.
    const double heightM = report["trail"]["z_km"].get<double>() * 1000.0;

    tinyxml2::XMLDocument kml;
    ASSERT_EQ(kml.Parse(ReadText(dir / "fit.kml").c_str()), tinyxml2::XML_SUCCESS);
    const auto* root = kml.RootElement();
    ASSERT_STREQ(root->Name(), "kml");
    EXPECT_STREQ(root->Attribute("xmlns"), "http://www.opengis.net/kml/2.2");
    const auto* doc = root->FirstChildElement("Document");
    ASSERT_NE(doc, nullptr);
    // Names are gathered in a set first, so each station of the input files can be looked up
    // whatever order the KML lists them in.
    std::set<std::string> names;
    for (auto* p = Folder(doc, "Stations")->FirstChildElement("Placemark"); p;
         p = p->NextSiblingElement("Placemark"))
        names.insert(p->FirstChildElement("name")->GetText());
    for (const std::string file : {"source200608.txt", "observer200608.txt"}) {
        std::istringstream in(ReadText(dir / file));
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream l(line);
            double a = 0, b = 0;
            std::string name;
            // Rows that do not start with two numbers and a name are passed over, and so is the
            // STOP row, which must not be looked for as a station.
            if (!(l >> a >> b >> name) || name == "STOP") continue;
            // The KML names are expected in upper case, so the input name is raised before the
            // lookup. The cast to unsigned char is needed because toupper is undefined for
            // negative values, which a plain char can hold.
            for (auto& ch : name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(names.count(name), 1u) << name;
        }
    }
    // The loop above shows only that no input station is missing. The total also catches extra
    // placemarks with names of their own; repeated names collapse in the set and are not counted
    // twice.
    EXPECT_EQ(names.size(), 13u);

    // The fitted mirror point in degrees and metres to the printed precision; the reference
    // echo's specular point there within the fields' rounding (theta to 0.001 degrees); the
    // trail passes through it.
    const tinyxml2::XMLElement* mirror = nullptr;
    for (auto* p = Folder(doc, "Trail")->FirstChildElement("Placemark"); p;
         p = p->NextSiblingElement("Placemark"))
        if (std::string(p->FirstChildElement("name")->GetText()) == "mirror point") mirror = p;
    ASSERT_NE(mirror, nullptr);
    const auto at =
        Tuple(mirror->FirstChildElement("Point")->FirstChildElement("coordinates")->GetText());
    // The tolerance is half a unit of the seventh decimal plus a little slack for the binary
    // value; for the height below it is likewise half of 0.1 m plus slack.
    EXPECT_NEAR(at[0], lon, 0.51e-7);
    EXPECT_NEAR(at[1], lat, 0.51e-7);
    EXPECT_NEAR(at[2], heightM, 0.051);
    const auto* ref = Folder(doc, "Specular points")->FirstChildElement("Placemark");
    ASSERT_NE(ref, nullptr);
    const auto refAt =
        Tuple(ref->FirstChildElement("Point")->FirstChildElement("coordinates")->GetText());
    EXPECT_NEAR(refAt[0], lon, 1e-5);
    EXPECT_NEAR(refAt[1], lat, 1e-5);
    EXPECT_NEAR(refAt[2], heightM, 1.0);
    // The line string is expected in the first placemark of the folder, so the order in which the
    // Trail folder is written matters here.
    std::istringstream line(Folder(doc, "Trail")
                                ->FirstChildElement("Placemark")
                                ->FirstChildElement("LineString")
                                ->FirstChildElement("coordinates")
                                ->GetText());
    // Tuples are separated by white space and hold none inside, so each extraction takes one whole
    // "lon,lat,alt".
    std::string b, e;
    line >> b >> e;
    const auto begin = Tuple(b), end = Tuple(e);
    // Share of the way from begin to end at which the trail reaches the mirror point's latitude.
    // With latitudes 36 and 35 and a mirror point at 35.25, f is 0.75, and longitude and height
    // interpolated with it must match the report. The ends must differ in latitude, or the
    // division has no meaning.
    const double f = (lat - begin[1]) / (end[1] - begin[1]);
    EXPECT_NEAR(begin[0] + f * (end[0] - begin[0]), lon, 1e-6);
    EXPECT_NEAR(begin[2] + f * (end[2] - begin[2]), heightM, 1.0);
    EXPECT_GT(begin[2], end[2]);  // the meteor descends from begin to end

    const json geo = json::parse(ReadText(dir / "fit.geojson"));
    EXPECT_EQ(geo["type"], "FeatureCollection");
    int specular = 0;
    for (const json& feature : geo["features"]) {
        const json& props = feature["properties"];
        if (props["kind"] == "trail") {
            EXPECT_EQ(feature["geometry"]["type"], "LineString");
            EXPECT_EQ(props["summary"]["time"], "2006-08-01 21:08:23 JST");
            EXPECT_NEAR(props["summary"]["radiant"]["ra_h"].get<double>(),
                        report["radiant"]["ra_h"].get<double>(), 1e-9);
            // The orbit and the shower verdict of the report, in the summary too.
            const json& orbit = props["summary"]["orbit"];
            ASSERT_TRUE(orbit.is_object()) << props["summary"].dump();
            for (const char* key : {"a_au", "e", "q_au", "i_deg", "omega_deg", "node_deg", "tj"})
                EXPECT_NEAR(orbit[key].get<double>(), report["orbit"][key].get<double>(), 1e-9)
                    << key;
            // The geocentric speed sits inside the orbit in the summary but under "geocentric" in
            // the report, so it cannot join the key loop above.
            EXPECT_NEAR(orbit["vg_kms"].get<double>(), report["geocentric"]["vg_kms"].get<double>(),
                        1e-9);
            // A null shower in the report must read "sporadic" here. Otherwise the text must begin
            // with the shower's code: rfind with position 0 can match only at the start, so a code
            // found later in the text gives npos and fails.
            const std::string shower = props["summary"]["shower"];
            if (report["shower"].is_null())
                EXPECT_EQ(shower, "sporadic") << "compared with the shipped table";
            else
                EXPECT_EQ(shower.rfind(report["shower"]["code"].get<std::string>(), 0), 0u);
        }
        // The counter rises only for specular features, because the right side of && runs only
        // when the kind matches. Just the first one is compared with the mirror point; the others
        // lie elsewhere on the trail and are only counted.
        if (props["kind"] == "specular" && specular++ == 0) {
            EXPECT_NEAR(feature["geometry"]["coordinates"][0].get<double>(), lon, 1e-5);
            EXPECT_NEAR(feature["geometry"]["coordinates"][1].get<double>(), lat, 1e-5);
        }
    }
    EXPECT_EQ(specular, 16);
}

TEST(MelvoFitExport, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
    const TempDir dir;
    CopySamples(dir.path());
    // The folder "missing" does not exist in the temporary directory, so opening the output fails
    // for each of the three formats. The trace names the option when a check fails.
    for (const std::string option : {"--kml", "--geojson", "--map-png"}) {
        SCOPED_TRACE(option);
        const RunResult r = RunMelvoFit(
            With(kFit, {option, "missing/fit.out", "echo_20060801_2108_23.tbl"}), dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("missing/fit.out"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
        // The program must report the absent folder, not create it.
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
}

// The map picture makes Qt's application object, which takes the language from the
// environment: the reason of a failed save stays English in a German session all the same.
TEST(MelvoFitExport, TheReasonIsEnglishInAGermanSession) {
    // An empty folder name means the locale could not be built, and the test is then skipped, not
    // failed.
    const std::string& locales = melvo::testing::CommaLocaleFolder();
    if (locales.empty()) GTEST_SKIP() << "localedef cannot build " << melvo::testing::kCommaLocale;
    const TempDir dir;
    CopySamples(dir.path());
    // LOCPATH points the C library to the freshly built locale. LC_ALL overrides the other locale
    // variables, so settings of the calling session cannot leak in.
    const std::string german = "LOCPATH=" + ShellQuote(locales) +
                               " LANG=" + melvo::testing::kCommaLocale +
                               " LC_ALL=" + melvo::testing::kCommaLocale;
    const RunResult r =
        RunMelvoFit(With(kFit, {"--map-png", "missing/fit.png", "echo_20060801_2108_23.tbl"}),
                    dir.path(), german);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing/fit.png\": No such file or directory"), std::string::npos)
        << r.err;
}

TEST(MelvoFitExport, TheAutomaticFitAddsItsEllipseAndFlags) {
    const TempDir dir;
    CopySamples(dir.path());
    const RunResult r = RunMelvoFit(
        {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--auto",
         "--sigma", "0.0001", "--json", "--kml", "auto.kml", "echo_20060801_2108_23.tbl"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    tinyxml2::XMLDocument kml;
    ASSERT_EQ(kml.Parse(ReadText(dir / "auto.kml").c_str()), tinyxml2::XML_SUCCESS);
    const auto* doc = kml.RootElement()->FirstChildElement("Document");
    const auto* ellipse = Folder(doc, "Uncertainty");
    ASSERT_NE(ellipse, nullptr);
    std::istringstream ring(ellipse->FirstChildElement("Placemark")
                                ->FirstChildElement("Polygon")
                                ->FirstChildElement("outerBoundaryIs")
                                ->FirstChildElement("LinearRing")
                                ->FirstChildElement("coordinates")
                                ->GetText());
    std::vector<std::vector<double>> pts;
    // Splits the ring at white space, one tuple per point.
    for (std::string t; ring >> t;) pts.push_back(Tuple(t));
    // 72 distinct points and the first one repeated, as a closed ring needs.
    ASSERT_EQ(pts.size(), 73u);
    EXPECT_EQ(pts.front(), pts.back());
    // The ellipse lies around the reported mirror point.
    const json report = json::parse(r.out);
    // Mean of the distinct points: all 73 are added with weight 1/72, then the repeated closing
    // point is taken off once. With three distinct values 3, 4, 8 and closing 3, the sum is 18/3 =
    // 6, less 3/3 = 1, which leaves 5, their mean.
    double lon = 0, lat = 0;
    for (const auto& p : pts) {
        lon += p[0] / 72.0;
        lat += p[1] / 72.0;
    }
    lon -= pts.back()[0] / 72.0;
    lat -= pts.back()[1] / 72.0;
    EXPECT_NEAR(lon, report["trail"]["lon_deg"].get<double>(), 1e-4);
    EXPECT_NEAR(lat, report["trail"]["lat_deg"].get<double>(), 1e-4);
    const std::string balloon = doc->FirstChildElement("description")->GetText();
    // The sample's echoes are written to 1 ms: 0.1 ms stated is too small.
    ASSERT_FALSE(report["flags"].empty());
    // The loop would pass without testing anything on an empty list, which is why the flags are
    // asserted to be there first.
    for (const json& flag : report["flags"])
        EXPECT_NE(balloon.find(flag.get<std::string>()), std::string::npos) << flag;
}

// After the automatic fit every output gives the fit's answer, not the flat frame's
// re-evaluation of the fields: the JSON "trail", the text's "best trail", the KML and GeoJSON
// summary, the batch's CSV and JSON Lines rows. The fields' own figures stay under "fields"
// and differ (the sample was made in the flat frame, so the Earth fit's dip is lower).
TEST(MelvoFitAnswer, AfterTheAutomaticFitEveryOutputIsTheFitsOwnTrail) {
    const TempDir dir;
    CopySamples(dir.path());
    // No --height or --batches here: batches after the fit would change which answer is reported,
    // as the last part of this test shows.
    const std::vector<std::string> fit = {"fit",         "--sources",          "source200608.txt",
                                          "--observers", "observer200608.txt", "--auto"};
    std::vector<std::string> withFiles = fit;
    for (const char* a :
         {"--json", "--kml", "a.kml", "--geojson", "a.geojson", "echo_20060801_2108_23.tbl"})
        withFiles.push_back(a);
    const RunResult r = RunMelvoFit(withFiles, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    const json& a = j["auto_fit"];
    const json& t = j["trail"];
    EXPECT_EQ(t["model"], "earth");
    // Compared for equality without a tolerance: both objects must carry the very same number, not
    // one computed a second time.
    for (const char* key :
         {"lon_deg", "lat_deg", "z_km", "x_km", "y_km", "phi_deg", "theta_deg", "vel_kms"})
        EXPECT_EQ(t[key], a[key]) << key;
    EXPECT_EQ(t["sigma"], j["uncertainty"]);
    EXPECT_EQ(t["kinematics"]["v_mirror_kms"], a["vel_kms"]);
    EXPECT_TRUE(t["vlsq_kms"].is_null()) << "a figure of the fields, not of the fit";
    ASSERT_TRUE(j["fields"].is_object());
    // Guards the meaning of the checks around it. If the two dips were nearly equal, an output
    // that wrongly used the fields could pass as the fit's answer.
    EXPECT_GT(std::abs(j["fields"]["theta_deg"].get<double>() - a["theta_deg"].get<double>()), 0.1)
        << "the fields' flat-frame dip is another number";

    const double vel = a["vel_kms"].get<double>(), theta = a["theta_deg"].get<double>();
    // Built with the rounding the KML text is expected to use, so the search is for the exact
    // wording. A theta of 45.6789 is looked for as "dip 45.679 deg".
    const std::string speedLine = melvo::Format("speed      %.2f km/s", vel);
    const std::string dipLine = melvo::Format("dip %.3f deg", theta);
    const std::string kml = ReadText(dir / "a.kml");
    EXPECT_NE(kml.find(speedLine), std::string::npos) << speedLine;
    EXPECT_NE(kml.find(dipLine), std::string::npos) << dipLine;
    const json geo = json::parse(ReadText(dir / "a.geojson"));
    // Without this flag a file lacking a trail feature would skip every comparison and pass.
    bool sawTrail = false;
    for (const json& f : geo["features"])
        if (f["properties"]["kind"] == "trail") {
            sawTrail = true;
            EXPECT_EQ(f["properties"]["vel_kms"], a["vel_kms"]);
            EXPECT_EQ(f["properties"]["theta_deg"], a["theta_deg"]);
            EXPECT_EQ(f["properties"]["mirror"][0], a["lon_deg"]);
            EXPECT_EQ(f["properties"]["mirror"][1], a["lat_deg"]);
        }
    EXPECT_TRUE(sawTrail);

    // The same fit without --json prints the readable text.
    std::vector<std::string> text = fit;
    text.push_back("echo_20060801_2108_23.tbl");
    const RunResult tr = RunMelvoFit(text, dir.path());
    ASSERT_EQ(tr.status, 0) << tr.err;
    const std::size_t best = tr.out.find("best trail (earth fit):");
    const std::size_t fields = tr.out.find("fields (km frame):");
    ASSERT_NE(best, std::string::npos) << tr.out;
    ASSERT_NE(fields, std::string::npos) << tr.out;
    // Cuts out the part between the two headings, so a figure printed under the fields cannot
    // satisfy the search. The fit's block has to come before the fields' block for the length to
    // be right.
    const std::string block = tr.out.substr(best, fields - best);
    EXPECT_NE(block.find(melvo::Format("  theta  = %8.3f", theta)), std::string::npos) << block;
    EXPECT_NE(block.find(melvo::Format("  vel    = %8.2f", vel)), std::string::npos) << block;

    // The batch rows: CSV dip and speed, and the JSON Lines object's trail.
    std::vector<std::string> batch = {"batch",
                                      "--sources",
                                      "source200608.txt",
                                      "--observers",
                                      "observer200608.txt",
                                      "--auto",
                                      "--csv",
                                      "b.csv",
                                      "--jsonl",
                                      "b.jsonl",
                                      "echo_20060801_2108_23.tbl"};
    const RunResult br = RunMelvoFit(batch, dir.path());
    ASSERT_EQ(br.status, 0) << br.err;
    std::istringstream csv(ReadText(dir / "b.csv"));
    std::string header, row;
    std::getline(csv, header);
    std::getline(csv, row);
    // Plain split at commas with no handling of quotes, enough as long as no cell up to the speed
    // contains a comma. Indexes count from 0, so dip and speed are the eighth and ninth columns.
    std::vector<std::string> cells;
    std::istringstream cellText(row);
    for (std::string c; std::getline(cellText, c, ',');) cells.push_back(c);
    ASSERT_GT(cells.size(), 8u);
    EXPECT_NEAR(std::stod(cells[7]), theta, 1e-12) << "dip_deg";
    EXPECT_NEAR(std::stod(cells[8]), vel, 1e-12) << "speed_kms";
    // The file can be parsed as one document because the batch has a single echo and so a single
    // line; a second line would make the parser throw.
    const json line = json::parse(ReadText(dir / "b.jsonl"));
    EXPECT_EQ(line["trail"]["theta_deg"], a["theta_deg"]);
    EXPECT_EQ(line["trail"]["vel_kms"], a["vel_kms"]);

    // Batches after the fit move the fields: the answer is then the scans' best point.
    std::vector<std::string> after = fit;
    // The options are appended after --auto, so the batch scan follows the automatic fit.
    for (const char* x : {"--batches", "1", "--json", "echo_20060801_2108_23.tbl"})
        after.push_back(x);
    const RunResult ar = RunMelvoFit(after, dir.path());
    ASSERT_EQ(ar.status, 0) << ar.err;
    const json s = json::parse(ar.out);
    // contains() is used because indexing a constant object needs the key to exist. "fields" on
    // the next line must therefore be present with the value null, not left out.
    EXPECT_FALSE(s["trail"].contains("model"));
    EXPECT_TRUE(s["fields"].is_null()) << "the trail is the fields' own";
    EXPECT_TRUE(s["trail"]["vlsq_kms"].is_number());
}
