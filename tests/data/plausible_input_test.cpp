// Station and table numbers that parse but that no station or echo can have are refused where
// they are read, naming the file, the line and the value; the edges of the accepted ranges
// are taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "data/echotable.h"
#include "data/stations.h"

namespace {

struct Expect {
    const char* name;
    std::string text;
    std::vector<std::string> inMessage;  ///< empty: the text is accepted
};

/// Runs read over each case: accepted ones must not raise, refused ones raise EInOutError
/// whose message holds every part.
template <class Read>
void Check(const std::vector<Expect>& cases, Read read) {
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            read(c.text);
            EXPECT_TRUE(c.inMessage.empty()) << "accepted";
        } catch (const melvo::EInOutError& e) {
            EXPECT_FALSE(c.inMessage.empty()) << e.what();
            for (const auto& part : c.inMessage)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

std::string Station(const std::string& lon, const std::string& lat) {
    return "lon lat name\n139 35 FIRST\n" + lon + " " + lat + " SECOND\n0 0 STOP\n";
}

}  // namespace

TEST(PlausibleInput, StationPositionsStayOnEarth) {
    const std::vector<Expect> cases = {
        {"west edge", Station("-180", "35"), {}},
        {"east edge counted past 180", Station("360", "35"), {}},
        {"poles", Station("139", "-90") + "139 90 NORTH\n", {}},
        {"west of -180", Station("-180.001", "35"), {"obs.txt", "line 3", "longitude -180.001"}},
        {"beyond 360", Station("360.5", "35"), {"obs.txt", "line 3", "longitude 360.5"}},
        {"latitude beyond the pole", Station("139", "90.01"), {"line 3", "latitude 90.01"}},
        {"latitude 1e10", Station("139", "1e10"), {"line 3", "latitude 1e+10", "-90 to 90"}},
        {"longitude -1e300", Station("-1e300", "35"), {"line 3", "longitude -1e+300"}},
        {"a position spread over two lines",
         "h\n139\n95 X\n",
         {"obs.txt", "line 3", "latitude 95"}},
    };
    Check(cases, [](const std::string& text) {
        Ulonlat::StationTable t;
        Ulonlat::ReadStationList(text, "obs.txt", t);
    });

    // A refused list leaves the table as it was.
    Ulonlat::StationTable t;
    Ulonlat::ReadStationList("h\n1 2 OLD\n", "f", t);
    EXPECT_THROW(Ulonlat::ReadStationList(Station("139", "91"), "f", t), melvo::EInOutError);
    EXPECT_EQ(t[1].name, "OLD");
    EXPECT_FALSE(t[2].inUse);
}

TEST(PlausibleInput, EchoTimesAndRangesOfATable) {
    // One source, two observers; the time of pair (1, 2) on line 5, its range on line 11.
    const auto table = [](const std::string& time, const std::string& range) {
        return "2009 07 28 05 45 05\n1 1 A-X\n23.5\n1 2 A-Y\n" + time +
               "\n-900  -900 INPUT END\nRANGE START\n1 1 A-X\n\n1 2 A-Y\n" + range + "\n";
    };
    const std::vector<Expect> cases = {
        {"a day before", table("-86400", ""), {}},
        {"a day after, with a range", table("86400", "1500.5"), {}},
        {"not a number stays for the grid's check", table("23,5", "x"), {}},
        {"beyond a day", table("86400.5", ""), {"t.tbl", "line 5", "Echo time", "86400.5 s"}},
        {"1e300", table("1e300", ""), {"t.tbl", "line 5", "1e+300"}},
        {"-1e300", table("-1e300", ""), {"t.tbl", "line 5", "-1e+300"}},
        {"the sort's old placeholder", table("9.99e99", ""), {"line 5", "9.99e+99"}},
        {"range 1e300", table("23.6", "1e300"), {"t.tbl", "line 11", "Echo range", "1e+300 km"}},
        {"range beyond any path", table("23.6", "-200000"), {"line 11", "-200000 km"}},
    };
    Check(cases, [](const std::string& text) {
        auto in = melvo::TextFileReader::FromText(text, "t.tbl");
        melvo::TableFileContents out;
        melvo::ReadTableFile(in, 1, 2, out);
    });

    // What was read before the refused entry is kept, as a bad number keeps it.
    auto in = melvo::TextFileReader::FromText(table("1e300", ""), "t.tbl");
    melvo::TableFileContents out;
    EXPECT_THROW(melvo::ReadTableFile(in, 1, 2, out), melvo::EInOutError);
    ASSERT_EQ(out.times.size(), 1u);
    EXPECT_EQ(out.times[0].text, "23.5");
}

// Typed cells meet the same bounds: a time beyond a day is a bad time of the grid, a range
// beyond any path is written as "not a number" (-888), never as a number the fits square.
TEST(PlausibleInput, TypedCellsMeetTheSameBounds) {
    struct Cell {
        const char* time;
        bool bad;
    };
    for (const Cell c : {Cell{"23.5", false}, Cell{"-86400", false}, Cell{"86400.01", true},
                         Cell{"1e300", true}, Cell{"9.99e99", true}, Cell{"x", true}}) {
        melvo::EchoCells cells;
        cells.time(1, 1) = "23.4";
        cells.time(1, 2) = c.time;
        int i = 0, j = 0;
        EXPECT_EQ(melvo::FindBadEchoTime(1, 2, cells, i, j), c.bad) << c.time;
        if (c.bad) {
            EXPECT_EQ(i, 1) << c.time;
            EXPECT_EQ(j, 2) << c.time;
        }
    }
    EXPECT_EQ(melvo::RangeCellValue("1e300"), melvo::kRangeNotNumberKm);
    EXPECT_EQ(melvo::RangeCellValue("100000"), 100000.0);
    EXPECT_EQ(melvo::RangeCellValue(" 1500.5 "), 1500.5);
}
