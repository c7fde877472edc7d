#include "export/fitscene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/format.h"
#include "common/parse.h"

namespace melvo::exporter {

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
    if (s.answer == nullptr) return std::nullopt;
    const fit::FitOutcome& a = *s.answer;
    FlatFit fit;
    const fit::Trail& b = a.trail;
    // The scans' trail at the model's own speed; a fit's at its own.
    fit.trail = FlatTrail{b.xKm, b.yKm, b.zKm, b.phiDeg, b.thetaDeg, a.FromFit() ? b.velKms : 0.0};
    fit.date = s.date;
    fit.eventName = s.eventName;
    fit.flags = a.flags;
    if (a.FromFit()) {
        const std::size_t lon = a.covariance ? a.covariance->Find("lon_deg") : 0;
        const std::size_t lat = a.covariance ? a.covariance->Find("lat_deg") : 0;
        if (a.covariance && lon < a.covariance->names.size() && lat < a.covariance->names.size()) {
            // km of the frame per degree, as Ulonlat::LonLat2xy converts.
            const fit::Covariance& c = *a.covariance;
            const double kmLat = 6378.0 * std::numbers::pi / 180.0;
            const double kmLon =
                kmLat * std::cos(s.stations.sourceList[1].lat * std::numbers::pi / 180.0);
            fit.covariance =
                MirrorCovariance{c.At(lon, lon) * kmLon * kmLon, c.At(lon, lat) * kmLon * kmLat,
                                 c.At(lat, lat) * kmLat * kmLat};
        }
        for (const fit::Alternative& alt : a.alternatives)
            fit.alternatives.push_back({{alt.trail.xKm, alt.trail.yKm, alt.trail.zKm,
                                         alt.trail.phiDeg, alt.trail.thetaDeg, alt.trail.velKms},
                                        Format("delta chi2 %.2f", alt.deltaChi2)});
        fit.summaryLines.push_back(
            std::string("model      ") + fit::ModelName(a.model) +
            Format(" fit: lon %.5f lat %.5f z %.2f km", b.lonDeg, b.latDeg, b.zKm));
        const fit::Kinematics& k = a.kinematics;
        fit.summaryLines.push_back(Format(
            "speeds     mirror %.2f +- %.2f, initial %.2f +- %.2f, v_inf %.2f +- %.2f "
            "km/s; deceleration %.3f +- %.3f km/s^2",
            k.mirrorSpeedKms, k.mirrorSpeedSigmaKms, k.initialSpeedKms, k.initialSpeedSigmaKms,
            k.infinitySpeedKms, k.infinitySpeedSigmaKms, k.decelKms2, k.decelSigmaKms2));
        if (a.sigma) {
            const fit::Spreads& u = *a.sigma;
            const std::string z = a.heightHeld ? "z held" : Format("z %.2f km", u.zKm);
            fit.summaryLines.push_back(
                Format("1 sigma    x %.2f y %.2f km, %s, phi %.2f theta %.2f deg, vel %.2f km/s, "
                       "radiant %.2f deg",
                       u.xKm, u.yKm, z, u.phiDeg, u.thetaDeg, u.velKms, u.radiantDeg));
        }
        if (a.outlier)
            fit.summaryLines.push_back(
                "outlier    " + a.outlier->label +
                Format(" (delta chi2 %.1f)%s", a.outlier->deltaChi2,
                       a.outlier->removed ? ", left out of the answer" : ""));
    }
    if (s.orbit) {
        fit.orbit = OrbitSummary(*s.orbit);
        fit.shower = ShowerOf(*s.orbit, s.showers);
    }
    return BuildFlatScene(s.stations, s.combs, s.sel, s.sxrMode, fit);
}

}  // namespace melvo::exporter
