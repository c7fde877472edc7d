/*
 * Turns the outcome of an automatic fit into report lines and hands its best trail to the shared
 * text fields. A stop or a fit without a trail returns before AcceptBestPoint, so those fields
 * keep their former values. The summary line reads the trail texts back from the same fields, so
 * it has to follow that call.
 */
#include "search/autofit_texts.h"

#include "common/format.h"
#include "search/scanstate.h"

namespace melvo::autofit {

std::vector<std::string> ApplyAutoFit(const AutoFitResult& r, const AutoFitSettings& settings,
                                      bool stopped, FitTexts& t) {
    std::vector<std::string> lines;
    // Either sign of a stop is enough, the caller's or the run's own, even if a best trail was
    // already found.
    if (stopped || r.stopped) {
        lines.push_back("auto fit stopped");
        return lines;
    }
    // Stands before the test of found, so that a failed fit also tells which combinations it had
    // to do without.
    if (r.nLeftOut > 0)
        lines.push_back(
            Format("auto fit: %d checked combinations left out: they name a station not in use",
                   r.nLeftOut));
    if (!r.found) {
        lines.push_back(r.message);
        return lines;
    }

    const TrailFit& b = r.best;
    AcceptBestPoint({{b.x, b.y, b.z, b.phi, b.theta, b.vel, b.zansa}, std::nullopt}, t);

    lines.push_back(Format("auto fit: %s %s %s %s %8.3f %15.7e %8.2f", t.trailX, t.trailY, t.trailZ,
                           t.trailPhi, b.theta, b.zansa, b.vel));
    if (r.hasUncertainty) {
        const Uncertainty& u = r.uncertainty;
        // With the height held at the chooser's, z has no spread to report.
        const std::string z = settings.freeHeight ? Format("z %.2f km", u.zKm) : "z fixed";
        lines.push_back(Format("  1 sigma of %d draws (%.3f s): x %.2f y %.2f km, %s", u.draws,
                               settings.sigmaSec, u.xKm, u.yKm, z));
        lines.push_back(Format("  phi %.2f theta %.2f deg, vel %.2f km/s, radiant %.2f deg",
                               u.phiDeg, u.thetaDeg, u.velKms, u.radiantDeg));
    } else if (settings.draws == 0 || !(settings.sigmaSec > 0)) {
        lines.push_back("  no uncertainty: no Monte Carlo (draws or sigma 0)");
    } else {
        lines.push_back(Format("  no uncertainty: only %d of %d draws gave a trail",
                               r.uncertainty.draws, settings.draws));
    }
    for (const AutoFitFlag f : r.flags) lines.push_back(std::string("  flag: ") + FlagText(f));
    return lines;
}

}  // namespace melvo::autofit
