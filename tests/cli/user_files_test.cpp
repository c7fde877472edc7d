// The users' own files as they come: station lists and tables written on Japanese Windows
// (Shift-JIS), with a byte-order mark, under names that are not UTF-8; and tables that fit
// nothing or too little.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/runfit.h"
#include "common/textencoding.h"

using namespace melvo::clitest;
using Json = nlohmann::json;

namespace {

const std::string kFukui = "\xe7\xa6\x8f\xe4\xba\x95";    // 福井, UTF-8
const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";    // 東京
const std::string kFukuiSjis = "\x95\x9f\x88\xe4";        // 福井, CP932
const std::string kTokyoSjis = "\x93\x8c\x8b\x9e";        // 東京
const std::string kMeteorSjis = "\x97\xac\x90\xaf";       // 流星, CP932: a file name
const std::string kMeteorShown = "\\x97\\xac\\x90\\xaf";  // as the reports show it

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

/// The sample's lists and table with FUKUI and TOKYO written in Shift-JIS, the table under a
/// Shift-JIS name.
void ShiftJisSamples(const fs::path& d) {
    CopySamples(d);
    for (const char* name : {"source200608.txt", "observer200608.txt"})
        Write(d / name,
              Replaced(Replaced(ReadText(d / name), "FUKUI", kFukuiSjis), "TOKYO", kTokyoSjis));
    Write(d / (kMeteorSjis + ".tbl"),
          Replaced(Replaced(ReadText(d / "echo_20060801_2108_23.tbl"), "FUKUI", kFukuiSjis),
                   "TOKYO", kTokyoSjis));
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(MelvoFitUserFiles, ShiftJisNamesReachEveryOutputAsUtf8) {
    const TempDir dir;
    ShiftJisSamples(dir.path());
    const std::string table = kMeteorSjis + ".tbl";
    const RunResult r = RunMelvoFit(
        {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--auto",
         "--draws", "5", "--json", "--kml", "fit.kml", "--geojson", "fit.geojson", table},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json report = Json::parse(r.out);  // throws on bytes that are not UTF-8
    EXPECT_TRUE(Holds(report["inputs"]["table"].get<std::string>(), kMeteorShown));
    std::string pairs;
    for (const Json& e : report["auto_fit"]["echoes"]) pairs += e["pair"].get<std::string>() + " ";
    EXPECT_TRUE(Holds(pairs, kFukui + "-")) << pairs;
    EXPECT_TRUE(Holds(pairs, "-" + kTokyo)) << pairs;

    const std::string geojson = ReadText(dir / "fit.geojson");
    const Json features = Json::parse(geojson)["features"];
    std::string names;
    for (const Json& f : features)
        if (f["properties"].contains("name")) names += f["properties"]["name"].dump();
    EXPECT_TRUE(Holds(names, kFukui)) << names;
    EXPECT_TRUE(Holds(names, kTokyo)) << names;

    const std::string kml = ReadText(dir / "fit.kml");
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(kml.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_TRUE(melvo::IsValidUtf8(kml));
    EXPECT_TRUE(Holds(kml, "<name>" + kFukui + "</name>")) << kml.substr(0, 2000);

    // The text report lists the combinations by their labels, in UTF-8.
    const RunResult text = RunMelvoFit({"fit", "--sources", "source200608.txt", "--observers",
                                        "observer200608.txt", "--scans", "5", table},
                                       dir.path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(melvo::IsValidUtf8(text.out));
    EXPECT_TRUE(Holds(text.out, kFukui + "-" + kTokyo)) << text.out;
}

TEST(MelvoFitUserFiles, ABatchOfShiftJisFilesWritesUtf8RowsForEveryTable) {
    const TempDir dir;
    ShiftJisSamples(dir.path());
    const RunResult r =
        RunMelvoFit({"batch", "--sources", "source200608.txt", "--observers", "observer200608.txt",
                     "--auto", "--draws", "5", "--csv", "night.csv", "--jsonl", "night.jsonl",
                     "--kml", "kml", kMeteorSjis + ".tbl", "echo_20060801_2108_23.tbl"},
                    dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = ReadText(dir / "night.csv");
    EXPECT_TRUE(melvo::IsValidUtf8(csv));
    std::istringstream rows(csv);
    std::string header, first, second;
    std::getline(rows, header);
    std::getline(rows, first);
    std::getline(rows, second);
    EXPECT_EQ(first.rfind(kMeteorShown + ".tbl,", 0), 0u) << first;
    EXPECT_TRUE(Holds(first, ",ok,")) << first;
    EXPECT_TRUE(Holds(second, ",ok,")) << second;

    std::istringstream lines(ReadText(dir / "night.jsonl"));
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        const Json row = Json::parse(line);
        EXPECT_FALSE(row.contains("error")) << line;
        std::string pairs;
        for (const Json& e : row["auto_fit"]["echoes"]) pairs += e["pair"].get<std::string>();
        EXPECT_EQ(Holds(pairs, kFukui), n == 0) << pairs;
        ++n;
    }
    EXPECT_EQ(n, 2);
    // The table's own file keeps the name it was given (its bytes), its content UTF-8.
    const std::string kml = ReadText(dir / "kml" / (kMeteorSjis + ".kml"));
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.Parse(kml.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_TRUE(Holds(kml, kTokyo));
}

TEST(MelvoFitUserFiles, ATableWithAByteOrderMarkReadsAsWithout) {
    const TempDir dir;
    CopySamples(dir.path());
    Write(dir / "bom.tbl", "\xEF\xBB\xBF" + ReadText(dir / "echo_20060801_2108_23.tbl"));
    const std::vector<std::string> fit = {"fit",         "--sources",          "source200608.txt",
                                          "--observers", "observer200608.txt", "--scans",
                                          "20"};
    std::vector<std::string> withMark = fit, without = fit;
    withMark.push_back("bom.tbl");
    without.push_back("echo_20060801_2108_23.tbl");
    const RunResult a = RunMelvoFit(withMark, dir.path());
    const RunResult b = RunMelvoFit(without, dir.path());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out.substr(a.out.find('\n')), b.out.substr(b.out.find('\n')));
}

// Echo times no trail can fit: every scan is refused, and the run is an error (an error row
// in a batch), not a success with empty values.
TEST(MelvoFitUserFiles, ARunThatFitsNothingFails) {
    const TempDir dir;
    CopySamples(dir.path());
    std::string same;
    {
        std::istringstream in(ReadText(dir / "echo_20060801_2108_23.tbl"));
        std::string l;
        std::getline(in, l);
        same += l + "\n";
        // Entries of two lines, "i j label" and the time, up to the terminator.
        bool inTimes = true, timeLine = false;
        while (std::getline(in, l)) {
            if (inTimes && l.rfind("-900", 0) == 0) inTimes = false;
            const bool filled = l.find_first_not_of(" \r") != std::string::npos;
            same += (inTimes && timeLine && filled ? std::string("23.000") : l) + "\n";
            if (inTimes) timeLine = !timeLine;
        }
    }
    Write(dir / "same.tbl", same);
    const RunResult fit = RunMelvoFit({"fit", "--sources", "source200608.txt", "--observers",
                                       "observer200608.txt", "--scans", "20", "same.tbl"},
                                      dir.path());
    EXPECT_EQ(fit.status, 1);
    EXPECT_TRUE(fit.out.empty()) << fit.out;
    EXPECT_TRUE(Holds(fit.err, "same.tbl: nothing fitted")) << fit.err;

    const RunResult batch = RunMelvoFit(
        {"batch", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--scans",
         "20", "--csv", "-", "--jsonl", "night.jsonl", "same.tbl", "echo_20060801_2108_23.tbl"},
        dir.path());
    EXPECT_EQ(batch.status, 1);
    std::istringstream rows(batch.out);
    std::string header, bad, good;
    std::getline(rows, header);
    std::getline(rows, bad);
    std::getline(rows, good);
    EXPECT_TRUE(Holds(bad, "same.tbl,,error,")) << bad;
    EXPECT_TRUE(Holds(bad, "nothing fitted")) << bad;
    EXPECT_TRUE(Holds(good, ",ok,")) << good;
    std::istringstream lines(ReadText(dir / "night.jsonl"));
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(Holds(Json::parse(line)["error"].get<std::string>(), "nothing fitted")) << line;
}

// Fewer checked combinations than a trail's five unknowns: the trail the scans find is one of
// many, and every report says so.
TEST(MelvoFitUserFiles, AnUnderdeterminedFitIsFlaggedInEveryReport) {
    const TempDir dir;
    CopySamples(dir.path());
    const std::vector<std::string> base = {"--sources",          "source200608.txt", "--observers",
                                           "observer200608.txt", "--scans",          "20"};
    const auto fit = [&](std::vector<std::string> more) {
        std::vector<std::string> a = {"fit"};
        a.insert(a.end(), base.begin(), base.end());
        a.insert(a.end(), more.begin(), more.end());
        return RunMelvoFit(a, dir.path());
    };
    const std::string allBut1 = "2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
    const std::string allBut3 = "4,5,6,7,8,9,10,11,12,13,14,15,16";
    for (const std::string& exclude : {allBut1, allBut3}) {
        SCOPED_TRACE(exclude);
        const RunResult text = fit({"--exclude", exclude, "echo_20060801_2108_23.tbl"});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_TRUE(Holds(text.out, "underdetermined: ")) << text.out;
        const RunResult json = fit({"--json", "--exclude", exclude, "echo_20060801_2108_23.tbl"});
        EXPECT_EQ(Json::parse(json.out)["underdetermined"], true);
    }
    const RunResult whole = fit({"--json", "echo_20060801_2108_23.tbl"});
    EXPECT_EQ(Json::parse(whole.out)["underdetermined"], false);

    std::vector<std::string> batch = {"batch"};
    batch.insert(batch.end(), base.begin(), base.end());
    batch.insert(batch.end(), {"--exclude", allBut3, "echo_20060801_2108_23.tbl"});
    const RunResult rows = RunMelvoFit(batch, dir.path());
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_TRUE(Holds(rows.out, ",few_echoes,")) << rows.out;
}
