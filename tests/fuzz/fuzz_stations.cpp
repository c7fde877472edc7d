// Station lists (source and observer files) as the readers take them from a user's folder.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "common/errors.h"
#include "data/stations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Ulonlat::StationTable table;
    try {
        const auto r = Ulonlat::ReadStationList(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", table);
        if (r.count < 0 || r.dropped < 0 || r.count > std::distance(table.begin(), table.end()))
            std::abort();
        for (int k = 1; k <= r.count; ++k) {
            const auto& g = table[k];
            // Accepted stations are on Earth, so their km positions stay finite.
            if (!(g.lat >= -90.0 && g.lat <= 90.0 && g.lon >= -180.0 && g.lon <= 360.0))
                std::abort();
            Ulonlat::Tgeopos p = g;
            Ulonlat::LonLat2xy(p, table[1]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
        }
        (void)Ulonlat::StationsDroppedNotice("source", "fuzz.txt", r);
    } catch (const melvo::EInOutError&) {
    }
    return 0;
}
