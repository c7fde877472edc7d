#pragma once
#include <string>
#include <vector>

#include "search/autofit.h"
#include "search/fittexts.h"

namespace melvo::autofit {

/// Puts an automatic fit's best trail where an accepted scan writes its best point, in the
/// same formats: trailX, trailY, trailZ, trailPhi ("%8.3f"), bestResidualInfo ("%15.7e"), the
/// drawing fields drawnX..drawnVel, bestResidual and the scan centre centreX, centreY, centreZ,
/// centrePhi, so that "cal theta", "cal Techo", "draw hiseki" and "1. N scans" go on from it.
/// Returns the the summary lines: a summary line that names the automatic fit, the one-sigma
/// spreads and one line per flag. A stopped run writes nothing and says so; a run that found
/// nothing writes nothing and gives its reason.
std::vector<std::string> ApplyAutoFit(const AutoFitResult& result, const AutoFitSettings& settings,
                                      bool stopped, FitTexts& texts);

}  // namespace melvo::autofit
