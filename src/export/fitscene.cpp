#include "export/fitscene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/format.h"
#include "common/parse.h"

namespace melvo::exporter {

namespace {

// The fields hold three decimals of km and degrees; the fit's own numbers round to them.
constexpr double kFieldPrecision = 0.0005 + 1e-9;

bool Near(double a, double b) {
    return std::abs(a - b) <= kFieldPrecision;
}

}  // namespace

std::vector<SummaryValue> OrbitSummary(const FittedOrbit& f) {
    const MeteorOrbit& o = f.orbit;
    if (!o.ok) return {};
    std::vector<SummaryValue> v{
        {"ra_g_deg", "geocentric radiant RA (J2000)", o.raGeoDeg, "deg"},
        {"dec_g_deg", "geocentric radiant Dec (J2000)", o.decGeoDeg, "deg"},
        {"vg_kms", "geocentric speed", o.vgKms, "km/s"},
        {"sol_lon_deg", "solar longitude (J2000)", o.solLonDeg, "deg"},
        {"q_au", "perihelion distance", o.qAu, "AU"},
        {"e", "eccentricity", o.e, ""},
        {"i_deg", "inclination", o.iDeg, "deg"},
        {"omega_deg", "argument of perihelion", o.omegaDeg, "deg"},
        {"node_deg", "ascending node", o.nodeDeg, "deg"},
    };
    // a and the aphelion are infinite or negative on an open orbit: left out there.
    if (o.e < 1.0 && std::isfinite(o.aAu)) {
        v.push_back({"a_au", "semi-major axis", o.aAu, "AU"});
        if (std::isfinite(o.bigQAu)) v.push_back({"Q_au", "aphelion distance", o.bigQAu, "AU"});
    }
    v.push_back({"tj", "Tisserand parameter (Jupiter)", o.tj, ""});
    return v;
}

std::optional<std::string> ShowerOf(const FittedOrbit& f, const ShowerTable* showers) {
    if (!showers || !f.orbit.ok) return std::nullopt;
    const ShowerCandidate* m = f.Member();
    if (!m || m->index >= showers->showers.size()) return "sporadic";
    const Shower& sh = showers->showers[m->index];
    return sh.name.empty() ? sh.code : sh.code + " " + sh.name;
}

std::optional<Scene> SceneOfFit(const FitState& s) {
    FlatFit fit;
    FlatTrail& t = fit.trail;
    if (!TryStrToFloat(s.fields.trailX, t.xKm) || !TryStrToFloat(s.fields.trailY, t.yKm) ||
        !TryStrToFloat(s.fields.trailZ, t.zKm) || !TryStrToFloat(s.fields.trailPhi, t.phiDeg) ||
        !TryStrToFloat(s.fields.trailTheta, t.thetaDeg))
        return std::nullopt;
    t.velKms = 0.0;  // the model's own speed at the trail
    fit.date = s.date;
    fit.eventName = s.eventName;

    const autofit::AutoFitResult* a = s.autoFit;
    if (a && a->found && Near(a->best.x, t.xKm) && Near(a->best.y, t.yKm) &&
        Near(a->best.z, t.zKm) &&
        Near(autofit::FoldAzimuth(a->best.phi), autofit::FoldAzimuth(t.phiDeg))) {
        for (const autofit::AutoFitFlag f : a->flags) fit.flags.push_back(autofit::FlagName(f));
        if (a->hasUncertainty && a->uncertainty.draws >= 2) {
            const autofit::Uncertainty& u = a->uncertainty;
            fit.covariance = DiagonalCovariance(u.xKm, u.yKm);
            fit.summaryLines.push_back(
                Format("1 sigma    of %d draws: x %.2f y %.2f z %.2f km, phi %.2f theta %.2f deg, "
                       "vel %.2f km/s, radiant %.2f deg",
                       u.draws, u.xKm, u.yKm, u.zKm, u.phiDeg, u.thetaDeg, u.velKms, u.radiantDeg));
        }
    }
    const earthfit::EarthFitResult* e = s.earthFit;
    if (e && e->found && Near(e->best.xKm, t.xKm) && Near(e->best.yKm, t.yKm) &&
        Near(autofit::FoldAzimuth(e->best.phiDeg), autofit::FoldAzimuth(t.phiDeg))) {
        for (const earthfit::EarthFitFlag f : e->flags) fit.flags.push_back(earthfit::FlagName(f));
        const auto& names = e->covariance.names;
        const auto at = [&](const char* n) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), n) -
                                            names.begin());
        };
        const std::size_t lon = at("lon_deg"), lat = at("lat_deg");
        if (e->hasCovariance && lon < names.size() && lat < names.size()) {
            // km of the frame per degree, as Ulonlat::LonLat2xy converts.
            const double kmLat = 6378.0 * std::numbers::pi / 180.0;
            const double kmLon =
                kmLat * std::cos(s.stations.sourceList[1].lat * std::numbers::pi / 180.0);
            fit.covariance = MirrorCovariance{e->covariance.At(lon, lon) * kmLon * kmLon,
                                              e->covariance.At(lon, lat) * kmLon * kmLat,
                                              e->covariance.At(lat, lat) * kmLat * kmLat};
        }
        for (const earthfit::Alternative& alt : e->alternatives)
            fit.alternatives.push_back({{alt.trail.xKm, alt.trail.yKm, alt.trail.zKm,
                                         alt.trail.phiDeg, alt.trail.thetaDeg, alt.trail.velKms},
                                        Format("delta chi2 %.2f", alt.deltaChi2)});
        if (e->outlier.found)
            fit.summaryLines.push_back("outlier    " + e->outlier.label +
                                       Format(" (delta chi2 %.1f)", e->outlier.deltaChi2));
    }
    if (s.orbit) {
        fit.orbit = OrbitSummary(*s.orbit);
        fit.shower = ShowerOf(*s.orbit, s.showers);
    }
    return BuildFlatScene(s.stations, s.combs, s.sel, s.sxrMode, fit);
}

}  // namespace melvo::exporter
