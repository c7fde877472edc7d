#include "data/stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"

using Ulonlat::StationTable;

namespace {

std::vector<std::string> Names(const StationTable& t, int n) {
    std::vector<std::string> out;
    for (int k = 1; k <= n; ++k) out.push_back(t[k].name);
    return out;
}

std::string StationsText(int n) {
    std::string s = "lon lat name\n";
    for (int k = 1; k <= n; ++k)
        s += "139." + std::to_string(k) + " 35 S" + std::to_string(k) + "\n";
    return s;
}

std::vector<std::string> StationNamesUpTo(int n) {
    std::vector<std::string> names;
    for (int k = 1; k <= n; ++k) names.push_back("S" + std::to_string(k));
    return names;
}

// A temporary folder with files written byte for byte.
struct Folder {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("melvo_stations_" + std::to_string(std::random_device{}()));
    Folder() { std::filesystem::create_directories(root); }
    ~Folder() { std::filesystem::remove_all(root); }
    std::string Write(const std::string& name, const std::string& text) const {
        const auto p = root / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
};

}  // namespace

TEST(StationFile, ListEndsAtStopOrEndOfFile) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> stations;
        int dropped;
    };
    const Case cases[] = {
        {"STOP line is not a station", "h\n139 35 A\n140 36 B\n0 0 STOP\n9 9 C\n", {"A", "B"}, 0},
        {"plain end of file", "h\n139 35 A\n140 36 B", {"A", "B"}, 0},
        {"name containing STOP ends and counts",
         "h\n139 35 A\n140 36 B\n1 2 stopover\n3 4 D\n",
         {"A", "B", "STOPOVER"},
         0},
        {"lower case, blanks around",
         "lon lat name\r\n139 35   sta a  \r\n0 0 stop\r\n",
         {"STA A"},
         0},
        {"numbers across tabs and line ends", "h\n139\n\t35\t x y\n0 0 STOP\n", {"X Y"}, 0},
        {"trailing blank lines give no station", "h\n139 35 A\n\n  \r\n\n", {"A"}, 0},
        {"header only", "lon lat name\n", {}, 0},
        {"empty file", "", {}, 0},
        {"STOP right after the header", "h\n0 0 STOP\n", {}, 0},
        {"ten and STOP fit",
         [] {
             std::string s = "h\n";
             for (int k = 1; k <= 10; ++k) s += "139 35 S" + std::to_string(k) + "\n";
             return s + "0 0 STOP\n";
         }(),
         {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"},
         0},
        {"twelve: the table grows", StationsText(12), StationNamesUpTo(12), 0},
        {"a network of 64", StationsText(64), StationNamesUpTo(64), 0},
        {"beyond the largest list the rest are cut", StationsText(Ulonlat::kMaxStationsPerKind + 2),
         StationNamesUpTo(Ulonlat::kMaxStationsPerKind), 2},
    };
    for (const auto& c : cases) {
        StationTable t;
        const auto r = Ulonlat::ReadStationList(c.text, "f", t);
        EXPECT_EQ(r.count, static_cast<int>(c.stations.size())) << c.name;
        EXPECT_EQ(r.dropped, c.dropped) << c.name;
        EXPECT_EQ(Names(t, r.count), c.stations) << c.name;
        // The table never holds less than its first ten, used or not.
        ASSERT_EQ(t.high(), std::max(r.count, Ulonlat::kStationRoom)) << c.name;
        for (int k = 1; k <= t.high(); ++k)
            EXPECT_EQ(t[k].inUse, k <= r.count) << c.name << " " << k;
    }

    StationTable t;
    Ulonlat::ReadStationList(
        "lon lat name\n139.538444 35.673222 sta a\n139.7687 35.7121   Rx2\n0 0 stop\n", "f", t);
    EXPECT_DOUBLE_EQ(t[1].lon, 139.538444);
    EXPECT_DOUBLE_EQ(t[1].lat, 35.673222);
    EXPECT_EQ(t[2].name, "RX2");
    EXPECT_DOUBLE_EQ(t[2].lat, 35.7121);
}

TEST(StationFile, BadNumberRaisesAndLeavesTheTable) {
    StationTable t;
    Ulonlat::ReadStationList("h\n1 2 OLD\n", "f", t);
    EXPECT_THROW(Ulonlat::ReadStationList("h\n139 35 A\n140 x B\n", "f", t), melvo::EInOutError);
    EXPECT_EQ(t[1].name, "OLD");
    EXPECT_EQ(t[2].name, "");
    EXPECT_FALSE(t[2].inUse);
}

TEST(StationFiles, ReadBothIntoTheKmFrame) {
    Folder f;
    const std::string src = f.Write("s.txt", "lon lat name\n139 35 SRC\n140 35 SRC2\n0 0 STOP\n");
    const std::string obs =
        f.Write("o.txt", "lon lat name\r\n139 36  north one \r\n139.7687 35.7121 east\r\n");
    Ulonlat::Stations st;
    st.observerList[5].name = "STALE";
    st.observerList[5].inUse = true;
    const auto r = Ulonlat::ReadStationFiles(st, src, obs);
    EXPECT_TRUE(r.sources.found);
    ASSERT_EQ(st.nSource, 2);
    ASSERT_EQ(st.nObserver, 2);
    EXPECT_EQ(st.observerList[5].name, "STALE");
    EXPECT_FALSE(st.observerList[5].inUse);

    const std::vector<std::string> expected = {
        "source",
        "# chimei    longitude     latitude  x(E) km  y(N) km  z(H) km",
        "1    SRC  139.0000000   35.0000000      0.0      0.0      0.0",
        "2   SRC2  140.0000000   35.0000000     91.2      0.0      0.0",
        "",
        "observer",
        "# chimei    longitude     latitude  x(E) km  y(N) km  z(H) km",
        "1 NORTH ONE  139.0000000   36.0000000      0.0    111.3      0.0",
        "2   EAST  139.7687000   35.7121000     70.1     79.3      0.0",
    };
    EXPECT_EQ(Ulonlat::StationListing(st), expected);
}

// Observers read after a source list that gives no station: their km are not measured from
// the first source an earlier list left in the table, and the listing says why they are 0.
TEST(StationFiles, ObserversWithoutASourceHaveNoKmFrame) {
    Folder f;
    const std::string src = f.Write("s.txt", "lon lat name\n136 36 FAR\n");
    const std::string none = f.Write("none.txt", "lon lat name\n0 0 STOP\n");
    const std::string obs = f.Write("o.txt", "lon lat name\n139 36 NORTH\n");
    Ulonlat::Stations st;
    Ulonlat::ReadStationFiles(st, src, obs);
    ASSERT_GT(st.observerList[1].x, 200.0);  // east of FAR
    const auto r = Ulonlat::ReadStationFiles(st, none, obs);
    EXPECT_EQ(st.nSource, 0);
    ASSERT_EQ(st.nObserver, 1);
    EXPECT_EQ(st.observerList[1].x, 0.0);
    EXPECT_EQ(st.observerList[1].y, 0.0);
    EXPECT_NE(Ulonlat::NoSourceNotice(none, r).find("gives no station"), std::string::npos);
    EXPECT_EQ(Ulonlat::NoSourceNotice(src, Ulonlat::ReadStationFiles(st, src, obs)), "");
}

TEST(StationFiles, MissingAndFailingFiles) {
    Folder f;
    const std::string src = f.Write("s.txt", "h\n139 35 SRC\n0 0 STOP\n");
    const std::string obs = f.Write("o.txt", "h\n139 36 OBS\n0 0 STOP\n");
    const std::string bad = f.Write("bad.txt", "h\n139 35 A\n1,5 36 B\n");

    Ulonlat::Stations st;
    Ulonlat::ReadStationFiles(st, f.Path("none.txt"), obs);
    EXPECT_EQ(st.nSource, 0);
    EXPECT_EQ(st.nObserver, 1);  // the other file is still read
    EXPECT_EQ(Ulonlat::StationListing(st).size(), 6u);

    Ulonlat::ReadStationFiles(st, src, obs);
    EXPECT_THROW(Ulonlat::ReadStationFiles(st, bad, obs), melvo::EInOutError);
    EXPECT_EQ(st.nSource, 0);
    EXPECT_EQ(st.nObserver, 0);
    EXPECT_FALSE(st.sourceList[1].inUse);

    EXPECT_THROW(Ulonlat::ReadStationFiles(st, src, bad), melvo::EInOutError);
    EXPECT_EQ(st.nSource, 1);
    EXPECT_EQ(st.nObserver, 0);
    EXPECT_FALSE(st.observerList[1].inUse);

    const std::vector<std::string> neither = {
        "source", "# chimei    longitude     latitude  x(E) km  y(N) km  z(H) km", "", "observer",
        "# chimei    longitude     latitude  x(E) km  y(N) km  z(H) km"};
    Ulonlat::ReadStationFiles(st, f.Path("a.txt"), f.Path("b.txt"));
    EXPECT_EQ(Ulonlat::StationListing(st), neither);
}

TEST(StationFiles, LargeNetworksAreReadWholeAndOnlyTheLimitCutsWithANotice) {
    Folder f;
    const std::string twelve = f.Write("twelve.txt", StationsText(12));
    Ulonlat::Stations st;
    auto r = Ulonlat::ReadStationFiles(st, twelve, twelve);
    EXPECT_EQ(st.nSource, 12);
    EXPECT_EQ(st.nObserver, 12);
    EXPECT_EQ(Ulonlat::StationsDroppedNotice("observer", twelve, r.observers), "");
    // Every station is in the km frame of the first source, the twelfth included.
    EXPECT_NEAR(st.observerList[12].x,
                (139.12 - 139.1) * 111.317099692198 * std::cos(35 * std::numbers::pi / 180), 1e-6);
    EXPECT_EQ(st.sourceList[12].name, "S12");
    EXPECT_EQ(Ulonlat::StationListing(st).size(), 2u + 12 + 3 + 12);

    const int limit = Ulonlat::kMaxStationsPerKind;
    const std::string many = f.Write("many.txt", StationsText(limit + 2));
    r = Ulonlat::ReadStationFiles(st, many, many);
    EXPECT_EQ(st.nSource, limit);
    EXPECT_EQ(st.nObserver, limit);
    EXPECT_EQ(r.observers.firstDroppedLine, limit + 2);
    EXPECT_EQ(Ulonlat::StationsDroppedNotice("observer", many, r.observers),
              "observer file " + many + " holds 1002 stations: only the first 1000 are used");
    Ulonlat::StationFileResult fits;
    fits.count = limit;
    EXPECT_EQ(Ulonlat::StationsDroppedNotice("source", many, fits), "");

    // A shorter list afterwards: the entries beyond it are no longer in use.
    r = Ulonlat::ReadStationFiles(st, twelve, twelve);
    EXPECT_EQ(st.nObserver, 12);
    EXPECT_FALSE(st.observerList[13].inUse);
    EXPECT_FALSE(st.ObserverInUse(13));
    EXPECT_TRUE(st.ObserverInUse(12));
}
