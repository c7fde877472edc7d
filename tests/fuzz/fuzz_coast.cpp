// The vector map of the area maps (maps/coast_10m.bin) as the reader takes it from the
// program's folder, where a damaged or foreign file may lie.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/errors.h"
#include "data/coastline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const melvo::CoastData d = melvo::ParseCoastData(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.bin");
        // Accepted lines have two points at least, on the world, inside their boxes.
        for (const auto* lines : {&d.land, &d.borders})
            for (const melvo::GeoLine& l : *lines) {
                if (l.points.size() < 2) std::abort();
                for (const melvo::LonLatDeg& p : l.points)
                    if (!(std::abs(p.lat) <= 90.001 && std::abs(p.lon) <= 540.0) ||
                        p.lon < l.west || p.lon > l.east || p.lat < l.south || p.lat > l.north)
                        std::abort();
            }
    } catch (const melvo::EInOutError&) {
    }
    return 0;
}
