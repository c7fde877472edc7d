#include "model/srcomb.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "data/echotable.h"
#include "data/stations.h"
#include "model/inputlimits.h"

namespace UryuseiNew {

namespace {

/// Highest station index a record may address.
constexpr int kMaxStationIndex = Ulonlat::kMaxStationsPerKind;

/// Refuses a record whose numbers no echo has: they would reach the fits and the reports as
/// INF or NAN. Positions are km in the frame of the first source.
void RequirePlausible(const std::string& file, int line, const TSRcomb& c) {
    const auto refuse = [&](const char* what, double v, double limit, const char* unit) {
        throw melvo::EInOutError(std::string("Combination out of range (") + file + ", line " +
                                 std::to_string(line) + ": " + what + " " + melvo::ValueText(v) +
                                 " " + unit + ", allowed -" + melvo::ValueText(limit) + " to " +
                                 melvo::ValueText(limit) + " " + unit + ")");
    };
    const std::pair<const char*, double> positions[] = {
        {"srcX", c.srcX}, {"srcY", c.srcY}, {"obsX", c.obsX}, {"obsY", c.obsY}};
    for (const auto& [what, v] : positions)
        if (!(std::fabs(v) <= kMaxFieldMagnitude)) refuse(what, v, kMaxFieldMagnitude, "km");
    if (!(std::fabs(c.techo) <= melvo::kMaxEchoTimeSec))
        refuse("techo", c.techo, melvo::kMaxEchoTimeSec, "s");
    if (!(std::fabs(c.range) <= melvo::kMaxEchoRangeKm))
        refuse("range", c.range, melvo::kMaxEchoRangeKm, "km");
}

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
        RequirePlausible(in.Name(), line, c);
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

    // The order of the selection by passes, in O(n log n): each pass starts from the first
    // unplaced record in file order and takes a later one only when strictly earlier in
    // time. So equal times keep their file order and every record is placed; a time that
    // compares with nothing (NaN) is taken just when it is the first unplaced record.
    std::vector<int> byTime;
    byTime.reserve(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        if (!std::isnan(t.srCombOrg[k].techo)) byTime.push_back(k);
    std::stable_sort(byTime.begin(), byTime.end(),
                     [&](int a, int b) { return t.srCombOrg[a].techo < t.srCombOrg[b].techo; });
    std::vector<bool> placed(static_cast<std::size_t>(n) + 1, false);
    std::size_t next = 0;  // next unplaced record in time order
    int first = 1;         // first unplaced record in file order
    for (int r = 1; r <= n; ++r) {
        while (placed[static_cast<std::size_t>(first)]) ++first;
        int best = first;
        if (!std::isnan(t.srCombOrg[first].techo)) {
            while (placed[static_cast<std::size_t>(byTime[next])]) ++next;
            best = byTime[next];
        }
        t.srComb[r] = t.srCombOrg[best];
        placed[static_cast<std::size_t>(best)] = true;
    }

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
