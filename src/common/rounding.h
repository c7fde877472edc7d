#pragma once
#include <cmath>
#include <cstdint>

namespace melvo {

/// Nearest integer, a half to the even neighbour (17.5 -> 18, 16.5 -> 16, -2.5 -> -2).
/// Returns false when x is not finite or lies outside the 64-bit range.
inline bool TryRound(double x, std::int64_t& out) {
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return false;
    double r = std::nearbyint(x);  // default rounding mode: to nearest, ties to even
    const double diff = r - x;
    if (diff == 0.5 || diff == -0.5) {  // guard against a changed rounding mode
        const double f = std::floor(x);
        r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1.0;
    }
    out = static_cast<std::int64_t>(r);
    return true;
}

/// Round() of the 32-bit kind: half to even, saturated to the int range for huge values.
inline int Round(double x) {
    std::int64_t v = 0;
    if (!TryRound(x, v)) return x < 0 ? INT32_MIN : INT32_MAX;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

/// Largest integer not above x.
inline int Floor(double x) {
    return static_cast<int>(std::floor(x));
}

}  // namespace melvo
