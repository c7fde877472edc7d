#include "search/autofit_texts.h"

#include "common/format.h"

namespace melvo::autofit {

std::vector<std::string> ApplyAutoFit(const AutoFitResult& r, const AutoFitSettings& settings,
                                      bool stopped, FitTexts& t) {
    std::vector<std::string> lines;
    if (stopped || r.stopped) {
        lines.push_back("auto fit stopped");
        return lines;
    }
    if (r.nLeftOut > 0)
        lines.push_back(
            Format("auto fit: %d checked combinations left out: they name a station not in use",
                   r.nLeftOut));
    if (!r.found) {
        lines.push_back(r.message);
        return lines;
    }

    const TrailFit& b = r.best;
    t.edMx = Format("%8.3f", b.x);
    t.edMy = Format("%8.3f", b.y);
    t.edMz = Format("%8.3f", b.z);
    t.edPhi = Format("%8.3f", b.phi);
    t.lblZansaINFO = Format("%15.7e", b.zansa);
    t.edXdraw = t.edMx;
    t.edYdraw = t.edMy;
    t.edZdraw = t.edMz;
    t.edPHIdraw = t.edPhi;
    t.edTHdraw = Format("%8.3f", b.theta);
    t.edVelDraw = Format("%8.3f", b.vel);
    t.edZansaMinPrevious = Format("%15.7e", b.zansa);
    t.edXtry = t.edMx;
    t.edYtry = t.edMy;
    t.edZtry = t.edMz;
    t.edPhiTry = Format("%8.3f", b.phi);

    lines.push_back(Format("auto fit: %s %s %s %s %8.3f %15.7e %8.2f", t.edMx, t.edMy, t.edMz,
                           t.edPhi, b.theta, b.zansa, b.vel));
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
