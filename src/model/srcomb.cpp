#include "model/srcomb.h"

#include <algorithm>
#include <vector>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "data/stations.h"

namespace UryuseiNew {

namespace {

/// Highest station index a record may address.
constexpr int kMaxStationIndex = Ulonlat::kMaxStationsPerKind;

/// Search start of the sort: above every echo time.
constexpr double kSortStartSec = 9.99e99;

}  // namespace

std::string OrgListingHeader(const std::string& header) {
    return "           org" + melvo::Trim(header);
}

std::string SortedListingHeader(const std::string& header) {
    return "sortedNUM  org" + melvo::Trim(header);
}

std::string FormatSRcombOrgLine(const TSRcomb& c) {
    return melvo::Format("%8s %2d %2d %2d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8s", "", c.num,
                         c.src, c.obs, c.srcX, c.srcY, c.obsX, c.obsY, c.techo, c.range, c.ID);
}

std::string FormatSRcombSortedLine(int k, const TSRcomb& c) {
    return melvo::Format("%8d %2d %2d %2d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8s", k, c.num, c.src,
                         c.obs, c.srcX, c.srcY, c.obsX, c.obsY, c.techo, c.range, c.ID);
}

void ReadSRcombFile(melvo::TextFileReader& in, SRcombTables& t, SRcombListing& listing) {
    t.nSRcomb = 0;
    listing.header = melvo::Trim(in.ReadLine());
    int k = 0;
    while (true) {
        const int line = in.LineNumber();
        TSRcomb c;
        c.num = in.ReadInteger();
        // Only blanks were left: a header without records or blank lines at the end, not a
        // record (it would address station 0).
        if (c.num == 0 && in.Eof()) break;
        if (k == kMaxCombinations)
            throw melvo::EInOutError("Too many combinations in " + in.Name() + ": at most " +
                                     std::to_string(kMaxCombinations));
        c.src = in.ReadInteger();
        c.obs = in.ReadInteger();
        c.srcX = in.ReadReal();
        c.srcY = in.ReadReal();
        c.obsX = in.ReadReal();
        c.obsY = in.ReadReal();
        c.techo = in.ReadReal();
        c.range = in.ReadReal();
        c.ID = in.ReadLine();
        if (c.src < 1 || c.src > kMaxStationIndex || c.obs < 1 || c.obs > kMaxStationIndex)
            throw melvo::EInOutError("Invalid station index in " + in.Name() + ", line " +
                                     std::to_string(line) + ": source " + std::to_string(c.src) +
                                     ", observer " + std::to_string(c.obs));
        c.loaded = true;
        t.srCombOrg.EnsureHigh(++k);
        t.srCombOrg[k] = c;
        listing.orgLines.push_back(FormatSRcombOrgLine(c));
        if (in.Eof()) break;
    }
    t.nSRcomb = k;
    SortSRcomb(t);
}

void SortSRcomb(SRcombTables& t) {
    const int n = std::min(t.nSRcomb, std::min(kMaxCombinations, t.srCombOrg.high()));
    if (n <= 0) return;

    t.srComb.EnsureHigh(n);
    for (int k = 1; k <= n; ++k) {
        t.srComb[k].techo = 888.0;
        t.srComb[k].ID = "not sorted";
    }

    // The order of selection by passes (each pass takes the earliest record left; a record
    // replaces the best only when strictly earlier, from a start above every time) is a
    // stable sort of the records it can place: equal times keep their file order, and a
    // time not below the start (NaN included) is never placed.
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        if (t.srCombOrg[k].techo < kSortStartSec) order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return t.srCombOrg[a].techo < t.srCombOrg[b].techo; });
    for (std::size_t r = 0; r < order.size(); ++r)
        t.srComb[static_cast<int>(r) + 1] = t.srCombOrg[order[r]];

    // The reference echo is the earliest ranged one; it trades places with the earliest echo.
    for (int k = 1; k <= n; ++k) {
        if (t.srComb[k].range > 0.0) {
            if (k > 1) std::swap(t.srComb[1], t.srComb[k]);
            break;
        }
    }

    const double t0 = t.srComb[1].techo;
    for (int k = 1; k <= n; ++k) t.srComb[k].techo -= t0;
}

}  // namespace UryuseiNew
