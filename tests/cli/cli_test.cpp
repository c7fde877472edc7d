/*
 * Runs the melvo-fit command in temporary folders the way a user would and checks its exit status,
 * its two output streams and the files it leaves. Most tests copy the sample tables into a
 * TempDir, change or add a file where the case needs it, run the command with that folder as its
 * working folder, and then search the text or JSON report. The larger networks come from a forward
 * simulator instead, whose known trail the fit has to give back. The tests share only the constant
 * sample arguments and a few small helpers, so each can run alone and in any order. The last test
 * calls the radiant functions directly, without the command.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "cli/networkfiles.h"
#include "cli/runfit.h"
#include "search/autofit_events.h"

using namespace melvo::clitest;

namespace {

// The file names are relative, so they resolve only when the command runs in a folder that holds
// the samples. No table is named here: each case adds its own, and the bare list serves as the "no
// table named" case.
const std::vector<std::string> kSampleFit = {"fit", "--sources", "source200608.txt", "--observers",
                                             "observer200608.txt"};

// The first list is taken by value, so the shared constant stays as it is and each call gets a
// list of its own. The extra arguments go after the sample ones in the order given, which matters
// for cases that end in an option lacking its value.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// Binary mode keeps every byte as given, which the line numbers and the deliberately broken bytes
// in the cases rely on. An existing file is replaced whole. A failed write is not reported here
// and would show only in the checks that follow.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string StationLines(int n, double lat0) {
    std::string s = "lon lat name\n";
    for (int k = 0; k < n; ++k)
        s += std::to_string(138.0 + 0.1 * k) + " " + std::to_string(lat0 + 0.05 * k) + " ST" +
             std::to_string(k + 1) + "\n";
    return s;
}

/// Every file below folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Listing(const fs::path& d) {
    // The keys are paths relative to the folder, and folders are listed too, with size 0.
    // Comparing two listings with == thus shows added, removed and resized entries, and by the
    // modification time also a file rewritten with the same length.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> m;
    for (const auto& e : fs::recursive_directory_iterator(d))
        m[fs::relative(e.path(), d).string()] = {e.is_regular_file() ? e.file_size() : 0,
                                                 e.last_write_time()};
    return m;
}

// One row of the table of failing runs. The status tells two kinds apart: 1 when the input files
// or what they hold can't be used, 2 when the command line itself is refused.
struct BadInput {
    const char* name;
    std::vector<std::string> args;
    // Called with the case's folder after the samples are copied there. It must hold something
    // callable, since calling an empty std::function throws; cases with nothing to spoil pass a
    // lambda that does nothing.
    std::function<void(const fs::path&)> prepare;  ///< spoils a sample file, or nothing
    int status;
    std::vector<std::string> inMessage;  ///< parts the one-line message must hold
};

}  // namespace

// Runs every row in a folder of its own and holds all failures to one form: a single short line on
// standard error that starts with the program's name, nothing on standard output, and the status
// of its kind. A new kind of bad input needs only a new row.
TEST(MelvoFitBadInput, EveryKindGivesOneLineNamingFileAndLineAndAStatus) {
    const auto none = [](const fs::path&) {};
    // Many status 2 rows name x.tbl, which no row writes, so the option has to be refused before
    // the table is looked for. Limits are tried just outside the range, as with 0 and 65 threads
    // for 1..64. The row with 1000 scans and 1001 batches keeps each value within its own limit,
    // and only the product, 1001000, passes 1000000.
    const std::vector<BadInput> cases = {
        {"missing table",
         With(kSampleFit, {"nosuch.tbl"}),
         none,
         1,
         {"nosuch.tbl", "no such file"}},
        {"missing observer list",
         {"fit", "--sources", "source200608.txt", "--observers", "gone.txt",
          "echo_20060801_2108_23.tbl"},
         none,
         1,
         {"gone.txt", "no such file"}},
        {"bad number in the source list",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) {
             Write(d / "source200608.txt",
                   "lon lat name\n136.18 35.95 FUKUI\n140.O99 36.083 TSUKUBA\n0 0 STOP\n");
         },
         1,
         {"source200608.txt", "line 3", "140.O99"}},
        {"bad number in the table header",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) {
             std::string t = ReadText(d / "echo_20060801_2108_23.tbl");
             t.replace(0, 4, "2OO6");
             Write(d / "echo_20060801_2108_23.tbl", t);
         },
         1,
         {"echo_20060801_2108_23.tbl", "line 1", "2OO6"}},
        {"bad echo time in the table",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) {
             // Entry (1, 2) is FUKUI-YOKOHAMA; its time is on line 5.
             std::string t = ReadText(d / "echo_20060801_2108_23.tbl");
             // The sample table must hold this exact text: if it didn't, find would give npos and
             // the replace below would throw std::out_of_range. Anyone who changes the sample's
             // times has to change this row as well.
             const auto at = t.find("23.971");
             // A decimal comma in place of the point. A parser that stopped at the comma would
             // read 23 and go on, so this row requires the whole token to be a number.
             t.replace(at, 6, "23,971");
             Write(d / "echo_20060801_2108_23.tbl", t);
         },
         1,
         {"echo_20060801_2108_23.tbl", "line 5", "23,971", "source 1, observer 2"}},
        {"a folder given as the table",
         With(kSampleFit, {"night.tbl"}),
         [](const fs::path& d) { fs::create_directory(d / "night.tbl"); },
         1,
         {"night.tbl", "it is a folder"}},
        {"a FIFO given as the table (never opened, so nothing hangs)",
         With(kSampleFit, {"pipe.tbl"}),
         [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "pipe.tbl").c_str(), 0600), 0); },
         1,
         {"pipe.tbl", "not a regular file"}},
        {"a FIFO given as the observer list",
         {"fit", "--sources", "source200608.txt", "--observers", "obs.fifo",
          "echo_20060801_2108_23.tbl"},
         [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "obs.fifo").c_str(), 0600), 0); },
         1,
         {"obs.fifo", "not a regular file"}},
        {"a huge token in the table is quoted shortened",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) {
             std::string t = ReadText(d / "echo_20060801_2108_23.tbl");
             // 1 << 20 is 1048576 digits, and the x makes 1048577 bytes, the count the message
             // must give. The x also keeps the token from being a number at all, so the row
             // doesn't depend on how an overflowing value is treated.
             t.replace(0, 4, std::string(1 << 20, '2') + "x");
             Write(d / "echo_20060801_2108_23.tbl", t);
         },
         1,
         {"line 1", "'2222222222", "... (1048577 bytes)'"}},
        {"a table that is neither UTF-8 nor Shift-JIS",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) {
             std::string t = ReadText(d / "echo_20060801_2108_23.tbl");
             const auto at = t.find("FUKUI-YOKOHAMA");
             t.replace(at, 5, "FUKU\x80");
             Write(d / "echo_20060801_2108_23.tbl", t);
         },
         1,
         {"echo_20060801_2108_23.tbl", "line 4", "neither UTF-8 nor Shift-JIS"}},
        {"too many observers",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) { Write(d / "observer200608.txt", StationLines(1002, 35.0)); },
         1,
         {"observer200608.txt", "line 1002", "more than 1000 observers"}},
        {"too many sources",
         With(kSampleFit, {"echo_20060801_2108_23.tbl"}),
         [](const fs::path& d) { Write(d / "source200608.txt", StationLines(1001, 36.0)); },
         1,
         {"source200608.txt", "line 1002", "more than 1000 sources"}},
        {"table without echoes",
         With(kSampleFit, {"empty.tbl"}),
         [](const fs::path& d) {
             // A well-formed table with its date line and its end marker but no entry between
             // them, so the refusal is about the missing echoes and not about the layout.
             Write(d / "empty.tbl", "2006 08 01 21 08 23\n-900  -900 INPUT END\n");
         },
         1,
         {"empty.tbl", "no echo times"}},
        {"excluded combination beyond the table",
         With(kSampleFit, {"--exclude", "2,17", "echo_20060801_2108_23.tbl"}),
         none,
         1,
         {"combination 17", "gives 16"}},
        {"every combination excluded",
         With(kSampleFit,
              {"--exclude", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "echo_20060801_2108_23.tbl"}),
         none,
         1,
         {"no combination"}},
        {"unknown option",
         With(kSampleFit, {"--hieght", "90", "echo_20060801_2108_23.tbl"}),
         none,
         2,
         {"unknown option --hieght"}},
        {"unknown command", {"fitt"}, none, 2, {"unknown command fitt"}},
        {"scans not a number",
         With(kSampleFit, {"--scans", "2OO", "echo_20060801_2108_23.tbl"}),
         none,
         2,
         {"--scans", "2OO"}},
        {"height between the chooser's steps",
         With(kSampleFit, {"--height", "82", "echo_20060801_2108_23.tbl"}),
         none,
         2,
         {"--height", "82"}},
        {"start point not a number",
         With(kSampleFit, {"--start", "10", "y", "echo_20060801_2108_23.tbl"}),
         none,
         2,
         {"--start", "'y'"}},
        {"no table named", kSampleFit, none, 2, {"table file"}},
        {"negative draws", With(kSampleFit, {"--draws", "-5", "x.tbl"}), none, 2, {"--draws"}},
        {"draws beyond the limit",
         With(kSampleFit, {"--draws", "10001", "x.tbl"}),
         none,
         2,
         {"--draws", "10000"}},
        {"no threads",
         With(kSampleFit, {"--threads", "0", "x.tbl"}),
         none,
         2,
         {"--threads", "1..64"}},
        {"threads beyond the limit",
         With(kSampleFit, {"--threads", "65", "x.tbl"}),
         none,
         2,
         {"--threads", "1..64"}},
        {"sigma negative", With(kSampleFit, {"--sigma", "-0.01", "x.tbl"}), none, 2, {"--sigma"}},
        {"sigma not a number", With(kSampleFit, {"--sigma", "nan", "x.tbl"}), none, 2, {"--sigma"}},
        {"sigma beyond the limit",
         With(kSampleFit, {"--sigma", "10.5", "x.tbl"}),
         none,
         2,
         {"--sigma"}},
        {"sigma too small to weigh (subnormal)",
         With(kSampleFit, {"--sigma", "1e-320", "x.tbl"}),
         none,
         2,
         {"--sigma", "1e-06..10 s"}},
        {"height sigma too small to weigh",
         With(kSampleFit, {"--height-sigma", "1e-300", "x.tbl"}),
         none,
         2,
         {"--height-sigma", "0.001..100 km"}},
        {"range sigma too small to weigh",
         With(kSampleFit, {"--range-sigma", "4e-320", "x.tbl"}),
         none,
         2,
         {"--range-sigma", "0.001..1000 km"}},
        {"a huge option value is quoted shortened",
         With(kSampleFit, {"--scans", std::string(100000, '9') + "x", "x.tbl"}),
         none,
         2,
         {"--scans", "'9999999999", "... (100001 bytes)'"}},
        {"a value with a line end stays on one line",
         With(kSampleFit, {"--height", "\n0", "x.tbl"}),
         none,
         2,
         {"--height: \\x0a0 is not one of"}},
        {"height far outside the chooser",
         With(kSampleFit, {"--height", "100000", "x.tbl"}),
         none,
         2,
         {"--height", "100000"}},
        {"height below the chooser",
         With(kSampleFit, {"--height", "25", "x.tbl"}),
         none,
         2,
         {"--height", "25"}},
        {"scans beyond the limit",
         With(kSampleFit, {"--scans", "2147483647", "x.tbl"}),
         none,
         2,
         {"--scans", "100000"}},
        {"batches beyond the limit",
         With(kSampleFit, {"--batches", "10001", "x.tbl"}),
         none,
         2,
         {"--batches", "10000"}},
        {"scans times batches beyond the limit",
         With(kSampleFit, {"--scans", "1000", "--batches", "1001", "x.tbl"}),
         none,
         2,
         {"--scans times --batches", "1000000"}},
        {"option without its value",
         With(kSampleFit, {"x.tbl", "--sources"}),
         none,
         2,
         {"--sources needs a value"}},
        {"start point with one number",
         With(kSampleFit, {"x.tbl", "--start", "10"}),
         none,
         2,
         {"--start needs a value"}},
        {"radiant direction with one number",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-02-03T10:00:00", "--direction",
          "1"},
         none,
         2,
         {"--direction needs a value"}},
        {"radiant longitude far outside the Earth's",
         {"radiant", "--lat", "35", "--lon", "1e300", "--time", "2006-08-01T21:08:23", "--radec",
          "1", "2"},
         none,
         2,
         {"--lon", "-180..360"}},
        {"radiant right ascension beyond a day",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-08-01T21:08:23", "--radec",
          "1e300", "2"},
         none,
         2,
         {"--radec", "0..24"}},
        {"radiant azimuth beyond a turn",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-08-01T21:08:23", "--direction",
          "1e300", "2"},
         none,
         2,
         {"--direction", "-360..360"}},
        {"orbit longitude west of -180",
         {"orbit", "--lat", "35", "--lon", "-181", "--height-km", "95", "--time",
          "2006-08-01T21:08:23", "--speed", "60", "--direction", "10", "30"},
         none,
         2,
         {"--lon", "-180..360"}},
        {"orbit azimuth beyond a turn",
         {"orbit", "--lat", "35", "--lon", "139", "--height-km", "95", "--time",
          "2006-08-01T21:08:23", "--speed", "60", "--direction", "-400", "30"},
         none,
         2,
         {"--direction", "-360..360"}},
        {"orbit right ascension negative",
         {"orbit", "--lat", "35", "--lon", "139", "--height-km", "95", "--time",
          "2006-08-01T21:08:23", "--speed", "60", "--radec", "-1", "30"},
         none,
         2,
         {"--radec", "0..24"}},
        {"radiant time with text after it",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-08-01T21:08:23 junk", "--radec",
          "1", "2"},
         none,
         2,
         {"--time", "2006-08-01T21:08:23 junk"}},
        {"radiant time in month 13",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-13-01T21:08:23", "--radec", "1",
          "2"},
         none,
         2,
         {"--time", "2006-13-01T21:08:23"}},
        {"radiant time with short fields and signs",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-+8-1T21:8:23", "--radec", "1",
          "2"},
         none,
         2,
         {"--time", "2006-+8-1T21:8:23"}},
        {"orbit time with a second field",
         {"orbit", "--lat", "35", "--lon", "139", "--height-km", "95", "--time",
          "2006-08-01T21:08:23\t2007", "--speed", "60", "--direction", "10", "30"},
         none,
         2,
         {"--time", "2006-08-01T21:08:23\\x092007"}},
        {"radiant time not a date",
         {"radiant", "--lat", "35", "--lon", "139", "--time", "2006-02-30T10:00:00", "--radec", "1",
          "2"},
         none,
         2,
         {"--time", "2006-02-30T10:00:00"}},
    };
    for (const BadInput& c : cases) {
        // Adds the row's name to every failure below, which is the only way to tell the rows apart
        // since they share the same checks.
        SCOPED_TRACE(c.name);
        // A new folder for each row, because prepare spoils the files in it and a damaged list
        // must not reach the next row. It is removed at the end of the pass.
        const TempDir d;
        CopySamples(d.path());
        // Has to come after the copy, since several rows read a sample and write it back changed.
        // A failed ASSERT inside a prepare lambda leaves only that lambda: the failure is
        // recorded, but the run below still takes place.
        c.prepare(d.path());
        const RunResult r = RunMelvoFit(c.args, d.path());
        EXPECT_EQ(r.status, c.status);
        // Scripts read standard output as the report, so a failed run must not leave a part of one
        // there.
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Exactly one line end, so the message is neither cut off nor spread over lines. The row
        // with a height of "\n0" depends on this: the line end in the value has to be printed as
        // the four characters \x0a.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Far above the length of a normal message and far below the huge tokens of 100001 and
        // 1048577 bytes, so it fails only when such a value is printed in full.
        EXPECT_LT(r.err.size(), 500u) << "a value quoted whole";
        // With a start position of 0, rfind can match only at the very beginning, so this asks
        // whether the text starts with the prefix.
        EXPECT_EQ(r.err.rfind("melvo-fit: ", 0), 0u) << r.err;
        // Each part is looked for by itself, so the rows fix which facts the message gives but not
        // their order or the words between them.
        for (const auto& part : c.inMessage)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    }
}

// The first combination counts like any other: --exclude leaving only the first combination
// is fitted (and flagged: one echo time fixes no trail), a table with a single echo is read with
// its one combination; and a start point may be followed by the table.
TEST(MelvoFitAccepted, TheFirstCombinationAloneIsFitted) {
    // Like BadInput, but without a status or message, as every row here must succeed.
    struct Accepted {
        const char* name;
        std::vector<std::string> args;
        std::function<void(const fs::path&)> prepare;
    };
    const auto none = [](const fs::path&) {};
    // Three scans keep the runs short; the rows check that the input is accepted and a trail
    // reported, not how good the trail is. In the second row --start takes two numbers and must
    // leave the table's name as the table, though a third number could stand in that place.
    const std::vector<Accepted> cases = {
        {"every combination but the first excluded",
         With(kSampleFit, {"--scans", "3", "--exclude", "2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
                           "echo_20060801_2108_23.tbl"}),
         none},
        {"start point without PHI, then the table",
         With(kSampleFit, {"--scans", "3", "--start", "20", "-20", "echo_20060801_2108_23.tbl"}),
         none},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir d;
        CopySamples(d.path());
        c.prepare(d.path());
        const RunResult r = RunMelvoFit(c.args, d.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("best trail:"), std::string::npos) << r.out;
    }
    // Without a second echo "calculate" seeds no azimuth, so no scan runs: nothing is fitted,
    // which is an error, and the message is not that the table holds no echo.
    const TempDir d;
    CopySamples(d.path());
    // One entry for source 1 and observer 5 with its time, between the date line and the end
    // marker. The table itself is valid, so the failure must come from the fitting step and carry
    // its own message.
    Write(d / "one.tbl",
          "2006 08 01 21 08 23\n1 5 FUKUI-UTSUNOMIYA\n23.400\n-900  -900 INPUT END\n");
    const RunResult one = RunMelvoFit(With(kSampleFit, {"--scans", "3", "one.tbl"}), d.path());
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("one.tbl: nothing fitted"), std::string::npos) << one.err;
}

// Compares the help text with a hand-kept list of options in both directions, so an option added
// to the command but not to the help or the list, or the reverse, shows up here.
TEST(MelvoFitHelp, DocumentsEveryOptionTheCommandAccepts) {
    const TempDir d;
    const RunResult r = RunMelvoFit({"--help"}, d.path());
    // An ASSERT, because everything below searches this text and would only repeat the same
    // failure.
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    // Each option is in the help, and the parser knows it (a known option never reads as
    // "unknown option", whatever else is wrong with the line).
    const std::vector<std::pair<std::string, std::string>> options = {
        {"fit", "--sources"},       {"fit", "--observers"},
        {"fit", "--height"},        {"fit", "--scans"},
        {"fit", "--batches"},       {"fit", "--exclude"},
        {"fit", "--start"},         {"fit", "--contour-first"},
        {"fit", "--workdir"},       {"fit", "--auto"},
        {"fit", "--sigma"},         {"fit", "--draws"},
        {"fit", "--free-height"},   {"fit", "--json"},
        {"fit", "--geometry"},      {"fit", "--fixed-height"},
        {"fit", "--height-sigma"},  {"fit", "--range-sigma"},
        {"fit", "--kml"},           {"fit", "--geojson"},
        {"fit", "--map-png"},       {"radiant", "--lat"},
        {"radiant", "--lon"},       {"radiant", "--time"},
        {"radiant", "--radec"},     {"radiant", "--direction"},
        {"radiant", "--json"},      {"fit", "--tz"},
        {"fit", "--showers"},       {"fit", "--sol-window"},
        {"fit", "--dispersion"},    {"orbit", "--lat"},
        {"orbit", "--lon"},         {"orbit", "--height-km"},
        {"orbit", "--time"},        {"orbit", "--dut1"},
        {"orbit", "--speed"},       {"orbit", "--direction"},
        {"orbit", "--radec"},       {"orbit", "--json"},
        {"batch", "--csv"},         {"batch", "--jsonl"},
        {"batch", "--jobs"},        {"batch", "--list"},
        {"fit", "--threads"},       {"orbit", "--radiant-sigma"},
        {"orbit", "--speed-sigma"}, {"orbit", "--position-sigma"},
        {"orbit", "--time-sigma"},  {"orbit", "--draws"},
        {"batch", "--shard"},       {"fit", "--kmz"},
        {"merge", "--csv"},         {"merge", "--jsonl"},
        {"fit", "--keep-outliers"},
    };
    for (const auto& [command, option] : options) {
        SCOPED_TRACE(option);
        EXPECT_NE(r.out.find("  " + option), std::string::npos);
        // The option is given alone, without its value or the other arguments the command needs,
        // so the run may well fail. Only the reason counts, which is why the status isn't checked.
        const RunResult use = RunMelvoFit({command, option}, d.path());
        EXPECT_EQ(use.err.find("unknown option"), std::string::npos) << use.err;
    }
    // And the other way round: every option the help names is accepted.
    for (std::size_t p = r.out.find("\n  --"); p != std::string::npos;
         p = r.out.find("\n  --", p + 1)) {
        // p is at the line end before the option, so p + 3 skips it and the two spaces and lands
        // on the first dash. The name runs to the next space, which is why "--help," keeps its
        // comma in the exception below.
        const std::string option = r.out.substr(p + 3, r.out.find(' ', p + 3) - p - 3);
        // Only the option's name is compared, not its command, because the help line gives no
        // command at this point.
        const bool known = std::any_of(options.begin(), options.end(),
                                       [&](const auto& o) { return o.second == option; });
        EXPECT_TRUE(known || option == "--help," || option == "--version") << option;
    }
}

TEST(MelvoFitFiles, NothingIsWrittenBesideTheUsersFilesAndTheWorkFolderGoes) {
    // One folder holds the user's files and is the working folder; the other is handed to the
    // command as TMPDIR. Keeping them apart shows which of the two a stray file was left in.
    const TempDir data, tmp;
    CopySamples(data.path());
    // Must be taken after the samples are copied and before the run, as it is the state both later
    // listings are compared with.
    const auto before = Listing(data.path());
    // --contour-first makes the run write all three work files.
    const RunResult r = RunMelvoFit(
        With(kSampleFit, {"--contour-first", "--scans", "5", "echo_20060801_2108_23.tbl"}),
        data.path(), "TMPDIR=" + ShellQuote(tmp.path().string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << "no progress when standard error is not a terminal: " << r.err;
    EXPECT_EQ(Listing(data.path()), before);
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "the work folder is removed";

    // Asked to keep them, the command writes them where it is told.
    const fs::path keep = tmp / "keep";
    // This time the work folder is named and lies outside the data folder, so the data listing
    // must still be unchanged. The test doesn't create it, so the command has to.
    const RunResult k =
        RunMelvoFit(With(kSampleFit, {"--contour-first", "--scans", "5", "--workdir", keep.string(),
                                      "echo_20060801_2108_23.tbl"}),
                    data.path());
    ASSERT_EQ(k.status, 0) << k.err;
    EXPECT_EQ(Listing(data.path()), before);
    for (const char* name : {"SRcomb.txt", "ZZ_xyMap.tbl", "ZZ_ZansMap.tbl"})
        EXPECT_TRUE(fs::exists(keep / name)) << name;
    // The combination file holds one line per echo of the table after its header.
    const std::string srcomb = ReadText(keep / "SRcomb.txt");
    // 16 echoes in the sample table and the header give 17 line ends, which also means that the
    // last line is ended.
    EXPECT_EQ(std::count(srcomb.begin(), srcomb.end(), '\n'), 17);
}

// Feeds a table of the largest size through the command and checks the shape of the JSON report:
// which keys it has and how many batches it lists. The fitted values are not compared with the
// simulated trail here.
TEST(MelvoFitReport, JsonCarriesTheBatchesAndAFullTableOfPairsIsAccepted) {
    // Ten sources and ten observers fill the combination table exactly (100 pairs), with the
    // echoes of a simulated meteor so that the scans have a trail to find.
    using namespace melvo::test;
    const SimEvent ev{
        "full_table",
        {kFukui, kTokyo, kKanazawa, kToyama, kGifu, kMatsumoto, kMaebashi, kUtsunomiya, kMito,
         kChiba},
        {kYokohama, kShizuoka, kHamamatsu, kNagano, kKofu, kTsu, kNagoya, kNiigata, kNumazu, kOtsu},
        160,
        -20,
        95,
        110,
        40,
        45};
    const SimData sim = Simulate(ev);
    // The test is about a full table, so it stops if the simulator gives fewer echoes than the ten
    // by ten pairs.
    ASSERT_EQ(sim.combs.nSRcomb, 100);
    const TempDir d;
    Write(d / "s.txt", StationListText(ev.sources));
    Write(d / "o.txt", StationListText(ev.observers));
    Write(d / "full.tbl", EchoTableText(sim, "2006 08 01 21 08 23"));
    const RunResult r = RunMelvoFit({"fit", "--sources", "s.txt", "--observers", "o.txt", "--scans",
                                     "2", "--batches", "3", "--json", "full.tbl"},
                                    d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --auto the memo holds one line for each batch, so three batches give three entries.
    EXPECT_EQ(JsonStringArray(r.out, "memo9").size(), 3u);
    for (const char* key : {"\"inputs\"", "\"trail\"", "\"radiant\"", "\"x_km\"", "\"lon_deg\"",
                            "\"inv_blsq_kms\"", "\"ra_h\"", "\"dec_deg\""})
        EXPECT_NE(r.out.find(key), std::string::npos) << key;
    EXPECT_EQ(JsonNumber(r.out, "batches"), 3.0);
}

// Every number of the JSON report is the shortest text that reads back as the same double, as
// std::to_chars writes it (integral values without ".0"), so scripts see the same digits as
// before the report was written with nlohmann-json.
TEST(MelvoFitReport, JsonNumbersAreTheShortestRoundTripTexts) {
    const TempDir d;
    CopySamples(d.path());
    const RunResult r =
        RunMelvoFit(With(kSampleFit, {"--auto", "--draws", "20", "--start", "20", "-20.5", "--json",
                                      "echo_20060801_2108_23.tbl"}),
                    d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    int numbers = 0;
    // Walks over every ": " in the report, that is, the values that follow a key. Numbers inside
    // arrays are not reached this way.
    for (std::size_t p = r.out.find(": "); p != std::string::npos; p = r.out.find(": ", p + 1)) {
        const char c = r.out[p + 2];
        // Strings, arrays, objects, null and the truth values start with another character and are
        // passed over.
        if (!(c == '-' || (c >= '0' && c <= '9'))) continue;
        // The report puts each member on its own line, so a number ends at the comma after it or,
        // for the last member of an object, at the line end.
        const std::size_t end = r.out.find_first_of(",\n", p + 2);
        const std::string text = r.out.substr(p + 2, end - p - 2);
        const double v = std::strtod(text.c_str(), nullptr);
        char buf[40];
        // Reads the text as a double and writes it again: "40.0" would come back as "40" and fail,
        // and so would a text with more digits than needed. The shortest form of a double takes at
        // most 24 characters, so the buffer is large enough and the result's error code needs no
        // check.
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        EXPECT_EQ(text, std::string(buf, res.ptr)) << text;
        ++numbers;
    }
    // Keeps the test from passing on an empty or reshaped report in which the loop finds no number
    // to check.
    EXPECT_GE(numbers, 25) << r.out;
}

// Fits the sample table with no start point in three ways (the default Earth geometry, the flat
// frame, and a fixed height) and compares each with the trail the table was made from. The
// tolerances follow the geometry: they are wide for the Earth fit, since the echoes were made in
// the flat frame, and tight for the flat one.
TEST(MelvoFitAuto, ColdStartRecoversTheSampleTrailWithItsSpreads) {
    // The sample table's trail: M (31.518, -32.289, 94.605) km, phi 240, theta 35, V 40 km/s,
    // made in the flat km frame.
    const TempDir d;
    CopySamples(d.path());
    const RunResult r = RunMelvoFit(
        With(kSampleFit, {"--auto", "--draws", "40", "--json", "echo_20060801_2108_23.tbl"}),
        d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> memo9 = JsonStringArray(r.out, "memo9");
    ASSERT_FALSE(memo9.empty());
    EXPECT_EQ(memo9[0].rfind("auto fit: ", 0), 0u) << memo9[0];
    EXPECT_NEAR(JsonNumber(r.out, "x_km", "trail"), 31.518, 3.0);
    EXPECT_NEAR(JsonNumber(r.out, "y_km", "trail"), -32.289, 3.0);
    EXPECT_NEAR(JsonNumber(r.out, "z_km", "trail"), 94.605, 3.0);
    // The trail's phi of 240 is reported folded into the half turn on either side of zero: 240 -
    // 360 = -120.
    EXPECT_NEAR(JsonNumber(r.out, "phi_deg", "trail"), -120.0, 1.0);
    EXPECT_NEAR(JsonNumber(r.out, "vel_kms", "auto_fit"), 40.0, 0.8);
    // The Earth fit's own trail: the mirror point's longitude and latitude first, the km
    // frame's x and y beside them.
    EXPECT_NE(r.out.find("\"geometry\": \"earth\""), std::string::npos) << r.out;
    EXPECT_NEAR(JsonNumber(r.out, "theta_deg", "auto_fit"), 35.0, 1.0);
    // The two sections describe the same trail, so this small tolerance catches a report that
    // mixes the results of two fits.
    EXPECT_NEAR(JsonNumber(r.out, "x_km", "auto_fit"), JsonNumber(r.out, "x_km", "trail"), 1e-3);
    EXPECT_GT(JsonNumber(r.out, "lon_deg", "auto_fit"), 136.0);
    EXPECT_EQ(JsonNumber(r.out, "n_echoes", "auto_fit"), 16.0);
    // The spreads are there, with their covariance and names. No --sigma: the timing error
    // is estimated from the residuals, at least the 1 ms writing's 0.29 ms.
    EXPECT_NE(r.out.find("\"uncertainty\": {"), std::string::npos) << r.out;
    EXPECT_GT(JsonNumber(r.out, "radiant_deg", "uncertainty"), 0.0);
    EXPECT_NE(r.out.find("\"sigma_source\": \"estimated\""), std::string::npos) << r.out;
    // Times written to 1 ms carry a rounding error spread evenly over that step, whose standard
    // deviation is the step divided by the square root of 12: 0.001 / 3.464 = 0.00029 s. The
    // estimate must not fall below it, however well the trail fits.
    EXPECT_GE(JsonNumber(r.out, "sigma_s", "auto_fit"), 0.001 / std::sqrt(12.0));
    EXPECT_LT(JsonNumber(r.out, "sigma_s", "auto_fit"), 0.005);
    EXPECT_GT(JsonNumber(r.out, "sigma_sigma_s", "auto_fit"), 0.0);
    EXPECT_NEAR(JsonNumber(r.out, "v_mirror_kms", "kinematics"),
                JsonNumber(r.out, "vel_kms", "auto_fit"), 1e-9);
    // The names label the covariance's rows in order, so longitude must come first for a script to
    // read the right entry. The match includes the line end and the indentation, and changes with
    // the report's layout.
    EXPECT_NE(r.out.find("\"names\": [\n      \"lon_deg\""), std::string::npos) << r.out;

    // Without --batches no scan batch follows: the summary line and its indented block.
    for (std::size_t i = 1; i < memo9.size(); ++i) EXPECT_EQ(memo9[i].rfind("  ", 0), 0u);

    // In the frame the sample was made in, the times fit to their written resolution.
    const RunResult flat =
        RunMelvoFit(With(kSampleFit, {"--auto", "--geometry", "flat", "--draws", "20", "--json",
                                      "echo_20060801_2108_23.tbl"}),
                    d.path());
    ASSERT_EQ(flat.status, 0) << flat.err;
    EXPECT_NE(flat.out.find("\"flags\": []"), std::string::npos) << flat.out;
    // Tighter than the 1 degree allowed above, because here the fit and the sample share one frame
    // and no difference of geometry is left.
    EXPECT_NEAR(JsonNumber(flat.out, "theta_deg", "auto_fit"), 35.0, 0.3);
    EXPECT_LT(JsonNumber(flat.out, "sigma_posterior_s", "auto_fit"), 0.0005);

    // With the height held at the chooser's, z has no spread: null, and "z fixed" in Memo9.
    const RunResult fixedZ =
        RunMelvoFit(With(kSampleFit, {"--auto", "--fixed-height", "--height", "95", "--draws", "20",
                                      "--json", "echo_20060801_2108_23.tbl"}),
                    d.path());
    ASSERT_EQ(fixedZ.status, 0) << fixedZ.err;
    EXPECT_TRUE(std::isnan(JsonNumber(fixedZ.out, "z_km", "uncertainty")));
    EXPECT_GT(JsonNumber(fixedZ.out, "x_km", "uncertainty"), 0.0);
    // Compared exactly: a height that is held is passed through and not fitted, so even a tiny
    // change would mean that it had been left free.
    EXPECT_EQ(JsonNumber(fixedZ.out, "z_km", "auto_fit"), 95.0);
    bool zFixed = false;
    // The note may stand on any line of the memo, so all are searched and one match is enough.
    for (const std::string& l : JsonStringArray(fixedZ.out, "memo9"))
        zFixed = zFixed || l.find("km, z fixed") != std::string::npos;
    EXPECT_TRUE(zFixed);
}

// A network of today's size through the whole command: two sources and thirty observers
// (sixty echoes from the independent forward simulator). The fitted trail's specular
// geometry is checked with the simulator's own numerical specular points: the mirror point
// is the reference pair's, and every pair's echo time follows along the trail at the speed.
TEST(MelvoFitNetwork, ThirtyObserversAndTwoSourcesGiveTheSimulatedTrail) {
    const melvo::test::SimEvent ev = melvo::test::LargeNetworkEvent();
    const melvo::test::SimData sim = melvo::test::Simulate(ev);
    const TempDir d;
    Write(d / "src.txt", StationListText(ev.sources));
    Write(d / "obs.txt", StationListText(ev.observers));
    Write(d / "net.tbl", EchoTableText(sim, "2026 08 12 23 01 02"));
    const RunResult r = RunMelvoFit({"fit", "--sources", "src.txt", "--observers", "obs.txt",
                                     "--height", "95", "--batches", "3", "--json", "net.tbl"},
                                    d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const double x = JsonNumber(r.out, "x_km", "trail"), y = JsonNumber(r.out, "y_km", "trail"),
                 z = JsonNumber(r.out, "z_km", "trail");
    const double phi = JsonNumber(r.out, "phi_deg", "trail");
    const double theta = JsonNumber(r.out, "theta_deg", "trail");
    const double vel = JsonNumber(r.out, "vel_kms", "trail");
    EXPECT_NEAR(x, sim.x, 0.05);
    EXPECT_NEAR(y, sim.y, 0.05);
    // No tolerance beyond rounding, since the scans keep the height at the value given with
    // --height.
    EXPECT_DOUBLE_EQ(z, 95.0);
    // The fit and the simulator may give the same direction a full turn apart. The remainder folds
    // the difference into -180..180, so -120 against 240 gives -360 and then 0.
    EXPECT_NEAR(std::remainder(phi - sim.phi, 360.0), 0.0, 0.01);
    EXPECT_NEAR(theta, sim.theta, 0.01);
    EXPECT_NEAR(vel, sim.vel, 0.01);

    const double rad = std::acos(-1.0) / 180.0;
    // The unit vector of the meteor's motion from the fitted angles: phi turns from the x axis
    // towards y, and theta is the slope below the horizontal, hence the minus on z. Its length is
    // 1, so positions along it are in km and can be divided by the speed.
    const double e[3] = {std::cos(theta * rad) * std::cos(phi * rad),
                         std::cos(theta * rad) * std::sin(phi * rad), -std::sin(theta * rad)};
    const double M[3] = {x, y, z};
    // Stations are put at height 0, on the ground plane of the km frame, and the trail is the
    // fitted one from the lines above, so the result is where this pair's specular point falls
    // along that trail.
    const auto specular = [&](const UryuseiNew::TSRcomb& c) {
        const double S[3] = {c.srcX, c.srcY, 0.0}, R[3] = {c.obsX, c.obsY, 0.0};
        return melvo::test::SpecularAlongTrail(S, R, M, e);
    };
    ASSERT_EQ(sim.combs.nSRcomb, 60);
    // The combinations count from 1, and the first is the reference pair whose specular point is
    // the mirror point M. Its position along the trail is therefore about 0, as the next line
    // checks.
    const double s1 = specular(sim.combs.srComb[1]);
    EXPECT_NEAR(s1, 0.0, 0.05);
    for (int k = 1; k <= sim.combs.nSRcomb; ++k) {
        const UryuseiNew::TSRcomb& c = sim.combs.srComb[k];
        // The distance from the reference point divided by the speed is the delay of the echo: at
        // 40 km/s a point 4 km further on echoes 0.1 s later. Subtracting s1 takes out the small
        // offset left in the reference, and the pair's name in the message tells which one is off.
        EXPECT_NEAR((specular(c) - s1) / vel, c.techo, 0.002) << c.ID;
    }
}

// The command's report and every work file it leaves are the same, byte for byte, on one
// thread (the scans in turn), two and eight: for the sample table and for a network of two
// sources and thirty observers, each with the contour scan and two batches.
TEST(MelvoFitThreads, OneTwoAndEightThreadsWriteTheSameReportAndWorkFiles) {
    const TempDir d;
    CopySamples(d.path());
    const melvo::test::SimEvent ev = melvo::test::LargeNetworkEvent();
    const melvo::test::SimData sim = melvo::test::Simulate(ev);
    Write(d / "src.txt", StationListText(ev.sources));
    Write(d / "obs.txt", StationListText(ev.observers));
    Write(d / "net.tbl", EchoTableText(sim, "2026 08 12 23 01 02"));
    // Both runs ask for the contour scan, because without it the map files compared below would
    // not all be written.
    const std::vector<std::vector<std::string>> runs = {
        With(kSampleFit, {"--contour-first", "--batches", "2", "echo_20060801_2108_23.tbl"}),
        {"fit", "--sources", "src.txt", "--observers", "obs.txt", "--height", "95",
         "--contour-first", "--batches", "2", "net.tbl"}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args.back());
        std::string firstOut;
        std::vector<std::string> firstFiles;
        for (const char* threads : {"1", "2", "8"}) {
            SCOPED_TRACE(threads);
            // A folder for each table and thread count, such as net.tbl_work2, so a file left by
            // an earlier run can't pass for one this run failed to write.
            const fs::path work = d / (args.back() + "_work" + threads);
            const RunResult r = RunMelvoFit(
                With(args, {"--threads", threads, "--workdir", work.string()}), d.path());
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> files;
            for (const char* name : {"SRcomb.txt", "ZZ_xyMap.tbl", "ZZ_ZansMap.tbl"})
                files.push_back(ReadText(work / name));
            // files[1] is ZZ_xyMap.tbl. The size shows that it holds a real map, since empty files
            // would also be equal to each other.
            EXPECT_GT(files[1].size(), 1000u);
            // An empty firstOut marks the first pass, the run on one thread, which is kept as the
            // reference; the later passes skip this block and are compared with it.
            if (firstOut.empty()) {
                firstOut = r.out;
                firstFiles = files;
                EXPECT_NE(firstOut.find("best trail:"), std::string::npos);
                continue;
            }
            // The runs differ in --threads and --workdir, so equal output also means that the
            // report mentions neither the thread count nor the work folder.
            EXPECT_EQ(r.out, firstOut);
            // Compared as a truth value, so a difference prints one short line and not the whole
            // map files.
            EXPECT_TRUE(files == firstFiles) << "the work files differ";
        }
    }
}

// Converts a radiant to a direction in the sky and feeds that back through the command for the
// same place and time, which must give the radiant again. This checks that the two conversions
// agree with each other, not that either is right on its own.
TEST(MelvoFitRadiant, DirectionAndRadiantConvertBackAndForth) {
    const TempDir d;
    const std::vector<std::string> place = {
        "radiant", "--lat", "35.7121", "--lon", "139.7687", "--time", "2006-08-12T02:30:00",
        "--json"};
    // Perseids-like radiant, and one near RA 0/24 h.
    for (const auto& [ra, dec] :
         std::vector<std::pair<double, double>>{{3.1, 58.0}, {23.95, 10.0}}) {
        SCOPED_TRACE(ra);
        const RunResult to = RunMelvoFit(
            With(place, {"--radec", std::to_string(ra), std::to_string(dec)}), d.path());
        ASSERT_EQ(to.status, 0) << to.err;
        const double h = JsonNumber(to.out, "hoikaku_deg"), f = JsonNumber(to.out, "fukkaku_deg");
        // The NaN check stops the test here, before a missing value would be formatted and passed
        // to the second run as an argument.
        ASSERT_FALSE(std::isnan(h));
        char hText[40], fText[40];
        // 17 significant digits bring a double back unchanged, so the 1e-9 below measures the
        // conversions and not the rounding of the text between the two runs.
        std::snprintf(hText, sizeof hText, "%.17g", h);
        std::snprintf(fText, sizeof fText, "%.17g", f);
        const RunResult back = RunMelvoFit(With(place, {"--direction", hText, fText}), d.path());
        ASSERT_EQ(back.status, 0) << back.err;
        // Compared without folding, so for 23.95 h the command must come back in the range 0..24:
        // an answer of -0.05 h would fail though it is the same direction.
        EXPECT_NEAR(JsonNumber(back.out, "ra_h"), ra, 1e-9);
        EXPECT_NEAR(JsonNumber(back.out, "dec_deg"), dec, 1e-9);
    }
    // The text report gives both with four decimals.
    const RunResult text = RunMelvoFit({"radiant", "--lat", "35.7121", "--lon", "139.7687",
                                        "--time", "2006-08-12T02:30:00", "--radec", "3.1", "58"},
                                       d.path());
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("RA =    3.1000 h"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("hoikaku="), std::string::npos) << text.out;
}

#include "sky/trailradiant.h"
#include "sky/ucelestialnew.h"

// Takes the radiant computed from a trail, converts it back to azimuth and height with the
// separate celestial routine, and expects the trail's own angles again. The way back uses the
// place the first step reports, so it also checks that place and radiant belong together.
TEST(TrailRadiant, RadiantSeenUnderTheMirrorPointGivesTheTrailDirectionBack) {
    Ulonlat::Tgeopos fukui;
    fukui.lon = 136.18;
    fukui.lat = 35.95;
    // phi 240 is folded to -120 first; the place is the one under M, not the origin.
    const melvo::TrailRadiant r =
        melvo::RadiantOfTrail(31.518, -32.289, 240.0, 35.0, fukui, 2006, 8, 1, 21, 8, 23.0);
    // The mirror point lies 32.289 km south of the origin. Divided by the km in a degree of
    // latitude that is about 0.290 degrees, so the latitude is near 35.660.
    EXPECT_NEAR(r.latDeg, 35.95 - 32.289 / 111.317099692198340416, 1e-9);
    // x is positive towards the east, so the place must lie east of the origin; the amount is left
    // open.
    EXPECT_GT(r.lonDeg, 136.18);
    // The same instant as in the call above, with the time zone set to Japan's since the hour is
    // local time. Place, time and radiant must all be set before the conversion, which reads them
    // from this one structure.
    UcelestialNew::TCelestial cel;
    cel.latitude = r.latDeg;
    cel.longitude = r.lonDeg;
    cel.timeZone = UcelestialNew::jstHours;
    cel.year = 2006;
    cel.month = 8;
    cel.day = 1;
    cel.hour = 21;
    cel.minute = 8;
    cel.second = 23.0;
    cel.RA = r.raHours;
    cel.Dec = r.decDeg;
    double hoikaku = 0, fukkaku = 0;
    UcelestialNew::RADEC2HoiFukkaku(cel, hoikaku, fukkaku);
    // The azimuth equals phi after folding, 240 - 360 = -120, and the height equals theta: the
    // radiant is the point of the sky the meteor comes from, as high above the horizon as the
    // trail is steep.
    EXPECT_NEAR(hoikaku, -120.0, 1e-9);
    EXPECT_NEAR(fukkaku, 35.0, 1e-9);
}
