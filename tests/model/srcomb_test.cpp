#include "model/srcomb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "data/echotable.h"

using UryuseiNew::SRcombListing;
using UryuseiNew::SRcombTables;
using UryuseiNew::TSRcomb;

namespace {

/// A combination file line as the table load writes it.
std::string Line(int num, int src, int obs, double techo, double range, const std::string& id) {
    return "        " + std::to_string(num) + " " + std::to_string(src) + " " +
           std::to_string(obs) + " 1.5 -2.5 300.25 40.0 " + std::to_string(techo) + " " +
           std::to_string(range) + id;
}

SRcombTables Sorted(const std::vector<std::pair<double, double>>& timeAndRange) {
    SRcombTables t;
    int k = 0;
    for (const auto& [time, range] : timeAndRange) {
        ++k;
        t.srCombOrg.EnsureHigh(k);
        t.srCombOrg[k].num = k;
        t.srCombOrg[k].techo = time;
        t.srCombOrg[k].range = range;
    }
    t.nSRcomb = k;
    UryuseiNew::SortSRcomb(t);
    return t;
}

SRcombTables ReadText(const std::string& text, SRcombListing& listing) {
    auto in = melvo::TextFileReader::FromText(text, "SRcomb.txt");
    SRcombTables t;
    UryuseiNew::ReadSRcombFile(in, t, listing);
    return t;
}

}  // namespace

TEST(SRcombSort, EarliestFirstThenTheEarliestRangedEchoSwappedToTheFront) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> records;  // time s, range km, file order
        std::vector<int> order;                          // num of srComb[1..]
        std::vector<double> times;                       // relative times of srComb[1..]
    };
    const Case cases[] = {
        {"no ranges", {{12.5, -800}, {12.1, -800}, {12.3, -800}}, {2, 3, 1}, {0.0, 0.2, 0.4}},
        {"range 95 on the 12.3 s record",
         {{12.5, -800}, {12.1, -800}, {12.3, 95.0}},
         {3, 2, 1},
         {0.0, -0.2, 0.2}},
        {"equal times keep file order",
         {{3.0, -800}, {2.0, -800}, {2.0, -800}},
         {2, 3, 1},
         {0.0, 0.0, 1.0}},
        // Every record is placed; a time that compares with nothing (NaN) is taken when it
        // is the first record left in file order.
        {"huge and NaN times are placed too",
         {{5.0, -800}, {std::nan(""), -800}, {3.0, -800}, {1e100, -800}},
         {3, 1, 2, 4},
         {0.0, 2.0, std::nan(""), 1e100}},
        {"range markers and zero never make the reference",
         {{5.0, -888}, {4.0, -800}, {6.0, 0.0}, {7.0, 80.0}},
         {4, 1, 3, 2},
         {0.0, -2.0, -1.0, -3.0}},
        {"the first ranged one wins over a later ranged one",
         {{1.0, -800}, {2.0, 90.0}, {3.0, 85.0}},
         {2, 1, 3},
         {0.0, -1.0, 1.0}},
        {"one record", {{42.0, -800}}, {1}, {0.0}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const auto t = Sorted(tc.records);
        for (std::size_t k = 0; k < tc.order.size(); ++k) {
            const int r = static_cast<int>(k) + 1;
            EXPECT_EQ(t.srComb[r].num, tc.order[k]) << "position " << r;
            if (std::isnan(tc.times[k]))
                EXPECT_TRUE(std::isnan(t.srComb[r].techo)) << "position " << r;
            else
                EXPECT_NEAR(t.srComb[r].techo, tc.times[k], 1e-12) << "position " << r;
        }
        // The file-order table keeps the times as read.
        for (std::size_t k = 0; k < tc.records.size(); ++k) {
            const double kept = t.srCombOrg[static_cast<int>(k) + 1].techo;
            if (std::isnan(tc.records[k].first))
                EXPECT_TRUE(std::isnan(kept));
            else
                EXPECT_EQ(kept, tc.records[k].first);
        }
    }
}

TEST(SRcombSort, FullTableIsSortedAndAnEmptyOneIsLeftAlone) {
    // The hundred records the table has always held, and a network of 64 x 64 pairs.
    for (const int n : {UryuseiNew::kCombinationRoom, 4096}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<double, double>> many;
        for (int k = 0; k < n; ++k) many.push_back({n - k, -800.0});
        const auto t = Sorted(many);
        ASSERT_GE(t.srComb.high(), n);
        for (int r = 1; r <= n; ++r) {
            EXPECT_EQ(t.srComb[r].num, n + 1 - r);
            EXPECT_EQ(t.srComb[r].techo, r - 1.0);
        }
    }

    SRcombTables empty;
    empty.srComb[1].ID = "kept";
    UryuseiNew::SortSRcomb(empty);
    EXPECT_EQ(empty.srComb[1].ID, "kept");
}

TEST(SRcombFile, ReadsWhatTheTableLoadWritesAndListsIt) {
    Ulonlat::Stations st;
    st.nSource = 2;
    st.nObserver = 1;
    st.sourceList[2].x = 139.375;
    st.sourceList[2].y = -137.875;
    st.observerList[1].x = 323.5;
    st.observerList[1].y = -26.5;
    melvo::EchoCells cells;
    cells.time(1, 1) = "12.5";
    cells.label(1, 1) = " A-X";
    cells.time(2, 1) = "12.125";
    cells.range(2, 1) = "95";
    cells.label(2, 1) = " B-X";
    std::string text;
    for (const auto& l : melvo::MakeSRcombLines(2, 1, st, cells)) text += l + "\r\n";

    SRcombListing listing;
    const auto t = ReadText(text, listing);
    ASSERT_EQ(t.nSRcomb, 2);
    EXPECT_EQ(listing.header, "NUM     srcX     srcY     obsX     obsY    techo    range       ID");
    const TSRcomb& b = t.srCombOrg[2];
    EXPECT_EQ(b.num, 2);
    EXPECT_EQ(b.src, 2);
    EXPECT_EQ(b.obs, 1);
    EXPECT_EQ(b.srcX, 139.375);
    EXPECT_EQ(b.srcY, -137.875);
    EXPECT_EQ(b.obsX, 323.5);
    EXPECT_EQ(b.obsY, -26.5);
    EXPECT_EQ(b.techo, 12.125);
    EXPECT_EQ(b.range, 95.0);
    EXPECT_EQ(b.ID, "      B-X");
    EXPECT_TRUE(b.loaded);
    EXPECT_EQ(b.rngCal, 0.0);
    EXPECT_EQ(t.srCombOrg[1].range, -800.0);

    // The ranged 12.125 s echo is the reference even though it is second in the file.
    EXPECT_EQ(t.srComb[1].num, 2);
    EXPECT_EQ(t.srComb[2].techo, 0.375);

    ASSERT_EQ(listing.orgLines.size(), 2u);
    EXPECT_EQ(listing.orgLines[1],
              "          2  2  1  139.375 -137.875  323.500  -26.500   12.125   95.000       B-X");
    EXPECT_EQ(UryuseiNew::FormatSRcombSortedLine(1, t.srComb[1]),
              "       1  2  2  1  139.375 -137.875  323.500  -26.500    0.000   95.000       B-X");
    EXPECT_EQ(UryuseiNew::OrgListingHeader("  NUM x "), "           orgNUM x");
    EXPECT_EQ(UryuseiNew::SortedListingHeader("  NUM x "), "sortedNUM  orgNUM x");
}

TEST(SRcombFile, EmptyAndBlankEndedFilesYieldNoRecordAddressingStationZero) {
    const std::string rec = Line(1, 1, 2, 3.5, -800, "  A-Y") + "\r\n";
    const struct {
        const char* name;
        std::string text;
        int n;
    } cases[] = {
        {"header only", "   NUM srcX\r\n", 0},
        {"header without line end", "   NUM srcX", 0},
        {"empty file", "", 0},
        {"records then blank lines", "h\r\n" + rec + "\r\n  \r\n\t\r\n", 1},
        {"last record without line end", "h\r\n" + Line(1, 1, 2, 3.5, -800, "  A-Y"), 1},
        {"a record split over lines", "h\r\n1 1 2\r\n 1.5 -2.5 300 40 3.5\r\n -800  A-Y\r\n", 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SRcombListing listing;
        const auto t = ReadText(tc.text, listing);
        EXPECT_EQ(t.nSRcomb, tc.n);
        EXPECT_EQ(listing.orgLines.size(), static_cast<std::size_t>(tc.n));
        for (int k = 1; k <= t.nSRcomb; ++k) {
            EXPECT_EQ(t.srComb[k].src, 1);
            EXPECT_EQ(t.srComb[k].obs, 2);
            EXPECT_EQ(t.srComb[k].techo, 0.0);
        }
    }
}

TEST(SRcombFile, MalformedFilesStopTheReadingWithNothingUsable) {
    std::string tooMany = "h\r\n";
    for (int k = 1; k <= UryuseiNew::kMaxCombinations + 1; ++k)
        tooMany += Line(k, 1, 1, k * 1e-4, -800, " A-X") + "\r\n";
    std::string full = "h\r\n";
    for (int k = 1; k <= UryuseiNew::kMaxCombinations; ++k)
        full += Line(k, 1, 1, k * 1e-4, -800, " A-X") + "\r\n";
    full += "\r\n\r\n";

    const struct {
        const char* name;
        std::string text;
        std::size_t linesBefore;  // records listed before the failure
    } bad[] = {
        {"a time that is not a number",
         "h\r\n" + Line(1, 1, 1, 1, -800, " A-X") + "\r\n 2 1 2 0 0 0 0 12,5 -800.0 A-Y\r\n", 1},
        {"a source index that is not a number", "h\r\n 1 x 1 0 0 0 0 12.5 -800 A-X\r\n", 0},
        {"source 0", "h\r\n" + Line(1, 0, 1, 1, -800, " A-X") + "\r\n", 0},
        {"observer beyond the largest list",
         "h\r\n" + Line(1, 1, Ulonlat::kMaxStationsPerKind + 1, 1, -800, " A-X") + "\r\n", 0},
        {"one record too many", tooMany, static_cast<std::size_t>(UryuseiNew::kMaxCombinations)},
    };
    for (const auto& tc : bad) {
        SCOPED_TRACE(tc.name);
        auto in = melvo::TextFileReader::FromText(tc.text, "SRcomb.txt");
        SRcombTables t;
        t.nSRcomb = 7;  // a previous reading
        SRcombListing listing;
        EXPECT_THROW(UryuseiNew::ReadSRcombFile(in, t, listing), melvo::EInOutError);
        EXPECT_EQ(t.nSRcomb, 0);
        EXPECT_EQ(listing.header, "h");
        EXPECT_EQ(listing.orgLines.size(), tc.linesBefore);
    }

    SRcombListing listing;
    EXPECT_EQ(ReadText(full, listing).nSRcomb, UryuseiNew::kMaxCombinations);
}
