#pragma once

namespace UryuseiNew {

/// Heights a meteor's specular point can have for the fits, km: below 30 km no meteor
/// ionises the air enough to reflect, above 200 km the air is too thin for a trail. The
/// window's height chooser offers the same range.
inline constexpr double kMinTrailHeightKm = 30.0;
inline constexpr double kMaxTrailHeightKm = 200.0;

}  // namespace UryuseiNew
