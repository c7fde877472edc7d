#pragma once

/// The ranges of the fit's settings that every front end takes (EarthFitSettings::IsValid).
namespace melvo::fit {

/// The widest height prior, km (one-sigma), and range error, km.
inline constexpr double kMaxHeightSigmaKm = 100.0;
inline constexpr double kMaxRangeSigmaKm = 1000.0;
/// The smallest height and range errors, km (a metre): smaller ones overflow their weights.
inline constexpr double kMinSigmaKm = 0.001;

}  // namespace melvo::fit
