// The combination file SRcomb.txt (a user may edit it and read it again) and its sort.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "common/errors.h"
#include "model/srcomb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto in = melvo::TextFileReader::FromText(
        std::string(reinterpret_cast<const char*>(data), size), "SRcomb.txt");
    UryuseiNew::SRcombTables t;
    UryuseiNew::SRcombListing listing;
    try {
        UryuseiNew::ReadSRcombFile(in, t, listing);
    } catch (const melvo::EInOutError&) {
        return 0;
    }
    if (t.nSRcomb < 0 || t.nSRcomb > UryuseiNew::kMaxCombinations) std::abort();
    // The sort is a permutation of the file's records: each placed once, whatever its time.
    using Key = std::tuple<int, int, int, std::string>;
    std::vector<Key> read, sorted;
    for (int k = 1; k <= t.nSRcomb; ++k) {
        const auto& o = t.srCombOrg[k];
        read.emplace_back(o.num, o.src, o.obs, o.ID);
        UryuseiNew::TSRcomb c = t.srComb[k];
        sorted.emplace_back(c.num, c.src, c.obs, c.ID);
        // What was accepted is finite, and so is everything the listing prints of it.
        if (!std::isfinite(c.techo) || !std::isfinite(c.srcX) || !std::isfinite(c.srcY) ||
            !std::isfinite(c.obsX) || !std::isfinite(c.obsY) || !std::isfinite(c.range))
            std::abort();
        c.ID.clear();  // the label is the user's text, which may spell anything
        const std::string line = UryuseiNew::FormatSRcombSortedLine(k, c);
        if (line.find("NAN") != std::string::npos || line.find("INF") != std::string::npos)
            std::abort();
    }
    std::sort(read.begin(), read.end());
    std::sort(sorted.begin(), sorted.end());
    if (read != sorted) std::abort();
    return 0;
}
