#include "search/outcome_earth.h"

#include "search/earthfit_texts.h"

namespace melvo::fit {

namespace {

Trail TrailOf(const earthfit::Trail& t) {
    return {t.valid,  t.lonDeg,   t.latDeg, t.zKm,   t.xKm, t.yKm,
            t.phiDeg, t.thetaDeg, t.velKms, t.t0Sec, t.chi2};
}

const char* SigmaSourceName(earthfit::SigmaSource s) {
    switch (s) {
        case earthfit::SigmaSource::Stated:
            return "stated";
        case earthfit::SigmaSource::Estimated:
            return "estimated";
        case earthfit::SigmaSource::Prior:
            return "prior";
    }
    return "stated";
}

}  // namespace

std::optional<FitOutcome> OutcomeOfEarthFit(const earthfit::EarthFitResult& r,
                                            const earthfit::EarthFitSettings& s, double zansa) {
    if (!r.found || r.stopped) return std::nullopt;
    FitOutcome o;
    o.model = r.geometry == earthfit::Geometry::Earth ? Model::EarthFit : Model::FlatFrame;
    o.trail = TrailOf(r.best);
    o.zansa = zansa;
    o.heightHeld = s.fixedHeight;
    if (r.hasCovariance) {
        o.sigma = r.sigma;
        o.covariance = r.covariance;
    }
    if (!r.draws.empty()) o.monteCarlo = r.monteCarlo;
    for (const earthfit::Trail& t : r.draws) o.draws.push_back(TrailOf(t));
    o.drawsFailed = r.drawsFailed;

    const earthfit::Kinematics& k = r.kinematics;
    Kinematics& m = o.kinematics;
    if (k.mirrorSpeedKms > 0.0) {
        m = {k.model == earthfit::KinematicModel::Decelerating,
             k.mirrorSpeedKms,
             k.mirrorSpeedSigmaKms,
             k.initialSpeedKms,
             k.initialSpeedSigmaKms,
             k.infinitySpeedKms,
             k.infinitySpeedSigmaKms,
             k.decelKms2,
             k.decelSigmaKms2,
             k.deltaChi2};
    } else {
        // A constant speed: every speed is the trail's.
        const double v = r.best.velKms, dv = r.hasCovariance ? r.sigma.velKms : 0.0;
        m.mirrorSpeedKms = m.initialSpeedKms = m.infinitySpeedKms = v;
        m.mirrorSpeedSigmaKms = m.initialSpeedSigmaKms = m.infinitySpeedSigmaKms = dv;
    }

    o.chi2Data = r.chi2Data;
    o.dof = r.dof;
    o.sigmaSec = r.sigmaSec;
    o.sigmaPosteriorSec = r.dof > 0 ? r.sigmaPosteriorSec : 0.0;
    o.sigmaSource = SigmaSourceName(r.sigmaSource);
    o.sigmaSigmaSec = r.sigmaSigmaSec;
    for (const earthfit::EarthFitFlag f : r.flags) {
        o.flags.push_back(earthfit::FlagName(f));
        o.flagTexts.push_back(earthfit::FlagText(f));
    }
    for (const earthfit::EchoFit& e : r.echoes)
        o.echoes.push_back({e.label, e.comb, e.observedSec, e.modelSec, e.residualSec, e.sigmaSec,
                            e.lonDeg, e.latDeg, e.zKm, e.ranged, e.rangeKm, e.modelRangeKm});
    o.nEchoes = r.nEchoes;
    o.nRanged = r.nRanged;
    for (const earthfit::Alternative& a : r.alternatives)
        o.alternatives.push_back({TrailOf(a.trail), a.deltaChi2});
    if (r.outlier.found)
        o.outlier = Outlier{r.outlier.label,      r.outlier.deltaChi2, TrailOf(r.outlier.without),
                            r.outlier.dofWithout, r.outlierRemoved,    TrailOf(r.withOutlier)};
    o.lines = earthfit::EarthFitLines(r, s, false, zansa);
    return o;
}

}  // namespace melvo::fit
