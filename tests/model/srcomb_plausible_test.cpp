// A combination file with numbers no echo can have is refused naming the file and line, and
// the sort places every record whatever its time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "model/srcomb.h"

using UryuseiNew::SRcombListing;
using UryuseiNew::SRcombTables;

namespace {

std::string Record(int num, const std::string& srcX, const std::string& techo,
                   const std::string& range) {
    return "        " + std::to_string(num) + "  1  " + std::to_string(num) + " " + srcX +
           " 0.0 100.0 50.0 " + techo + " " + range + " A-X\n";
}

}  // namespace

TEST(SRcombPlausible, ImplausibleNumbersAreRefusedNamingFileAndLine) {
    struct Case {
        const char* name;
        std::string second;                  ///< line 3 of the file
        std::vector<std::string> inMessage;  ///< empty: accepted
    };
    const std::vector<Case> cases = {
        {"ordinary", Record(2, "0.0", "23.5", "-800.000"), {}},
        {"a day, a far position", Record(2, "1000000", "86400", "100000"), {}},
        {"time at the old placeholder",
         Record(2, "0.0", "9.99e99", "-800.000"),
         {"SRcomb.txt", "line 3", "techo 9.99e+99 s"}},
        {"time -1e300", Record(2, "0.0", "-1e300", "-800.000"), {"line 3", "techo -1e+300"}},
        {"position 1e300", Record(2, "1e300", "23.5", "-800.000"), {"line 3", "srcX 1e+300 km"}},
        {"range 1e300", Record(2, "0.0", "23.5", "1e300"), {"line 3", "range 1e+300 km"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "header\n" + Record(1, "0.0", "23.4", "-800.000") + c.second;
        auto in = melvo::TextFileReader::FromText(text, "SRcomb.txt");
        SRcombTables t;
        SRcombListing listing;
        try {
            UryuseiNew::ReadSRcombFile(in, t, listing);
            EXPECT_TRUE(c.inMessage.empty()) << "accepted";
            EXPECT_EQ(t.nSRcomb, 2);
        } catch (const melvo::EInOutError& e) {
            EXPECT_FALSE(c.inMessage.empty()) << e.what();
            for (const auto& part : c.inMessage)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
            EXPECT_EQ(t.nSRcomb, 0);
            EXPECT_EQ(listing.orgLines.size(), 1u);
        }
    }
}

// Times at or above any fixed "start of the search" are placed too, in order, and none is
// left as a "not sorted" placeholder.
TEST(SRcombPlausible, SortPlacesEveryRecordWhateverItsTime) {
    SRcombTables t;
    const double times[] = {1e100, 5.0, 9.99e99, 5.0, -3.0};
    t.nSRcomb = 5;
    for (int k = 1; k <= 5; ++k) {
        t.srCombOrg[k].num = k;
        t.srCombOrg[k].techo = times[k - 1];
        t.srCombOrg[k].range = -800.0;
    }
    UryuseiNew::SortSRcomb(t);
    const int order[] = {5, 2, 4, 3, 1};  // equal times keep file order
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(t.srComb[k].num, order[k - 1]) << k;
        EXPECT_NE(t.srComb[k].ID, "not sorted") << k;
        EXPECT_EQ(t.srComb[k].techo, times[order[k - 1] - 1] - (-3.0)) << k;
    }
}
