#include "search/earthfit_texts.h"

#include "common/format.h"
#include "search/scanstate.h"

namespace melvo::earthfit {

namespace {

std::string TrailLine(const Trail& t) {
    return Format(
        "lon %.5f lat %.5f z %.2f km (x %.2f y %.2f km), phi %.2f theta %.2f deg, "
        "vel %.2f km/s",
        t.lonDeg, t.latDeg, t.zKm, t.xKm, t.yKm, t.phiDeg, t.thetaDeg, t.velKms);
}

}  // namespace

std::vector<std::string> EarthFitLines(const EarthFitResult& r, const EarthFitSettings& s,
                                       bool stopped, double zansa) {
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
        for (const EarthFitFlag f : r.flags) lines.push_back(std::string("  flag: ") + FlagText(f));
        return lines;
    }
    const Trail& b = r.best;
    lines.push_back(Format("auto fit: %8.3f %8.3f %8.3f %8.3f %8.3f %15.7e %8.2f", b.xKm, b.yKm,
                           b.zKm, b.phiDeg, b.thetaDeg, zansa, b.velKms));
    lines.push_back(std::string("  ") + (r.geometry == Geometry::Earth ? "earth" : "flat frame") +
                    ": " + TrailLine(b));
    lines.push_back(
        Format("  chi2 %.2f, %d dof; sigma %.2f ms (a posteriori %.2f ms); %d echoes, "
               "%d ranged",
               r.chi2, r.dof, r.sigmaSec * 1e3, r.sigmaPosteriorSec * 1e3, r.nEchoes, r.nRanged));
    if (r.hasCovariance) {
        const Spreads& u = r.sigma;
        const std::string z = s.fixedHeight ? "z fixed" : Format("z %.2f km", u.zKm);
        lines.push_back(
            Format("  1 sigma: x %.2f y %.2f km, %s, phi %.2f theta %.2f deg, "
                   "vel %.2f km/s, radiant %.2f deg",
                   u.xKm, u.yKm, z, u.phiDeg, u.thetaDeg, u.velKms, u.radiantDeg));
    } else {
        lines.push_back("  no uncertainty: the covariance is singular");
    }
    if (!r.draws.empty()) {
        const Spreads& m = r.monteCarlo;
        lines.push_back(
            Format("  Monte Carlo check, %d draws: x %.2f y %.2f km, radiant %.2f deg, "
                   "vel %.2f km/s",
                   static_cast<int>(r.draws.size()) - r.drawsFailed, m.xKm, m.yKm, m.radiantDeg,
                   m.velKms));
    }
    for (std::size_t i = 0; i < r.alternatives.size(); ++i)
        lines.push_back(Format("  alternative %d (delta chi2 %.2f): ", static_cast<int>(i + 1),
                               r.alternatives[i].deltaChi2) +
                        TrailLine(r.alternatives[i].trail));
    if (r.outlier.found) {
        lines.push_back(Format("  outlier echo %s: delta chi2 %.1f; the fit without it:",
                               r.outlier.label, r.outlier.deltaChi2));
        lines.push_back("    " + TrailLine(r.outlier.without));
    }
    for (const EarthFitFlag f : r.flags) lines.push_back(std::string("  flag: ") + FlagText(f));
    return lines;
}

std::vector<std::string> ApplyEarthFit(const EarthFitResult& r, const EarthFitSettings& s,
                                       bool stopped, double zansa, FitTexts& t) {
    if (!stopped && !r.stopped && r.found) {
        const Trail& b = r.best;
        AcceptBestPoint(
            {{b.xKm, b.yKm, b.zKm, b.phiDeg, b.thetaDeg, b.velKms, zansa}, std::nullopt}, t);
    }
    return EarthFitLines(r, s, stopped, zansa);
}

}  // namespace melvo::earthfit
