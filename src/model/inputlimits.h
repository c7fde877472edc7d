#pragma once
#include <cmath>
#include <string_view>

#include "common/parse.h"

namespace UryuseiNew {

/// The largest magnitude accepted for a length (km) or an angle (degrees) typed into a
/// field of the trail model or the scans. The stations lie within a few hundred km, so
/// this never limits a real trail; it keeps squares, sums and step products far from
/// overflow, so that no report or field can ever show INF or NAN.
inline constexpr double kMaxFieldMagnitude = 1.0e6;

/// A number typed into a field, within +-kMaxFieldMagnitude; false (value untouched) for a
/// text that is not a number or a number beyond that bound, which callers treat alike.
inline bool ReadBounded(std::string_view text, double& value) {
    double v = 0;
    if (!melvo::TryStrToFloat(text, v) || !(std::fabs(v) <= kMaxFieldMagnitude)) return false;
    value = v;
    return true;
}
/// ReadBounded for a distance field, km.
inline bool ReadKm(std::string_view text, double& km) {
    return ReadBounded(text, km);
}
/// ReadBounded for an angle field, degrees (not folded: a typed 370 stays 370).
inline bool ReadAngle(std::string_view text, double& deg) {
    return ReadBounded(text, deg);
}

}  // namespace UryuseiNew
