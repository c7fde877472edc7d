// Numbers that parse but that no station or echo can have are refused where the user wrote
// them: one line naming the user's file, its line and the value, exit status 1, and never a
// NAN or INF report nor a message about the command's own work file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cli/runfit.h"

using namespace melvo::clitest;

namespace {

void Replace(const fs::path& p, const std::string& from, const std::string& to) {
    std::string t = ReadText(p);
    const auto at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    std::ofstream(p, std::ios::binary) << t;
}

}  // namespace

TEST(MelvoFitImplausibleInput, RefusedNamingTheUsersFileLineAndValue) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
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
        const TempDir d;
        CopySamples(d.path());
        c.spoil(d.path());
        const RunResult r = RunMelvoFit({"fit", "--sources", "source200608.txt", "--observers",
                                         "observer200608.txt", "--auto", table},
                                        d.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const auto& part : c.inMessage)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        for (const char* never : {"SRcomb", "NAN", "INF", "nan", "inf"})
            EXPECT_EQ(r.err.find(never), std::string::npos) << r.err;
    }
}
