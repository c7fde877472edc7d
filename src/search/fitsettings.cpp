// The one validator of the automatic fit's settings, for the window and melvo-fit alike. Each
// reason names its setting as melvo-fit's option spells it (without the dashes), so that both
// front ends show the same words.
#include "search/fitsettings.h"

#include <cmath>

#include "common/format.h"
#include "search/earthfit.h"
#include "search/heightchooser.h"
#include "search/scanpool.h"

namespace melvo::earthfit {

namespace {

bool Refuse(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

}  // namespace

bool EarthFitSettings::IsValid(std::string* why) const {
    // A time error of 0 (an empty field, no --sigma) is estimated from the residuals.
    if (!(sigmaSec == 0.0 || (sigmaSec >= fit::kMinSigmaSec && sigmaSec <= fit::kMaxSigmaSec)))
        return Refuse(why, Format("sigma: must lie within %s..%s s (0: estimated from the "
                                  "residuals)",
                                  ValueText(fit::kMinSigmaSec), ValueText(fit::kMaxSigmaSec)));
    if (draws < 0 || draws > fit::kMaxDraws)
        return Refuse(
            why, Format("draws: must lie within 0..%d (0: no Monte Carlo check)", fit::kMaxDraws));
    // The height chooser's range.
    if (!(heightKm >= kZtryMinKm && heightKm <= kZtryMaxKm))
        return Refuse(why, Format("height: must lie within %d..%d km", kZtryMinKm, kZtryMaxKm));
    if (!(heightSigmaKm >= fit::kMinSigmaKm && heightSigmaKm <= fit::kMaxHeightSigmaKm))
        return Refuse(why, Format("height-sigma: must lie within %s..%s km",
                                  ValueText(fit::kMinSigmaKm), ValueText(fit::kMaxHeightSigmaKm)));
    if (!(rangeSigmaKm >= fit::kMinSigmaKm && rangeSigmaKm <= fit::kMaxRangeSigmaKm))
        return Refuse(why, Format("range-sigma: must lie within %s..%s km",
                                  ValueText(fit::kMinSigmaKm), ValueText(fit::kMaxRangeSigmaKm)));
    if (!(silentWeight >= 0.0 && std::isfinite(silentWeight)))
        return Refuse(why, "silent-weight: must be 0 or more");
    if (threads < 0 || threads > kMaxScanThreads)
        return Refuse(why,
                      Format("threads: must lie within 1..%d (0: every core)", kMaxScanThreads));
    if (!(marginKm >= 0.0 && coarseStepKm > 0.0 && coarsePhiStepDeg > 0.0 && maxCoarseCells >= 2 &&
          candidates >= 1 && maxEvaluations >= 1))
        return Refuse(why,
                      "coarse search: the margin, steps, cells, candidates and "
                      "evaluations must be positive");
    return true;
}

}  // namespace melvo::earthfit
