#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>

#include "cli/runfit.h"
#include "cli/synthtables.h"
#include "common/format.h"

using namespace melvo::clitest;
using melvo::Format;
namespace test = melvo::test;

namespace {

const std::string kTable = "echo_20060801_2108_23.tbl";

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

/// The lines of a text, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

/// The fields of one CSV line (quoted fields unquoted).
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> f{""};
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (quoted) {
            if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
                f.back() += '"';
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                f.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            f.emplace_back();
        } else {
            f.back() += c;
        }
    }
    return f;
}

/// A row of the CSV as column name -> field.
std::map<std::string, std::string> Row(const std::vector<std::string>& header,
                                       const std::string& line) {
    const std::vector<std::string> f = CsvFields(line);
    EXPECT_EQ(f.size(), header.size()) << line;
    std::map<std::string, std::string> m;
    for (std::size_t k = 0; k < header.size() && k < f.size(); ++k) m[header[k]] = f[k];
    return m;
}

/// A number of the CSV: plain decimal, no exponent, no blanks.
bool PlainDecimal(const std::string& s) {
    static const std::regex plain("-?[0-9]+(\\.[0-9]+)?");
    return std::regex_match(s, plain);
}

std::string TableName(int k) {
    return (k < 10 ? "t0" : "t") + std::to_string(k) + ".tbl";
}

/// The sample stations under the month's names in another letter case than the shipped
/// ones, and n tables of the sample's event, each with its echo times moved by seeded noise
/// (1 ms), named t01.tbl ...
void MakeEvents(const fs::path& d, int n) {
    CopySamples(d);
    fs::rename(d / "source200608.txt", d / "Source200608.txt");
    fs::rename(d / "observer200608.txt", d / "OBSERVER200608.TXT");
    const std::string sample = ReadText(d / kTable);
    for (int k = 1; k <= n; ++k)
        Write(d / TableName(k), PerturbedTable(sample, 1000u + static_cast<unsigned>(k), 0.001));
}

const std::vector<std::string> kSampleStations = {"--sources", "source200608.txt", "--observers",
                                                  "observer200608.txt"};

}  // namespace

// Three tables fitted, one broken (a bad number in its header) and one missing, given as a
// folder, a list file and single files: one row each in the order of the inputs, the error
// rows with their message, the others fitted, the exit status 1.
TEST(MelvoFitBatch, BrokenTablesGiveErrorRowsInPlaceAndTheOthersGoOn) {
    const TempDir d;
    MakeEvents(d.path(), 3);
    fs::create_directories(d / "more");
    fs::copy_file(d / "t03.tbl", d / "more" / "a.tbl");
    fs::copy_file(d / "t01.tbl", d / "more" / "b.TBL");
    // Each table's month lists lie beside it.
    fs::copy_file(d / "Source200608.txt", d / "more" / "source200608.TXT");
    fs::copy_file(d / "OBSERVER200608.TXT", d / "more" / "Observer200608.txt");
    Write(d / "more" / "notes.txt", "not a table\n");
    std::string broken = ReadText(d / "t02.tbl");
    broken.replace(0, 4, "2OO6");
    Write(d / "broken.tbl", broken);
    // The list's paths count from the list's folder; comments and blank lines are skipped.
    fs::create_directories(d / "lists");
    Write(d / "lists" / "night.txt", "# the night's events\r\n../t02.tbl\r\n\r\n../broken.tbl\r\n");

    const RunResult r =
        RunMelvoFit({"batch", "t01.tbl", "@lists/night.txt", "nosuch.tbl", "--list",
                     "lists/night.txt", "more", "--csv", "out.csv", "--jsonl", "out.jsonl"},
                    d.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> csv = Lines(ReadText(d / "out.csv"));
    ASSERT_EQ(csv.size(), 9u) << ReadText(d / "out.csv");
    const std::vector<std::string> header = CsvFields(csv[0]);
    EXPECT_EQ(header.front(), "table");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"t01.tbl", "ok"},       {"lists/../t02.tbl", "ok"}, {"lists/../broken.tbl", "error"},
        {"nosuch.tbl", "error"}, {"lists/../t02.tbl", "ok"}, {"lists/../broken.tbl", "error"},
        {"more/a.tbl", "ok"},    {"more/b.TBL", "ok"}};
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        rows.push_back(Row(header, csv[k + 1]));
        EXPECT_EQ(rows[k]["table"], expected[k].first) << k;
        EXPECT_EQ(rows[k]["status"], expected[k].second) << k;
    }
    EXPECT_NE(rows[2]["message"].find("broken.tbl"), std::string::npos) << rows[2]["message"];
    EXPECT_NE(rows[2]["message"].find("line 1"), std::string::npos) << rows[2]["message"];
    EXPECT_NE(rows[3]["message"].find("nosuch.tbl"), std::string::npos) << rows[3]["message"];
    EXPECT_NE(rows[3]["message"].find("no such file"), std::string::npos) << rows[3]["message"];
    for (const std::size_t k : {2u, 3u, 5u}) {
        EXPECT_EQ(rows[k]["lon_deg"], "") << k;
        EXPECT_NE(r.err.find(rows[k]["message"]), std::string::npos) << r.err;
    }
    // The fitted rows: the sample's event on 2006-08-01 12:08:23 UTC (21:08:23 JST), every
    // value of the scans in plain decimals; the same table gives the same row, noisy copies
    // differ.
    for (const std::size_t k : {0u, 1u, 4u, 6u, 7u}) {
        EXPECT_EQ(rows[k]["event_time_utc"], "2006-08-01T12:08:23Z") << k;
        EXPECT_EQ(rows[k]["message"], "") << k;
        for (const char* col : {"lon_deg", "lat_deg", "height_km", "azimuth_deg", "dip_deg",
                                "speed_kms", "zansa", "ra_h", "dec_deg", "vg_kms"})
            EXPECT_TRUE(PlainDecimal(rows[k][col])) << k << " " << col << "=" << rows[k][col];
        // Without --auto there are no spreads, chi2 or flags.
        for (const char* col : {"lon_sigma_deg", "speed_sigma_kms", "chi2", "flags"})
            EXPECT_EQ(rows[k][col], "") << k << " " << col;
    }
    auto sansTable = [](std::map<std::string, std::string> m) {
        m.erase("table");
        return m;
    };
    EXPECT_EQ(sansTable(rows[1]), sansTable(rows[4]));
    EXPECT_EQ(sansTable(rows[0]), sansTable(rows[7]));
    EXPECT_NE(rows[0]["zansa"], rows[1]["zansa"]);

    const std::vector<std::string> jsonl = Lines(ReadText(d / "out.jsonl"));
    ASSERT_EQ(jsonl.size(), 8u);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const nlohmann::json j = nlohmann::json::parse(jsonl[k]);
        EXPECT_EQ(j["inputs"]["table"], expected[k].first) << k;
        EXPECT_EQ(j.contains("error"), expected[k].second == "error") << k;
        if (j.contains("error")) {
            EXPECT_EQ(j["error"], rows[k]["message"]) << k;
        }
    }
}

TEST(MelvoFitBatch, RowsDoNotDependOnTheJobs) {
    const TempDir d;
    MakeEvents(d.path(), 8);
    Write(d / "t05.tbl", "2006 08 01 21 08 23\r\n1 1 FUKUI-TOKYO\r\n2x.5\r\n");
    for (const std::vector<std::string>& fit :
         {std::vector<std::string>{}, std::vector<std::string>{"--auto", "--draws", "20"}}) {
        std::vector<std::string> texts;
        for (const char* jobs : {"1", "4"}) {
            std::vector<std::string> args = {"batch",     ".",       "--jobs",  jobs,
                                             "--csv",     "out.csv", "--jsonl", "out.jsonl",
                                             "--geojson", "geo"};
            args.insert(args.end(), fit.begin(), fit.end());
            const RunResult r = RunMelvoFit(args, d.path());
            EXPECT_EQ(r.status, 1) << r.err;  // t05 fails
            texts.push_back(ReadText(d / "out.csv") + ReadText(d / "out.jsonl") +
                            ReadText(d / "geo" / "t01.geojson") +
                            ReadText(d / "geo" / "t08.geojson"));
            EXPECT_FALSE(fs::exists(d / "geo" / "t05.geojson"));
            fs::remove_all(d / "geo");
        }
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_EQ(Lines(ReadText(d / "out.csv")).size(), 10u);  // the sample and t01..t08
    }
}

// A row of --jsonl is the object fit --json prints for the same table and options, with
// the scans and with the automatic fit; without --csv and --jsonl the CSV goes to standard
// output.
TEST(MelvoFitBatch, RowIsTheFitJsonObjectOfItsTable) {
    const TempDir d;
    MakeEvents(d.path(), 2);
    fs::copy_file(d / "Source200608.txt", d / "source200608.txt");
    fs::copy_file(d / "OBSERVER200608.TXT", d / "observer200608.txt");
    for (const std::vector<std::string>& fit :
         {std::vector<std::string>{"--scans", "150"},
          std::vector<std::string>{"--auto", "--draws", "30", "--height", "90"}}) {
        std::vector<std::string> batch = {"batch", "t01.tbl", "t02.tbl", "--jsonl", "-"};
        batch.insert(batch.end(), kSampleStations.begin(), kSampleStations.end());
        batch.insert(batch.end(), fit.begin(), fit.end());
        const RunResult b = RunMelvoFit(batch, d.path());
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(b.err, "");
        const std::vector<std::string> rows = Lines(b.out);
        ASSERT_EQ(rows.size(), 2u);
        for (int k = 1; k <= 2; ++k) {
            std::vector<std::string> one = {"fit", TableName(k), "--json"};
            one.insert(one.end(), kSampleStations.begin(), kSampleStations.end());
            one.insert(one.end(), fit.begin(), fit.end());
            const RunResult f = RunMelvoFit(one, d.path());
            ASSERT_EQ(f.status, 0) << f.err;
            const nlohmann::json row = nlohmann::json::parse(rows[static_cast<std::size_t>(k - 1)]);
            EXPECT_EQ(row, nlohmann::json::parse(f.out)) << k;
            EXPECT_FALSE(row["trail"]["x_km"].is_null());
        }
    }
    std::vector<std::string> csv = {"batch", "t01.tbl"};
    csv.insert(csv.end(), kSampleStations.begin(), kSampleStations.end());
    const RunResult c = RunMelvoFit(csv, d.path());
    EXPECT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(Lines(c.out).size(), 2u);
    EXPECT_EQ(CsvFields(Lines(c.out)[1])[2], "ok");
}

// --kml, --geojson and --map-png name folders: each fitted table gets the files fit writes
// for it, named after the table (with its place in front when two tables share a name); a
// table that failed gets none.
TEST(MelvoFitBatch, WritesEachTablesFilesAsFitDoes) {
    const TempDir d;
    MakeEvents(d.path(), 2);
    fs::create_directories(d / "more");
    fs::copy_file(d / "t02.tbl", d / "more" / "t01.tbl");
    fs::copy_file(d / "Source200608.txt", d / "more" / "Source200608.txt");
    fs::copy_file(d / "OBSERVER200608.TXT", d / "more" / "Observer200608.txt");
    Write(d / "t03.tbl", "2006 08 01 21 08 23\r\n1 1 FUKUI-TOKYO\r\n2x.5\r\n");
    const RunResult b = RunMelvoFit(
        {"batch", "t01.tbl", "t02.tbl", "more/t01.tbl", "t03.tbl", "--contour-first", "--kml",
         "out/kml", "--geojson", "out/geo", "--map-png", "out/png", "--csv", "out.csv"},
        d.path());
    EXPECT_EQ(b.status, 1) << b.err;
    const std::vector<std::pair<std::string, std::string>> named = {
        {"0001_t01", "t01.tbl"}, {"t02", "t02.tbl"}, {"0003_t01", "more/t01.tbl"}};
    for (const auto& [name, table] : named) {
        SCOPED_TRACE(table);
        const RunResult f =
            RunMelvoFit({"fit", table, "--sources", "Source200608.txt", "--observers",
                         "OBSERVER200608.TXT", "--contour-first", "--kml", "one.kml", "--geojson",
                         "one.geojson", "--map-png", "one.png"},
                        d.path());
        ASSERT_EQ(f.status, 0) << f.err;
        EXPECT_EQ(ReadText(d / "out" / "kml" / (name + ".kml")), ReadText(d / "one.kml"));
        EXPECT_EQ(ReadText(d / "out" / "geo" / (name + ".geojson")), ReadText(d / "one.geojson"));
        EXPECT_EQ(ReadText(d / "out" / "png" / (name + ".png")), ReadText(d / "one.png"));
        EXPECT_GT(fs::file_size(d / "one.png"), 1000u);
    }
    for (const char* folder : {"kml", "geo", "png"}) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(d / "out" / folder))
            names.push_back(e.path().stem().string());
        std::sort(names.begin(), names.end());
        // The KML files share the icons of their styles, in files/ beside them.
        std::vector<std::string> expected{"0001_t01", "0003_t01", "t02"};
        if (std::string(folder) == "kml") expected.insert(expected.begin() + 2, "files");
        EXPECT_EQ(names, expected) << folder;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(d / "out" / "kml" / "files"),
                            fs::directory_iterator()),
              4);
}

TEST(MelvoFitBatch, UsageAndOutputErrorsAndNothingLeftInTheTemporaryFolder) {
    const TempDir d;
    MakeEvents(d.path(), 2);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"batch"},
                                                 {"batch", "t01.tbl", "--json"},
                                                 {"batch", "t01.tbl", "--jobs", "0"},
                                                 {"batch", "t01.tbl", "--csv", "-", "--jsonl", "-"},
                                                 {"batch", "--list"}}) {
        const RunResult r = RunMelvoFit(args, d.path());
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find("melvo-fit"), std::string::npos);
    }
    // An output folder that cannot be made stops the batch before any table.
    Write(d / "taken", "a file\n");
    const RunResult noFolder =
        RunMelvoFit({"batch", "t01.tbl", "--kml", "taken", "--csv", "none.csv"}, d.path());
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("--kml: cannot create the folder taken"), std::string::npos)
        << noFolder.err;
    EXPECT_FALSE(fs::exists(d / "none.csv"));
    // A table whose file cannot be written gets an error row naming it; the others go on.
    fs::create_directories(d / "kml" / "t01.kml");
    const RunResult noFile = RunMelvoFit(
        {"batch", "t01.tbl", "t02.tbl", "--kml", "kml", "--csv", "files.csv"}, d.path());
    EXPECT_EQ(noFile.status, 1);
    const std::vector<std::string> rows = Lines(ReadText(d / "files.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CsvFields(rows[1])[2], "error");
    EXPECT_NE(rows[1].find("t01.kml"), std::string::npos) << rows[1];
    EXPECT_EQ(CsvFields(rows[2])[2], "ok");
    EXPECT_TRUE(fs::is_regular_file(d / "kml" / "t02.kml"));
    const RunResult help = RunMelvoFit({"--help"}, d.path());
    EXPECT_NE(help.out.find("batch:"), std::string::npos);
    EXPECT_NE(help.out.find("1 one or more tables failed"), std::string::npos);

    fs::create_directories(d / "tmp");
    const RunResult r = RunMelvoFit({"batch", ".", "--jobs", "2", "--csv", "out.csv"}, d.path(),
                                    "TMPDIR=" + ShellQuote((d / "tmp").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_empty(d / "tmp"));
    // --workdir keeps each table's work files in a folder of its own.
    const RunResult kept =
        RunMelvoFit({"batch", ".", "--workdir", "work", "--csv", "out.csv"}, d.path());
    EXPECT_EQ(kept.status, 0) << kept.err;
    // The sample table comes first in name order.
    EXPECT_TRUE(fs::exists(d / "work" / "0001_echo_20060801_2108_23" / "SRcomb.txt"));
    EXPECT_TRUE(fs::exists(d / "work" / "0002_t01" / "SRcomb.txt"));
    EXPECT_TRUE(fs::exists(d / "work" / "0003_t02" / "SRcomb.txt"));
}

namespace {

/// "2005-12-31T18:00:00Z": a local time less hours, by the C library's calendar.
std::string UtcOf(const SynthEvent& e, int hours) {
    std::tm t{};
    t.tm_year = e.year - 1900;
    t.tm_mon = e.month - 1;
    t.tm_mday = e.day;
    t.tm_hour = e.hour;
    t.tm_min = e.minute;
    t.tm_sec = e.second;
    const std::time_t utc = timegm(&t) - hours * 3600;
    std::tm u{};
    gmtime_r(&utc, &u);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &u);
    return buf;
}

/// Angle between two directions of travel (compass azimuth, dip below the horizontal), deg.
double DirectionErrorDeg(double az1, double dip1, double az2, double dip2) {
    const double r = std::numbers::pi / 180.0;
    auto v = [r](double az, double dip) {
        return std::array<double, 3>{std::cos(dip * r) * std::sin(az * r),
                                     std::cos(dip * r) * std::cos(az * r), -std::sin(dip * r)};
    };
    const auto a = v(az1, dip1), b = v(az2, dip2);
    const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::clamp(c, -1.0, 1.0)) / r;
}

/// The simulated events of a batch, each in a folder of its own with its month's station
/// lists beside the table (names as a user keeps them), and a list file naming the tables
/// in order; broken: the place in the list of a copy of the first event whose echo time
/// cannot be read.
std::vector<SynthEvent> WriteSynthBatch(const fs::path& d, int count, std::uint64_t seed,
                                        int broken) {
    const std::vector<SynthEvent> events = SynthEvents(count, seed, 0.0003);
    std::string list = "# simulated events\r\n";
    for (int k = 0; k < count; ++k) {
        if (k == broken) {
            fs::create_directories(d / "bad");
            const SynthEvent& e = events.front();
            const std::string month = Format("%.4d%.2d", e.year, e.month);
            Write(d / "bad" / ("Source" + month + ".txt"), e.sourcesText);
            Write(d / "bad" / ("Observer" + month + ".txt"), e.observersText);
            // Line 3: the echo time of the first pair.
            std::vector<std::string> lines = Lines(e.tableText);
            lines[2] = "2x.5";
            std::string table;
            for (const std::string& l : lines) table += l + "\r\n";
            Write(d / "bad" / "bad.tbl", table);
            list += "bad/bad.tbl\r\n";
        }
        const SynthEvent& e = events[static_cast<std::size_t>(k)];
        const std::string folder = "ev" + std::to_string(k);
        const std::string month = Format("%.4d%.2d", e.year, e.month);
        fs::create_directories(d / folder);
        Write(d / folder / ("Source" + month + ".txt"), e.sourcesText);
        Write(d / folder / ("observer" + month + ".txt"), e.observersText);
        Write(d / folder / ("echo_" + std::to_string(k) + ".tbl"), e.tableText);
        list += folder + "/echo_" + std::to_string(k) + ".tbl\r\n";
    }
    Write(d / "night.lst", list);
    return events;
}

}  // namespace

// Seeded events of the forward simulator with a broken table among them, fitted by the
// automatic fit: a row per table in the order of the list, the broken one an error row
// naming its line, the exit status 1; the CSV read back gives the simulated mirror point,
// direction and speed within the fit's tolerances and its own spreads, the event time in
// UTC, plain decimals; every JSON line parses and has the keys of fit --json.
TEST(MelvoFitBatch, AutomaticFitRowsRecoverTheSimulatedEvents) {
    const TempDir d;
    const int n = 5, broken = 2;
    const std::vector<SynthEvent> events = WriteSynthBatch(d.path(), n, 17, broken);
    // The search height near the events' 88-102 km: the height prior around it then holds
    // the trails no more than their times do.
    const RunResult r =
        RunMelvoFit({"batch", "--list", "night.lst", "--auto", "--draws", "40", "--height", "95",
                     "--jobs", "3", "--csv", "out.csv", "--jsonl", "out.jsonl"},
                    d.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("bad.tbl"), std::string::npos) << r.err;
    const std::vector<std::string> csv = Lines(ReadText(d / "out.csv"));
    ASSERT_EQ(csv.size(), static_cast<std::size_t>(n + 2)) << ReadText(d / "out.csv");
    const std::vector<std::string> header = CsvFields(csv[0]);
    const std::vector<std::string> numeric = {"lon_deg",
                                              "lat_deg",
                                              "height_km",
                                              "azimuth_deg",
                                              "dip_deg",
                                              "speed_kms",
                                              "lon_sigma_deg",
                                              "lat_sigma_deg",
                                              "height_sigma_km",
                                              "azimuth_sigma_deg",
                                              "dip_sigma_deg",
                                              "speed_sigma_kms",
                                              "chi2",
                                              "zansa",
                                              "ra_h",
                                              "dec_deg",
                                              "radiant_sigma_deg",
                                              "vg_kms",
                                              "vg_sigma_kms"};
    for (const std::string& col : numeric)
        EXPECT_NE(std::find(header.begin(), header.end(), col), header.end()) << col;

    for (int row = 1; row <= n + 1; ++row) {
        std::map<std::string, std::string> f = Row(header, csv[static_cast<std::size_t>(row)]);
        // The events go on after the broken table.
        const int k = row - 1 < broken ? row - 1 : row - 2;
        if (row - 1 == broken) {
            EXPECT_EQ(f["table"], "bad/bad.tbl");
            EXPECT_EQ(f["status"], "error");
            EXPECT_NE(f["message"].find("bad.tbl, line 3"), std::string::npos) << f["message"];
            EXPECT_NE(f["message"].find("not a number"), std::string::npos) << f["message"];
            for (const std::string& col : numeric) EXPECT_EQ(f[col], "") << col;
            continue;
        }
        const SynthEvent& e = events[static_cast<std::size_t>(k)];
        SCOPED_TRACE(f["table"]);
        EXPECT_EQ(f["table"], "ev" + std::to_string(k) + "/echo_" + std::to_string(k) + ".tbl");
        ASSERT_EQ(f["status"], "ok") << f["message"];
        EXPECT_EQ(f["message"], "");
        EXPECT_EQ(f["event_time_utc"], UtcOf(e, 9));
        for (const std::string& col : numeric)
            EXPECT_TRUE(PlainDecimal(f[col])) << col << "=" << f[col];
        auto num = [&f](const char* col) { return std::stod(f[col]); };
        const test::EarthSimData& t = e.truth;
        const double rad = std::numbers::pi / 180.0;
        const double eastKm = (num("lon_deg") - t.lonDeg) * 111.32 * std::cos(t.latDeg * rad);
        const double northKm = (num("lat_deg") - t.latDeg) * 110.95;
        const double upKm = num("height_km") - t.zKm;
        const double trueAzimuth = std::fmod(450.0 - t.phiDeg, 360.0);
        const double dirDeg =
            DirectionErrorDeg(num("azimuth_deg"), num("dip_deg"), trueAzimuth, t.thetaDeg);
        EXPECT_LT(std::hypot(eastKm, northKm, upKm), 3.5);
        EXPECT_LT(dirDeg, 1.5);
        EXPECT_LT(std::fabs(num("speed_kms") / t.velKms - 1.0), 0.03);
        EXPECT_GE(num("azimuth_deg"), 0.0);
        EXPECT_LT(num("azimuth_deg"), 360.0);
        // The truth lies within the fit's own spreads (five sigma and the 1 ms writing).
        EXPECT_LT(std::fabs(northKm), 5 * num("lat_sigma_deg") * 110.95 + 0.5);
        EXPECT_LT(std::fabs(upKm), 5 * num("height_sigma_km") + 0.5);
        EXPECT_LT(std::fabs(num("speed_kms") - t.velKms), 5 * num("speed_sigma_kms") + 0.3);
        EXPECT_GT(num("chi2"), 0.0);
        EXPECT_GT(num("vg_kms"), 0.0);
        EXPECT_GE(num("ra_h"), 0.0);
        EXPECT_LT(num("ra_h"), 24.0);
    }

    const std::vector<std::string> jsonl = Lines(ReadText(d / "out.jsonl"));
    ASSERT_EQ(jsonl.size(), static_cast<std::size_t>(n + 1));
    std::vector<std::string> okKeys;
    for (std::size_t k = 0; k < jsonl.size(); ++k) {
        const nlohmann::json j = nlohmann::json::parse(jsonl[k]);
        std::vector<std::string> keys;
        for (const auto& [key, value] : j.items()) keys.push_back(key);
        if (static_cast<int>(k) == broken) {
            EXPECT_EQ(j["inputs"]["table"], "bad/bad.tbl");
            EXPECT_NE(j["error"].get<std::string>().find("line 3"), std::string::npos);
            EXPECT_TRUE(j["trail"].is_null());
            keys.erase(std::find(keys.begin(), keys.end(), "error"));
        } else {
            EXPECT_FALSE(j.contains("error"));
            EXPECT_TRUE(j["auto_fit"].is_object());
            EXPECT_TRUE(j["trail"]["vel_kms"].is_number());
            if (okKeys.empty()) okKeys = keys;
        }
        EXPECT_EQ(keys, okKeys) << k;
    }
    // One ok row against melvo-fit fit --json for the same table and options.
    const RunResult one = RunMelvoFit(
        {"fit", "ev0/echo_0.tbl", "--json", "--auto", "--draws", "40", "--height", "95",
         "--sources", "ev0/Source" + Format("%.4d%.2d", events[0].year, events[0].month) + ".txt",
         "--observers",
         "ev0/observer" + Format("%.4d%.2d", events[0].year, events[0].month) + ".txt"},
        d.path());
    ASSERT_EQ(one.status, 0) << one.err;
    nlohmann::json fromFit = nlohmann::json::parse(one.out);
    std::vector<std::string> fitKeys;
    for (const auto& [key, value] : fromFit.items()) fitKeys.push_back(key);
    EXPECT_EQ(fitKeys, okKeys);
    EXPECT_EQ(nlohmann::json::parse(jsonl[0])["trail"], fromFit["trail"]);
}

// Ctrl-C while tables are being fitted side by side: the batch ends as interrupted and its
// temporary folder, with every table's work files, is gone.
TEST(MelvoFitBatch, InterruptLeavesNothingInTheTemporaryFolder) {
    const TempDir d;
    MakeEvents(d.path(), 12);
    fs::create_directories(d / "tmp");
    const std::string program = std::string(MELVO_BIN_DIR) + "/melvo-fit";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(d.path().c_str()) != 0) _exit(127);
        setenv("TMPDIR", (d / "tmp").c_str(), 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), "batch", ".", "--jobs", "4", "--scans", "20000",
              "--csv", "out.csv", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Interrupted once the tables' work files are there (a work folder with a folder in it).
    bool working = false;
    for (int k = 0; k < 3000 && !working; ++k) {
        std::error_code ec;
        for (const auto& batch : fs::directory_iterator(d / "tmp", ec))
            for (const auto& table : fs::directory_iterator(batch.path(), ec))
                working = working || fs::exists(table.path() / "SRcomb.txt", ec);
        if (!working) usleep(10000);
    }
    EXPECT_TRUE(working);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    std::string left;
    for (const auto& e : fs::recursive_directory_iterator(d / "tmp"))
        left += e.path().string() + " ";
    EXPECT_EQ(left, "");
    EXPECT_FALSE(fs::exists(d / "out.csv"));
}

// On a terminal standard error shows the tables done of all, the rate and the time left;
// without one it stays empty (RowIsTheFitJsonObjectOfItsTable).
TEST(MelvoFitBatch, ProgressOnATerminal) {
    const TempDir d;
    MakeEvents(d.path(), 3);
    const std::string cmd = "cd " + ShellQuote(d.path().string()) + " && " +
                            ShellQuote(std::string(MELVO_BIN_DIR) + "/melvo-fit") +
                            " batch . --jobs 1 --csv out.csv";
    const std::string run = "script -qec " + ShellQuote(cmd) + " /dev/null > " +
                            ShellQuote((d / "tty.txt").string()) + " 2>&1 < /dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string tty = ReadText(d / "tty.txt");
    // The sample table and t01..t03.
    for (const char* shown : {"batch 1/4", "batch 2/4", "batch 4/4", "tables/s", "left"})
        EXPECT_NE(tty.find(shown), std::string::npos) << shown << " in " << tty;
    EXPECT_EQ(Lines(ReadText(d / "out.csv")).size(), 5u);
}
