// Numbers that parse but that no station or echo can have are refused where the user wrote
// them: one line naming the user's file, its line and the value, exit status 1, and never a
// NAN or INF report nor a message about the command's own work file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

#include "cli/runfit.h"
#include "support/nantext.h"

using namespace melvo::clitest;

namespace {

using melvo::test::HoldsNanOrInf;

// Changes the first occurrence of a text in a file. The assertion catches a sample that no longer
// holds the text, which would otherwise leave the file unspoiled and the case meaningless. It ends
// this helper but not the calling test, which goes on with the failure recorded.
void Replace(const fs::path& p, const std::string& from, const std::string& to) {
    std::string t = ReadText(p);
    const auto at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the new text is on disk
    // before the command starts. Binary mode keeps the line ends as they were read.
    std::ofstream(p, std::ios::binary) << t;
}

}  // namespace

// Each case pairs one edit of the sample files with the pieces of text the error message must
// contain.
TEST(MelvoFitImplausibleInput, RefusedNamingTheUsersFileLineAndValue) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        // Values are written here as the command prints them, not as they are typed into the file:
        // 1e300 comes back as 1e+300.
        std::vector<std::string> inMessage;
    };
    const char* table = "echo_20060801_2108_23.tbl";
    const std::vector<Case> cases = {
        {"observer latitude 1e300",
         [](const fs::path& d) { Replace(d / "observer200608.txt", "35.4437", "1e300"); },
         {"observer200608.txt", "line 3", "latitude 1e+300"}},
        {"observer latitude just beyond the pole",
         [](const fs::path& d) { Replace(d / "observer200608.txt", "35.4437", "90.5"); },
         {"observer200608.txt", "line 3", "latitude 90.5"}},
        {"source longitude 1e10",
         [](const fs::path& d) { Replace(d / "source200608.txt", "140.0990", "1e10"); },
         {"source200608.txt", "line 3", "longitude 1e+10"}},
        {"source longitude west of -180",
         [](const fs::path& d) { Replace(d / "source200608.txt", "136.1800", "-180.5"); },
         {"source200608.txt", "line 2", "longitude -180.5"}},
        {"echo time 1e300",
         [&](const fs::path& d) { Replace(d / table, "23.971", "1e300"); },
         {table, "line 5", "1e+300"}},
        {"echo time -1e300",
         [&](const fs::path& d) { Replace(d / table, "23.971", "-1e300"); },
         {table, "line 5", "-1e+300"}},
        {"echo time at the sort's old placeholder 9.99e99",
         [&](const fs::path& d) { Replace(d / table, "23.844", "9.99e99"); },
         {table, "line 7", "9.99e+99"}},
        {"echo time beyond a day",
         [&](const fs::path& d) { Replace(d / table, "23.844", "86400.5"); },
         {table, "line 7", "86400.5"}},
        {"echo range 1e300",
         [&](const fs::path& d) {
             Replace(d / table, "-900  -900 INPUT END",
                     "-900  -900 INPUT END\nRANGE START\n1 1 FUKUI-TOKYO\n1e300");
         },
         {table, "line 65", "range", "1e+300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one edit from showing up in the next.
        const TempDir d;
        CopySamples(d.path());
        c.spoil(d.path());
        const RunResult r = RunMelvoFit({"fit", "--sources", "source200608.txt", "--observers",
                                         "observer200608.txt", "--auto", table},
                                        d.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Exactly one line end means one complete line of message, with no second complaint
        // following from the first.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const auto& part : c.inMessage)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        // The search is case-sensitive, hence both spellings. It matches inside words too, so a
        // message containing "info" would fail here.
        for (const char* never : {"SRcomb", "NAN", "INF", "nan", "inf"})
            EXPECT_EQ(r.err.find(never), std::string::npos) << r.err;
    }
}

namespace {}  // namespace

// Numbers at the very edges of what the files may hold (stations at the poles and at both
// ends of the longitudes, echo times a day apart, every observer in one place, equal times,
// the largest range) are fitted or refused in one line, and no report, JSON object or
// exported file carries a NAN or INF.
TEST(MelvoFitImplausibleInput, AcceptedExtremesGiveOnlyFiniteNumbers) {
    // Tries the helper itself first: it must recognise both forms of bad number, yet accept the
    // label "V_inf", or the checks below would prove nothing or fail on good output.
    ASSERT_TRUE(HoldsNanOrInf("x = -nan km") && HoldsNanOrInf("INF") &&
                !HoldsNanOrInf("inertial V_inf"));
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    };
    const char* table = "echo_20060801_2108_23.tbl";
    // Rewrites a file line by line. f gets the line's number, counted from 1, and its text, and
    // returns the replacement; a line end is added after each one.
    const auto everyLine = [](const fs::path& p,
                              const std::function<std::string(int, const std::string&)>& f) {
        std::istringstream in(ReadText(p));
        std::string out, line;
        for (int k = 1; std::getline(in, line); ++k) out += f(k, line) + "\n";
        std::ofstream(p, std::ios::binary) << out;
    };
    // Several of these sit just inside the limits of the refusal test: latitude 90 against 90.5,
    // longitude -180 against -180.5, and 86400 seconds against 86400.5.
    const std::vector<Case> cases = {
        {"observer at the north pole",
         [](const fs::path& d) { Replace(d / "observer200608.txt", "35.4437", "90"); }},
        {"observer at the south pole",
         [](const fs::path& d) { Replace(d / "observer200608.txt", "35.4437", "-90"); }},
        {"source counted east to 360",
         [](const fs::path& d) { Replace(d / "source200608.txt", "140.0990", "360"); }},
        {"source at -180",
         [](const fs::path& d) { Replace(d / "source200608.txt", "136.1800", "-180"); }},
        {"echo time a day on", [&](const fs::path& d) { Replace(d / table, "23.971", "86400"); }},
        {"echo time a day back",
         [&](const fs::path& d) { Replace(d / table, "23.971", "-86400"); }},
        {"every observer at the north pole",
         [&](const fs::path& d) {
             everyLine(d / "observer200608.txt", [](int k, const std::string& l) {
                 return k == 1 || l.rfind("0 0", 0) == 0
                            ? l
                            : l.substr(0, l.find(' ')) + " 90 X" + std::to_string(k);
             });
         }},
        {"every echo at one time",
         [&](const fs::path& d) {
             everyLine(d / table, [](int k, const std::string& l) {
                 return k > 1 && k % 2 == 1 && l.find('.') != std::string::npos
                            ? std::string("23.500")
                            : l;
             });
         }},
        {"the largest range",
         [&](const fs::path& d) {
             Replace(d / table, "-900  -900 INPUT END",
                     "-900  -900 INPUT END\nRANGE START\n1 1 FUKUI-TOKYO\n100000");
         }},
    };
    // Each mode needs at least two entries, because the trace prints the first two. A mode that
    // asks for JSON must have "--json" last, since the check of the output looks at the final
    // entry.
    const std::vector<std::vector<std::string>> modes = {
        {"--scans", "3"},
        {"--contour-first", "--scans", "3", "--json"},
        {"--auto", "--draws", "20", "--kml", "t.kml", "--geojson", "t.geojson"},
        {"--auto", "--geometry", "flat", "--draws", "20", "--json"},
    };
    for (const Case& c : cases) {
        // The modes of one case share this folder and its spoiled files, so the edit is made once.
        const TempDir d;
        CopySamples(d.path());
        c.spoil(d.path());
        for (const auto& mode : modes) {
            SCOPED_TRACE(std::string(c.name) + " with " + mode[0] + " " + mode[1]);
            std::vector<std::string> args = {"fit", "--sources", "source200608.txt", "--observers",
                                             "observer200608.txt"};
            args.insert(args.end(), mode.begin(), mode.end());
            args.push_back(table);
            const RunResult r = RunMelvoFit(args, d.path());
            // Both outcomes are allowed because an extreme may be fitted or refused. Any other
            // status, such as one from a crash, ends the test.
            ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << " " << r.err;
            if (r.status == 1) {
                EXPECT_TRUE(r.out.empty()) << r.out;
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            } else {
                // The JSON report is recognised by its quoted "trail" key and the plain report by
                // the words "best trail".
                EXPECT_NE(r.out.find(mode.back() == "--json" ? "\"trail\"" : "best trail"),
                          std::string::npos)
                    << r.out;
            }
            EXPECT_FALSE(HoldsNanOrInf(r.out)) << r.out;
            EXPECT_FALSE(HoldsNanOrInf(r.err)) << r.err;
            for (const char* file : {"t.kml", "t.geojson"}) {
                // Only one of the modes exports files, so for the others there is nothing to read.
                if (!fs::exists(d / file)) continue;
                EXPECT_FALSE(HoldsNanOrInf(ReadText(d / file))) << file;
                // Without this, a file from one mode would still be there for the next and be
                // checked as if that run had written it.
                fs::remove(d / file);
            }
        }
    }
}
