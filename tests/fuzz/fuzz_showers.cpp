// A shower table of the user's (--showers, the window's shower file): the shipped layout or
// an IAU MDC list, read from the input bytes, then compared with one reduced meteor as the
// reports do. Nothing may crash, and no report line may show a NAN or INF, whatever numbers
// the table gives.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sky/fittedorbit.h"
#include "sky/meteororbit.h"
#include "sky/showertable.h"
#include "support/nantext.h"

namespace {

using melvo::test::HoldsNanOrInf;

/// Aborts on a NAN or INF among the numbers of the lines.
void RequireFinite(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        if (HoldsNanOrInf(l)) {
            std::fprintf(stderr, "NAN or INF in a report line: %s\n", l.c_str());
            std::abort();
        }
    }
}

/// An Orionid of 2019-10-23 (southern Ontario), reduced once.
const melvo::MeteorOrbit& Meteor() {
    static const melvo::MeteorOrbit o =
        melvo::OrbitFromRadec({-81.320617, 44.130722, 116.073}, 97.15351, 16.12378, 67.40533,
                              {2019, 10, 23, 9, 12, 25.355, 0.0, 0.0});
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    melvo::ShowerTable table;
    std::string message;
    if (!melvo::ParseShowerTable(text, "showers.txt", table, message)) {
        if (message.empty()) std::abort();
        return 0;
    }
    // The table's own texts go into the lines as written (a shower may be named "nan"): the
    // check is about the numbers, so they are replaced by plain words.
    for (melvo::Shower& s : table.showers) {
        s.code = "XYZ";
        s.name = "a shower";
    }
    melvo::OrbitSpread spread;
    spread.used = 20;
    spread.radiantDeg = 0.5;
    spread.vgKms = 0.4;
    for (const bool withSpread : {false, true}) {
        const melvo::FittedOrbit f =
            melvo::CompareWithShowers(Meteor(), withSpread ? std::optional(spread) : std::nullopt,
                                      &table, melvo::AssociationSettings{});
        RequireFinite(melvo::FittedOrbitLines(f, &table));
        RequireFinite(melvo::NearestShowerLines(f.showers, table));
    }
    return 0;
}
