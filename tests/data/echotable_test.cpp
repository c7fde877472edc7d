#include "data/echotable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "model/srcomb.h"
#include "model/uryuseinew.h"

using melvo::EchoCells;
using melvo::EventDate;
using melvo::TableFileContents;
using melvo::TextFileReader;

namespace {

using Names = melvo::StationNames;

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

TableFileContents Read(const std::string& text, int nSource, int nObserver) {
    auto in = TextFileReader::FromText(text, "t.tbl");
    TableFileContents c;
    melvo::ReadTableFile(in, nSource, nObserver, c);
    return c;
}

struct Entry {
    int i, j;
    std::string label, text;
};

void ExpectEntries(const std::vector<melvo::TableEntry>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].i, want[k].i) << "entry " << k;
        EXPECT_EQ(got[k].j, want[k].j) << "entry " << k;
        EXPECT_EQ(got[k].label, want[k].label) << "entry " << k;
        EXPECT_EQ(got[k].text, want[k].text) << "entry " << k;
    }
}

}  // namespace

TEST(TableFile, SaveOfTwoSourcesAndTwoObserversGivesTheExactFile) {
    Names src(2), obs(2);
    src[1] = "A";
    src[2] = "B";
    obs[1] = "X";
    obs[2] = "Y";
    EchoCells cells;
    cells.time(1, 1) = "12.5";
    cells.time(2, 2) = " 13.25 ";  // written unchanged
    cells.time(3, 3) = "99";       // outside the station counts: not written
    const auto lines =
        melvo::MakeTableFileLines(EventDate{2009, 7, 28, 5, 45, 5}, 2, 2, src, obs, cells);
    const std::vector<std::string> want = {"2009 07 28 05 45 05",
                                           "1 1 A-X",
                                           "12.5",
                                           "1 2 A-Y",
                                           "",
                                           "2 1 B-X",
                                           "",
                                           "2 2 B-Y",
                                           " 13.25 ",
                                           "-900  -900 INPUT END"};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(melvo::FormatTableHeader(EventDate{812, 1, 2, 3, 4, 5}), " 812 01 02 03 04 05");
    EXPECT_EQ(melvo::MakeEventName("2009", "07", "28", "05", "45", "05"), "echo_20090728_0545_05");
    EXPECT_EQ(melvo::MakeEventName("2009", "7", "28", "5", "45", " 5"), "echo_2009728_545_ 5");
}

TEST(TableFile, ReadingTheSavedFileGivesBackItsCellsAndOneTrailerLine) {
    Names src(2), obs(2);
    src[1] = "A";
    src[2] = "B";
    obs[1] = "X";
    obs[2] = "Y";
    EchoCells cells;
    cells.time(1, 1) = "12.5";
    cells.time(2, 2) = " 13.25 ";
    const std::string text =
        Joined(melvo::MakeTableFileLines(EventDate{2009, 7, 28, 5, 45, 5}, 2, 2, src, obs, cells));
    const auto c = Read(text, 2, 2);
    ASSERT_TRUE(c.headerRead);
    EXPECT_EQ(c.date.year, 2009);
    EXPECT_EQ(c.date.month, 7);
    EXPECT_EQ(c.date.second, 5);
    ExpectEntries(
        c.times,
        {{1, 1, " A-X", "12.5"}, {1, 2, " A-Y", ""}, {2, 1, " B-X", ""}, {2, 2, " B-Y", "13.25"}});
    EXPECT_EQ(c.trailer, std::vector<std::string>{"-900  -900 INPUT END"});
    EXPECT_TRUE(c.ranges.empty());
}

TEST(TableFile, EntriesGoToThePairsInFileOrderForTheStationsLoadedNow) {
    struct Case {
        const char* name;
        std::string text;
        int nSource, nObserver;
        std::vector<Entry> times;
        std::vector<std::string> trailer;
        std::vector<Entry> ranges;
    };
    const std::string twoByTwo =
        "2009 7 28 5 45 5\r\n1 1 A-X\r\n1.0\r\n1 2 A-Y\r\n2.0\r\n2 1 B-X\r\n3.0\r\n2 2 "
        "B-Y\r\n4.0\r\n"
        "-900  -900 INPUT END\r\n";
    const Case cases[] = {
        {"saved with 2 observers, loaded with 3: the third entry lands in (1,3)",
         twoByTwo,
         2,
         3,
         {{1, 1, " A-X", "1.0"},
          {1, 2, " A-Y", "2.0"},
          {1, 3, " B-X", "3.0"},
          {2, 1, " B-Y", "4.0"}},
         {""},
         {}},
        {"loaded with fewer stations: the rest of the time section is the trailer",
         twoByTwo,
         1,
         2,
         {{1, 1, " A-X", "1.0"}, {1, 2, " A-Y", "2.0"}},
         {"2 1 B-X", "3.0", "2 2 B-Y", "4.0", "-900  -900 INPUT END"},
         {}},
        {"a file that ends early counts every missing entry as empty",
         "2009 7 28 5 45 5\r\n1 1 A-X\r\n 7.5\r\n",
         1,
         3,
         {{1, 1, " A-X", "7.5"}, {1, 2, "", ""}, {1, 3, "", ""}},
         {""},
         {}},
        {"a START line in any case opens the range section",
         "2009 7 28 5 45 5\r\n1 1 A-X\r\n1.0\r\n1 2 A-Y\r\n2.0\r\n-900  -900 INPUT END\r\n"
         "comment\r\nrange Start here\r\n1 1 A-X\r\n 95.5 \r\n1 2 A-Y\r\nabc\r\n",
         1,
         2,
         {{1, 1, " A-X", "1.0"}, {1, 2, " A-Y", "2.0"}},
         {"-900  -900 INPUT END", "comment", "range Start here"},
         {{1, 1, " A-X", "95.5"}, {1, 2, " A-Y", "abc"}}},
        {"a negative first number ends the range section",
         "2009 7 28 5 45 5\r\n1 1 A-X\r\n1.0\r\n1 2 A-Y\r\n2.0\r\n-900  -900 INPUT END\r\n"
         "START\r\n1 1 A-X\r\n80\r\n-1 0 end\r\n1 2 A-Y\r\n90\r\n",
         1,
         2,
         {{1, 1, " A-X", "1.0"}, {1, 2, " A-Y", "2.0"}},
         {"-900  -900 INPUT END", "START"},
         {{1, 1, " A-X", "80"}}},
        {"no stations: the header, then everything is trailer",
         "2009 7 28 5 45 5\nx\n",
         0,
         0,
         {},
         {"x"},
         {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto c = Read(tc.text, tc.nSource, tc.nObserver);
        ExpectEntries(c.times, tc.times);
        EXPECT_EQ(c.trailer, tc.trailer);
        ExpectEntries(c.ranges, tc.ranges);
    }
}

TEST(TableFile, BadNumberStopsTheReadingAndKeepsWhatWasReadBefore) {
    {
        auto in = TextFileReader::FromText("2009 07 x8 05 45 05\r\n1 1 A-X\r\n1\r\n", "t.tbl");
        TableFileContents c;
        EXPECT_THROW(melvo::ReadTableFile(in, 1, 1, c), melvo::EInOutError);
        EXPECT_FALSE(c.headerRead);
        EXPECT_TRUE(c.times.empty());
    }
    {
        auto in = TextFileReader::FromText(
            "2009 07 28 05 45 05\r\n1 1 A-X\r\n1.5\r\n1 two A-Y\r\n2\r\n", "t.tbl");
        TableFileContents c;
        EXPECT_THROW(melvo::ReadTableFile(in, 1, 2, c), melvo::EInOutError);
        EXPECT_TRUE(c.headerRead);
        EXPECT_EQ(c.date.day, 28);
        ExpectEntries(c.times, {{1, 1, " A-X", "1.5"}});
        EXPECT_TRUE(c.trailer.empty());
    }
}

TEST(CombinationFile, LinesCarryEveryFilledTimeWithPositionsRangeAndLabel) {
    Ulonlat::Stations st;
    st.nSource = 2;
    st.nObserver = 2;
    st.sourceList[2].x = 10.5;
    st.sourceList[2].y = -3.25;
    st.observerList[1].x = 100.0;
    st.observerList[1].y = 20.0;
    st.observerList[2].x = -50.125;
    st.observerList[2].y = 7.0;
    EchoCells cells;
    cells.time(1, 1) = "12.5";
    cells.label(1, 1) = " A-X";
    cells.time(1, 2) = "   ";  // blank: no echo
    cells.range(1, 2) = "90";
    cells.time(2, 1) = " 12.1";
    cells.range(2, 1) = " 95.0 ";
    cells.label(2, 1) = " B-X";
    cells.time(2, 2) = "12.3";
    cells.range(2, 2) = "far";
    cells.label(2, 2) = " B-Y";
    cells.time(3, 1) = "1";  // outside the station counts
    const auto lines = melvo::MakeSRcombLines(2, 2, st, cells);
    const std::string b8 = "        ";
    const std::vector<std::string> want = {
        b8 + "      NUM     srcX     srcY     obsX     obsY    techo    range       ID",
        b8 + "  1  1  1      0.00000      0.00000    100.00000     20.00000     12.5 -800.000      "
             "A-X",
        b8 + "  2  2  1     10.50000     -3.25000    100.00000     20.00000     12.1   95.000      "
             "B-X",
        b8 + "  3  2  2     10.50000     -3.25000    -50.12500      7.00000     12.3 -888.000      "
             "B-Y",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(melvo::MakeSRcombLines(0, 0, st, cells), std::vector<std::string>{want[0]});
}

// A network larger than the ten-by-ten grid: 12 sources and 30 observers. The table file and
// SRcomb.txt keep their forms (the station numbers widen their columns), and every pair
// comes back through both, the last one included.
TEST(LargeNetwork, TableAndCombinationFilesCarryEveryPair) {
    constexpr int kSources = 12, kObservers = 30;
    Ulonlat::Stations st;
    st.nSource = kSources;
    st.nObserver = kObservers;
    st.sourceList.EnsureHigh(kSources);
    st.observerList.EnsureHigh(kObservers);
    Names src(kSources), obs(kObservers);
    for (int i = 1; i <= kSources; ++i) {
        src[i] = "S" + std::to_string(i);
        st.sourceList[i].x = 10.0 * i;
        st.sourceList[i].inUse = true;
    }
    for (int j = 1; j <= kObservers; ++j) {
        obs[j] = "O" + std::to_string(j);
        st.observerList[j].y = -2.5 * j;
        st.observerList[j].inUse = true;
    }
    EchoCells cells;
    for (int i = 1; i <= kSources; ++i)
        for (int j = 1; j <= kObservers; ++j)
            if ((i + j) % 3 == 0) cells.time(i, j) = melvo::Format("%.3f", i + 0.001 * j);
    const auto lines = melvo::MakeTableFileLines(EventDate{2026, 8, 12, 23, 1, 2}, kSources,
                                                 kObservers, src, obs, cells);
    ASSERT_EQ(lines.size(), 2u + 2 * kSources * kObservers);
    EXPECT_EQ(lines[lines.size() - 3], "12 30 S12-O30");
    EXPECT_EQ(lines[lines.size() - 2], "12.030");

    const auto c = Read(Joined(lines), kSources, kObservers);
    ASSERT_EQ(c.times.size(), static_cast<std::size_t>(kSources * kObservers));
    EchoCells back;
    for (const auto& e : c.times) {
        back.time(e.i, e.j) = e.text;
        back.label(e.i, e.j) = e.label;
    }
    EXPECT_EQ(back.label(12, 30), " S12-O30");
    EXPECT_EQ(back.time(11, 28), "11.028");
    EXPECT_EQ(back.time(11, 29), "");

    const auto comb = melvo::MakeSRcombLines(kSources, kObservers, st, back);
    const int filled = kSources * kObservers / 3;
    ASSERT_EQ(comb.size(), 1u + filled);
    EXPECT_EQ(comb.back(),
              "         120 12 30    120.00000      0.00000      0.00000    -75.00000 "
              "  12.030 -800.000  S12-O30");
    auto in = melvo::TextFileReader::FromText(Joined(comb), "SRcomb.txt");
    UryuseiNew::SRcombTables t;
    UryuseiNew::SRcombListing listing;
    UryuseiNew::ReadSRcombFile(in, t, listing);
    ASSERT_EQ(t.nSRcomb, filled);
    EXPECT_EQ(t.srCombOrg[filled].src, 12);
    EXPECT_EQ(t.srCombOrg[filled].obs, 30);
    EXPECT_DOUBLE_EQ(t.srCombOrg[filled].obsY, -75.0);
    // Sorted by time, the latest echo is the last pair's.
    EXPECT_EQ(t.srComb[filled].num, filled);

    // Cells never written read empty; an index below 1 is refused.
    const EchoCells none;
    EXPECT_EQ(none.time(500, 500), "");
    EXPECT_THROW(none.time(0, 1), std::out_of_range);
}

TEST(CombinationFile, RangeMarkersAndBadTimes) {
    EXPECT_EQ(melvo::RangeCellValue(""), -800.0);
    EXPECT_EQ(melvo::RangeCellValue("  \t"), -800.0);
    EXPECT_EQ(melvo::RangeCellValue(" 95.5 "), 95.5);
    EXPECT_EQ(melvo::RangeCellValue("-3"), -3.0);
    EXPECT_EQ(melvo::RangeCellValue("95,5"), -888.0);

    EchoCells cells;
    cells.time(1, 1) = "12.5";
    cells.time(1, 2) = "";
    int i = 0, j = 0;
    EXPECT_FALSE(melvo::FindBadEchoTime(2, 2, cells, i, j));
    cells.time(2, 1) = "12 .5";  // two numbers: would be read back as a time and a range
    cells.time(2, 2) = "x";
    ASSERT_TRUE(melvo::FindBadEchoTime(2, 2, cells, i, j));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 1);
}

namespace {

/// Stations of a sample file in km, as the station lists hold them.
std::vector<Ulonlat::Tgeopos> SampleStations(const std::string& name) {
    auto in = TextFileReader(std::string(MELVO_SOURCE_DIR) + "/samples/" + name);
    in.ReadLn();
    std::vector<Ulonlat::Tgeopos> out;
    while (!in.Eof()) {
        Ulonlat::Tgeopos p;
        p.lon = in.ReadReal();
        p.lat = in.ReadReal();
        p.name = melvo::Trim(in.ReadLine());
        if (p.name == "STOP") break;
        out.push_back(p);
    }
    return out;
}

}  // namespace

TEST(SampleTable, ItsTrueTrailMakesEveryEchoSpecularInTheTrailModel) {
    auto sources = SampleStations("source200608.txt");
    auto observers = SampleStations("observer200608.txt");
    ASSERT_EQ(sources.size(), 3u);
    ASSERT_EQ(observers.size(), 10u);
    const Ulonlat::Tgeopos origin = sources[0];
    for (auto& p : sources) Ulonlat::LonLat2xy(p, origin);
    for (auto& p : observers) Ulonlat::LonLat2xy(p, origin);

    auto in = TextFileReader(std::string(MELVO_SOURCE_DIR) + "/samples/echo_20060801_2108_23.tbl");
    TableFileContents c;
    melvo::ReadTableFile(in, 3, 10, c);
    EXPECT_EQ(melvo::FormatTableHeader(c.date), "2006 08 01 21 08 23");
    EXPECT_EQ(c.trailer, std::vector<std::string>{melvo::kTableTerminator});

    // The true trail written in samples/README.md.
    const UryuseiNew::TVector mirror{31.518, -32.289, 94.605, 0.0};
    constexpr double phiDeg = 240.0, thetaDeg = 35.0, speedKmS = 40.0, refSec = 23.400;
    const double th = thetaDeg * std::numbers::pi / 180.0, ph = phiDeg * std::numbers::pi / 180.0;
    const double e[3] = {std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};

    int heard = 0;
    double earliest = 1e9;
    for (const auto& entry : c.times) {
        if (entry.text.empty()) continue;
        ++heard;
        const double t = std::stod(entry.text);
        earliest = std::min(earliest, t);
        // The trail point the meteor passes at the echo time must be the pair's specular point:
        // the model's elevation for it is the trail's own dip.
        const double s = (t - refSec) * speedKmS;
        const UryuseiNew::TVector p{mirror.x + s * e[0], mirror.y + s * e[1], mirror.z + s * e[2],
                                    0};
        const auto& src = sources[static_cast<std::size_t>(entry.i - 1)];
        const auto& obs = observers[static_cast<std::size_t>(entry.j - 1)];
        EXPECT_NEAR(UryuseiNew::CalThetaSR({src.x, src.y, 0, 0}, p, {obs.x, obs.y, 0, 0}, phiDeg),
                    thetaDeg, 0.02)
            << entry.label;
        EXPECT_GT(p.z, 70.0) << entry.label;
        EXPECT_EQ(entry.label, " " + src.name + "-" + obs.name);
    }
    EXPECT_EQ(heard, 16);
    EXPECT_EQ(earliest, refSec);
    EXPECT_NEAR(std::hypot(mirror.x, mirror.y), 45.0, 15.0);  // within reach of a scan from (0, 0)
}
