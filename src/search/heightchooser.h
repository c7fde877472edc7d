#pragma once

namespace melvo {

/// The search height chooser sbrZtry: positions 6..40 in steps of 5 km (30..200 km); the
/// window is designed at position 18 (90 km).
inline constexpr int kZtryMinPosition = 6;
inline constexpr int kZtryMaxPosition = 40;
inline constexpr int kZtryDesignPosition = 18;
inline constexpr int kZtryKmPerStep = 5;
inline constexpr int kZtryMinKm = kZtryMinPosition * kZtryKmPerStep;
inline constexpr int kZtryMaxKm = kZtryMaxPosition * kZtryKmPerStep;

}  // namespace melvo
