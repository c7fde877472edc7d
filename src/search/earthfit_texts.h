#pragma once
#include <string>
#include <vector>

#include "search/earthfit.h"
#include "search/fittexts.h"

namespace melvo::earthfit {

/// The readable block of an Earth fit's result: the summary line ("auto fit: x y z phi theta
/// zansa vel", as the scale-free fit wrote it, x and y in the km frame), the mirror point's
/// longitude, latitude and height, chi2 and the timing error, the one-sigma spreads from the
/// covariance with the Monte Carlo check, the alternatives, the outlier and one line per
/// flag. A stopped run gives "auto fit stopped"; a run that found nothing gives its reason.
std::vector<std::string> EarthFitLines(const EarthFitResult& result,
                                       const EarthFitSettings& settings, bool stopped,
                                       double zansa);

/// Puts the Earth fit's best trail where an accepted scan writes its best point (the km
/// frame's x, y, the height, phi, theta, vel and the scans' own residual zansa at that trail,
/// in their fixed formats), so that "cal theta", "cal Techo" and "1. N scans" go on from it;
/// returns EarthFitLines. A stopped run or one that found nothing writes nothing.
std::vector<std::string> ApplyEarthFit(const EarthFitResult& result,
                                       const EarthFitSettings& settings, bool stopped, double zansa,
                                       FitTexts& texts);

}  // namespace melvo::earthfit
