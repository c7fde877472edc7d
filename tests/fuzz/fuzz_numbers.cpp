// The numeric fields: numbers as typed, bounded lengths and angles, DMS texts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "data/ulonlat.h"
#include "model/inputlimits.h"

// Hands the same raw bytes as text to each parser in turn; a number accepted outside its rule
// aborts, the other calls need only return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double v = 0;
    if (melvo::TryStrToFloat(text, v)) {
        if (!std::isfinite(v)) std::abort();  // no text is read as INF or NAN
        const std::string shown = melvo::Format("%8.3f %15.7e", v, v);
        if (shown.find("NAN") != std::string::npos || shown.find("INF") != std::string::npos)
            std::abort();
    }
    int n = 0;
    (void)melvo::TryStrToInt(text, n);
    double km = 0;
    // The negated <= also catches NaN, which a plain > would let through.
    if (UryuseiNew::ReadKm(text, km) && !(std::fabs(km) <= UryuseiNew::kMaxFieldMagnitude))
        std::abort();
    (void)Ulonlat::DoFunByo2Deg(text);
    (void)Ulonlat::IsDoFunByo(text);
    // Only this conversion may refuse a text with EConvertError; thrown by a call above, it would
    // escape and end the run.
    try {
        (void)Ulonlat::Deg2DoFunByo(text);
    } catch (const melvo::EConvertError&) {
    }
    return 0;
}
