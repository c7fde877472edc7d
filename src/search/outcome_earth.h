#pragma once
#include <optional>

#include "search/earthfit.h"
#include "search/fitoutcome.h"

namespace melvo::fit {

/// The Earth fit's result as the one outcome every reader takes: its best trail, spreads,
/// covariance, draws, kinematics (a constant speed where the fit gave none: every speed the
/// trail's, its sigma the speed's), echoes, alternatives, outlier and flags, and the lines of
/// EarthFitLines with zansa, the scans' own residual at the trail. None when the fit found
/// nothing or was stopped.
std::optional<FitOutcome> OutcomeOfEarthFit(const earthfit::EarthFitResult& result,
                                            const earthfit::EarthFitSettings& settings,
                                            double zansa);

}  // namespace melvo::fit
