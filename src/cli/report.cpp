/*
 * Turns finished results into the text and JSON reports, and also runs the two small conversions
 * behind the radiant and orbit commands. Fit results arrive complete in a FitReport and are only
 * formatted here. For an orbit, control goes from LoadShowers to RunOrbit and then to OrbitText or
 * OrbitJson; a radiant goes from RunRadiant to RadiantText or RadiantJson. On the JSON side,
 * doubles pass through Number, which makes non-finite ones null, and each finished document leaves
 * through Dump. The functions keep no state between calls, and the order in which keys are
 * assigned is the order in which they are printed.
 */
#include "cli/report.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textencoding.h"
#include "sky/ucelestialnew.h"

namespace melvo::cli {

namespace {

using Json = nlohmann::ordered_json;

/// A number as JSON: null when not finite; an integral value within the exact range of a
/// double as an integer ("20", not "20.0"), so that the text is the shortest that reads back,
/// as std::to_chars gives it.
Json Number(double v) {
    // JSON has no infinity or NaN, so null is how a reader learns that a figure does not exist.
    // OrbitObjects relies on this for values without a finite result.
    if (!std::isfinite(v)) return nullptr;
    // Below 2^53 whole doubles are exact, so the cast to a 64-bit integer loses nothing but the
    // sign of a negative zero. The text from to_chars then decides: 20 gives "20" and becomes an
    // integer, while 100000 gives the shorter "1e+05" and stays a double.
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
        char buf[40];
        // to_chars writes no terminating zero, so the view below must take its length from
        // res.ptr. The shortest form of a double fits well within 40 characters.
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        if (std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)).find('e') ==
            std::string_view::npos)
            return static_cast<std::int64_t>(v);
    }
    return v;
}

// Both arguments are evaluated before the call, so callers that read an optional must guard the
// value as well as the flag, as FieldsJson does with its conditional expressions.
Json Number(bool have, double v) {
    return have ? Number(v) : Json(nullptr);
}

/// The texts in a report are UTF-8 (files are converted where they are read, file names by
/// DisplayUtf8); should one not be, it is replaced, never the report lost.
std::string Dump(const Json& j, int indent = 2) {
    // With a negative indent the library writes everything on one line and no newline is added
    // here; the JSON Lines functions append their own. Without the replace handler, a string that
    // is not UTF-8 would make dump throw.
    return j.dump(indent, ' ', false, Json::error_handler_t::replace) + (indent >= 0 ? "\n" : "");
}

// The precision in "%.2d" pads with zeros, so month 3 prints as "03".
std::string DateText(const EventDate& d) {
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
}

// The result of the conversion is not looked at: the options promise that each start text is a
// number, and this must be called only for such texts.
double NumberOf(const std::string& text) {
    double v = 0;
    TryStrToFloat(text, v);
    return v;
}

// Built from the options alone, so FitErrorJsonLine can still say which table and settings were
// asked for when there is no result.
Json FitInputs(const FitOptions& o) {
    Json j;
    j["command"] = "fit";
    j["sources"] = DisplayUtf8(o.sources);
    j["observers"] = DisplayUtf8(o.observers);
    j["table"] = DisplayUtf8(o.table);
    j["height_km"] = o.heightKm;
    j["scans"] = o.scans;
    j["batches"] = o.batches;
    j["exclude"] = o.exclude;
    // The start is echoed as numbers, not as typed. A start without phi keeps its "phi_deg" key
    // with null, so it differs from no start at all, where "start" itself is null.
    if (o.startGiven) {
        Json start;
        start["x_km"] = Number(NumberOf(o.startX));
        start["y_km"] = Number(NumberOf(o.startY));
        start["phi_deg"] = o.startPhi ? Number(NumberOf(*o.startPhi)) : Json(nullptr);
        j["start"] = start;
    } else {
        j["start"] = nullptr;
    }
    j["contour_first"] = o.contourFirst;
    j["auto"] = o.autoFit;
    // These settings act on the automatic fit only, so a report of plain scans does not list them.
    // A sigma of 0 means that none was stated and the table's resolution applies; it is written as
    // null so that it is not read as an error of zero seconds.
    if (o.autoFit) {
        j["sigma_s"] = o.sigmaSec > 0 ? Number(o.sigmaSec) : Json(nullptr);
        j["draws"] = o.draws;
        j["free_height"] = o.freeHeight;
        j["fixed_height"] = o.fixedHeight;
        j["height_sigma_km"] = Number(o.heightSigmaKm);
        j["range_sigma_km"] = Number(o.rangeSigmaKm);
        j["geometry"] = o.flatGeometry ? "flat" : "earth";
        j["keep_outliers"] = o.keepOutliers;
    }
    j["workdir"] = o.workDir.empty() ? Json(nullptr) : Json(DisplayUtf8(o.workDir));
    return j;
}

/// The orbit objects of the reports: "geocentric", "orbit", their "..._sigma" siblings with
/// the same keys (null without draws), "radiant_spread_deg", "shower" (the member or null), the
/// table's title and the nearest showers.
void OrbitObjects(Json& j, const FittedOrbit& f, const ShowerTable* table) {
    const MeteorOrbit& o = f.orbit;
    const std::optional<OrbitSpread>& s = f.spread;
    // One lambda fills both the values and their sigmas, which keeps the two key sets identical.
    // The test on s comes before any use of s->, so a missing spread gives null for the sigma
    // object as a whole.
    const auto geocentric = [&](bool sigma) -> Json {
        if (!o.ok || (sigma && !s)) return nullptr;
        Json g;
        g["ra_deg"] = Number(sigma ? s->raGeoDeg : o.raGeoDeg);
        g["dec_deg"] = Number(sigma ? s->decGeoDeg : o.decGeoDeg);
        g["vg_kms"] = Number(sigma ? s->vgKms : o.vgKms);
        g["lambda_g_deg"] = Number(sigma ? s->lambdaGDeg : o.lambdaGDeg);
        g["beta_g_deg"] = Number(sigma ? s->betaGDeg : o.betaGDeg);
        g["sol_lon_deg"] = Number(sigma ? s->solLonDeg : o.solLonDeg);
        return g;
    };
    // Works like the lambda above for the orbital elements. Whether the aphelion exists is decided
    // by the nominal orbit in both passes: if that orbit is unbound, the sigma of Q is null too,
    // even where the spread holds a number.
    const auto orbit = [&](bool sigma) -> Json {
        if (!o.ok || (sigma && !s)) return nullptr;
        Json e;
        e["a_au"] = Number(sigma ? s->aAu : o.aAu);
        e["e"] = Number(sigma ? s->e : o.e);
        e["q_au"] = Number(sigma ? s->qAu : o.qAu);
        // An unbound orbit has no aphelion: null (Number gives null for +inf).
        e["Q_au"] = Number(std::isfinite(o.bigQAu), sigma ? s->bigQAu : o.bigQAu);
        e["i_deg"] = Number(sigma ? s->iDeg : o.iDeg);
        e["omega_deg"] = Number(sigma ? s->omegaDeg : o.omegaDeg);
        e["node_deg"] = Number(sigma ? s->nodeDeg : o.nodeDeg);
        e["tj"] = Number(sigma ? s->tj : o.tj);
        return e;
    };
    j["geocentric"] = geocentric(false);
    j["geocentric_sigma"] = geocentric(true);
    j["orbit"] = orbit(false);
    j["orbit_sigma"] = orbit(true);
    // The RMS arc of the draws' radiants about their mean, the one-sigma radius of the
    // membership test.
    j["radiant_spread_deg"] = o.ok && s ? Number(s->radiantDeg) : Json(nullptr);
    // The same message field serves two cases: the reason there is no orbit, or a caution about
    // the year beside an orbit that is still reported. At most one of the two keys appears.
    if (!o.ok) {
        j["orbit_message"] = o.message;
    } else if (o.dubiousYear) {
        j["orbit_warning"] = o.message;
    }
    // Reads the shower's row through c.index, so the table passed in must be the one the
    // comparison ran against, with its rows in the same order. It dereferences table and may be
    // called only when that is not null.
    const auto candidate = [&](const ShowerCandidate& c) -> Json {
        const Shower& sh = table->showers[c.index];
        Json m;
        m["code"] = sh.code;
        m["iau_no"] = sh.iauNo;
        m["name"] = sh.name;
        m["radiant_dist_deg"] = Number(c.radiantDistDeg);
        m["radius_deg"] = Number(c.radiusDeg);
        m["radiant_frame"] = c.sunCentred ? "sun_centred_ecliptic" : "drifted";
        m["dvg_kms"] = Number(c.dvgKms);
        m["dvg_pct"] = Number(c.dvgPct);
        m["dvg_allowed_kms"] = Json::array({Number(c.vgLowKms), Number(c.vgHighKms)});
        m["d_sol_lon_deg"] = Number(c.dSolLonDeg);
        m["outside_period_deg"] = Number(c.outsidePeriodDeg);
        m["in_period"] = c.inSolLon;
        m["radiant_ok"] = c.inRadiant;
        m["vg_ok"] = c.inVg;
        m["member"] = c.member;
        m["reasons"] = ReasonKeys(c);
        m["why"] = ReasonText(c);
        // Null without a full shower orbit; a shower row without one gets that of its mean
        // radiant ("orbit_from_radiant").
        m["d_sh"] = Number(c.dSH);
        m["d_d"] = Number(c.dD);
        m["d_h"] = Number(c.dH);
        m["orbit_from_radiant"] = sh.orbitFromRadiant;
        return m;
    };
    // Without a table no member is looked up, which also keeps the lambda above from being called
    // with a null table.
    const ShowerCandidate* member = table ? f.Member() : nullptr;
    j["shower"] = member ? candidate(*member) : Json(nullptr);
    // "nearest_showers" is written only when there is a table; without one the key is absent
    // rather than null or an empty array.
    if (table) {
        j["shower_table"] = table->title;
        Json nearest = Json::array();
        for (const ShowerCandidate& c : f.showers.nearest) nearest.push_back(candidate(c));
        j["nearest_showers"] = nearest;
    } else {
        j["shower_table"] = nullptr;
    }
}

// Shared by the best trail, the alternatives and the outlier's two trails, so a key added here
// appears in all of those places.
Json TrailJson(const fit::Trail& t) {
    Json j;
    j["lon_deg"] = Number(t.lonDeg);
    j["lat_deg"] = Number(t.latDeg);
    j["z_km"] = Number(t.zKm);
    j["x_km"] = Number(t.xKm);
    j["y_km"] = Number(t.yKm);
    j["phi_deg"] = Number(t.phiDeg);
    j["theta_deg"] = Number(t.thetaDeg);
    j["vel_kms"] = Number(t.velKms);
    j["t0_s"] = Number(t.t0Sec);
    j["chi2"] = Number(t.chi2);
    return j;
}

/// The speeds of the fit's motion, each with its one-sigma, and the test between the models.
Json KinematicsJson(const fit::Kinematics& k) {
    Json kin;
    kin["model"] = k.decelerating ? "decelerating" : "constant";
    kin["v_mirror_kms"] = Number(k.mirrorSpeedKms);
    kin["v_mirror_sigma_kms"] = Number(k.mirrorSpeedSigmaKms);
    kin["v_initial_kms"] = Number(k.initialSpeedKms);
    kin["v_initial_sigma_kms"] = Number(k.initialSpeedSigmaKms);
    kin["v_inf_kms"] = Number(k.infinitySpeedKms);
    kin["v_inf_sigma_kms"] = Number(k.infinitySpeedSigmaKms);
    kin["decel_kms2"] = Number(k.decelKms2);
    kin["decel_sigma_kms2"] = Number(k.decelSigmaKms2);
    kin["delta_chi2"] = Number(k.deltaChi2);
    return kin;
}

/// The automatic fit's choice of motion, timing error and removed outlier in the text report.
void AutoFitLines(const fit::FitOutcome& a, std::string& s) {
    // A stated sigma was given by the user and has no error of its own, so it prints alone; an
    // estimated one prints with its error and the name of its source. The JSON follows the same
    // rule by making "sigma_sigma_s" null.
    const fit::Kinematics& k = a.kinematics;
    s += Format("auto fit  motion %s (delta chi2 %.2f)\n",
                k.decelerating ? "decelerating" : "constant speed", k.deltaChi2);
    // The speeds themselves stand once, in the answer's block ("best trail").
    if (a.sigmaSource == "stated")
        s += Format("  sigma     = %.4f s (stated)\n", a.sigmaSec);
    else
        s += Format("  sigma     = %.4f +- %.4f s (%s)\n", a.sigmaSec, a.sigmaSigmaSec,
                    a.sigmaSource);
    // An outlier that was found but kept is not mentioned in the text; the JSON reports it in
    // either case, with "removed" telling the two apart.
    if (a.outlier && a.outlier->removed)
        s += Format("  outlier   %s left out (delta chi2 %.1f; --keep-outliers keeps it)\n",
                    a.outlier->label, a.outlier->deltaChi2);
}

Json AutoFitJson(const fit::FitOutcome& a) {
    Json j;
    j["geometry"] = a.OnEarth() ? "earth" : "flat";
    // The trail is held in a named object because items() only refers to it; iterating over
    // items() of a temporary could leave the loop reading a destroyed object. Its keys are copied
    // to the top level of this object, not nested.
    const Json best = TrailJson(a.trail);
    for (const auto& [key, value] : best.items()) j[key] = value;
    j["chi2_data"] = Number(a.chi2Data);
    j["dof"] = a.dof;
    j["sigma_s"] = Number(a.sigmaSec);
    // With no degrees of freedom the residuals cannot tell the size of the timing error, so the
    // posterior sigma is null instead of a meaningless figure.
    j["sigma_posterior_s"] = a.dof > 0 ? Number(a.sigmaPosteriorSec) : Json(nullptr);
    j["sigma_source"] = a.sigmaSource;
    j["sigma_sigma_s"] = a.sigmaSource == "stated" ? Json(nullptr) : Number(a.sigmaSigmaSec);
    j["kinematics"] = KinematicsJson(a.kinematics);
    j["outlier_removed"] = a.outlier.has_value() && a.outlier->removed;
    j["n_echoes"] = a.nEchoes;
    j["n_ranged"] = a.nRanged;
    Json echoes = Json::array();
    for (const fit::Echo& e : a.echoes) {
        Json row;
        row["pair"] = e.label;
        row["combination"] = e.comb;
        row["observed_s"] = Number(e.observedSec);
        row["model_s"] = Number(e.modelSec);
        row["residual_s"] = Number(e.residualSec);
        row["sigma_s"] = Number(e.sigmaSec);
        row["lon_deg"] = Number(e.lonDeg);
        row["lat_deg"] = Number(e.latDeg);
        row["z_km"] = Number(e.zKm);
        // Echoes without a measured range keep both range keys as null, so that the rows have the
        // same keys throughout.
        row["ranged"] = e.ranged;
        row["range_km"] = e.ranged ? Number(e.rangeKm) : Json(nullptr);
        row["model_range_km"] = e.ranged ? Number(e.modelRangeKm) : Json(nullptr);
        echoes.push_back(row);
    }
    j["echoes"] = echoes;
    Json alts = Json::array();
    for (const fit::Alternative& alt : a.alternatives) {
        Json t = TrailJson(alt.trail);
        t["delta_chi2"] = Number(alt.deltaChi2);
        alts.push_back(t);
    }
    j["alternatives"] = alts;
    // The object is present whenever the fit singled out an echo, removed or not. "without" is
    // filled in both cases, while "with" is filled only after a removal, when the trail that
    // includes the echo is no longer the answer.
    if (a.outlier) {
        Json out;
        out["pair"] = a.outlier->label;
        out["delta_chi2"] = Number(a.outlier->deltaChi2);
        out["without"] = TrailJson(a.outlier->without);
        out["dof_without"] = a.outlier->dofWithout;
        out["removed"] = a.outlier->removed;
        out["with"] = a.outlier->removed ? TrailJson(a.outlier->withIt) : Json(nullptr);
        j["outlier"] = out;
    } else {
        j["outlier"] = nullptr;
    }
    return j;
}

/// The spreads of a fit: {"x_km", "y_km", "z_km" (null when the height was held),
/// "phi_deg", "theta_deg", "vel_kms", "radiant_deg"}.
Json SpreadsJson(const fit::FitOutcome& a) {
    if (!a.sigma) return nullptr;
    const fit::Spreads& u = *a.sigma;
    Json spread;
    spread["x_km"] = Number(u.xKm);
    spread["y_km"] = Number(u.yKm);
    // A held height was not fitted, so it has no spread; writing the number would suggest that the
    // data had determined it.
    spread["z_km"] = a.heightHeld ? Json(nullptr) : Number(u.zKm);
    spread["phi_deg"] = Number(u.phiDeg);
    spread["theta_deg"] = Number(u.thetaDeg);
    spread["vel_kms"] = Number(u.velKms);
    spread["radiant_deg"] = Number(u.radiantDeg);
    return spread;
}

/// The fields' block: the trail fields and "cal Techo"'s figures there, the place under the
/// drawn mirror point (the radiant's).
Json FieldsJson(const FitReport& r) {
    // The block is written in full even for an empty report: a missing part gives null values
    // under the usual keys. The zeros in the conditionals are placeholders that Number drops,
    // because its flag is false in exactly those cases.
    const bool t = r.fields.has_value();
    const bool rad = r.radiant.has_value();
    // Needs two tests, as 1/bLsq can be missing although the fields themselves are there. The
    // first test must precede the second, which dereferences the fields.
    const bool inv = t && r.fields->invBLsq;
    Json trail;
    trail["x_km"] = Number(t, t ? r.fields->xKm : 0);
    trail["y_km"] = Number(t, t ? r.fields->yKm : 0);
    trail["z_km"] = Number(t, t ? r.fields->zKm : 0);
    trail["lon_deg"] = Number(rad, rad ? r.radiant->lonDeg : 0);
    trail["lat_deg"] = Number(rad, rad ? r.radiant->latDeg : 0);
    trail["phi_deg"] = Number(t, t ? r.fields->phiDeg : 0);
    trail["theta_deg"] = Number(t, t ? r.fields->thetaDeg : 0);
    trail["zansa"] = Number(t, t ? r.fields->figures.zansa : 0);
    trail["vel_kms"] = Number(t, t ? r.fields->figures.vel : 0);
    trail["vlsq_kms"] = Number(t, t ? r.fields->figures.VLsq : 0);
    trail["inv_blsq_kms"] = Number(inv, inv ? *r.fields->invBLsq : 0);
    return trail;
}

/// A fit model's answer as "trail": the keys of the fields' block (the flat frame's figures
/// VLsq and 1/bLsq null) with the fit's own numbers, then "model", "sigma" and "kinematics".
Json FitTrailJson(const fit::FitOutcome& a) {
    // Keys and their order up to "inv_blsq_kms" must stay in step with FieldsJson, since a reader
    // finds either block under "trail".
    const fit::Trail& b = a.trail;
    Json trail;
    trail["x_km"] = Number(b.xKm);
    trail["y_km"] = Number(b.yKm);
    trail["z_km"] = Number(b.zKm);
    trail["lon_deg"] = Number(b.lonDeg);
    trail["lat_deg"] = Number(b.latDeg);
    trail["phi_deg"] = Number(b.phiDeg);
    trail["theta_deg"] = Number(b.thetaDeg);
    trail["zansa"] = a.zansa ? Number(*a.zansa) : Json(nullptr);
    trail["vel_kms"] = Number(b.velKms);
    trail["vlsq_kms"] = nullptr;
    trail["inv_blsq_kms"] = nullptr;
    trail["model"] = fit::ModelName(a.model);
    trail["sigma"] = SpreadsJson(a);
    trail["kinematics"] = KinematicsJson(a.kinematics);
    return trail;
}

/// "  name   =  value +- sigma unit" for the text's fit block.
std::string PlusMinus(const char* name, double v, double sigma, bool haveSigma, const char* fmt,
                      const char* unit) {
    // The value keeps the width of fmt so that the column lines up, while the sigma is trimmed of
    // its padding. With "%8.3f", z = 95 and sigma 0.25 give "  z      =   95.000 +- 0.250 km".
    std::string l = Format("  %-6s = ", name) + Format(fmt, v);
    if (haveSigma) l += " +- " + Trim(Format(fmt, sigma));
    return l + " " + unit;
}

/// The text's block of the trail fields and "cal Techo"'s figures there.
std::string FieldsText(const FitReport& r) {
    if (!r.fields) return "  none: the model fields hold no trail\n";
    std::string s;
    const auto line = [&s](const std::string& l) { s += l + "\n"; };
    const TrailReport& t = *r.fields;
    const auto& f = t.figures;
    // Longitude and latitude come from the radiant, not from the fields. Without a radiant both
    // suffixes stay empty and the x and y lines end after "km".
    std::string lon, lat;
    if (r.radiant) {
        lon = Format("   lon=%12.7f", r.radiant->lonDeg);
        lat = Format("   lat=%12.7f", r.radiant->latDeg);
    }
    line("  x      = " + t.xText + " km" + lon);
    line("  y      = " + t.yText + " km" + lat);
    line("  z      = " + t.zText + " km");
    line("  phi    = " + t.phiText + " deg");
    line("  theta  = " + t.thetaText + " deg");
    line(Format("  zansa  = %15.7e", f.zansa));
    line(Format("  vel    = %8.2f km/s", f.vel));
    line(Format("  VLsq   = %8.2f km/s", f.VLsq));
    // When the reciprocal is missing, the line shows bLsq itself so that the user can see the
    // figure it would have come from.
    if (t.invBLsq) {
        line(Format("  1/bLsq = %8.2f km/s", *t.invBLsq));
    } else {
        line(Format("  1/bLsq = none (bLsq = %8.2f)", f.bLsq));
    }
    return s;
}

/// The text's block of a fit model's answer: its place, direction and speeds with their
/// one-sigma spreads.
std::string FitAnswerText(const fit::FitOutcome& a) {
    std::string s;
    const auto line = [&s](const std::string& l) { s += l + "\n"; };
    const fit::Trail& b = a.trail;
    const bool u = a.sigma.has_value();
    // Without spreads this is a default object whose contents are not printed: each PlusMinus call
    // gets u, which suppresses the sigma, and the radiant spread line is skipped. The same flag
    // also hides the sigmas of the speeds.
    const fit::Spreads sg = u ? *a.sigma : fit::Spreads{};
    const fit::Kinematics& k = a.kinematics;
    line(std::string("best trail (") + fit::ModelName(a.model) + " fit):");
    line(PlusMinus("lon", b.lonDeg, sg.lonDeg, u, "%12.7f", "deg"));
    line(PlusMinus("lat", b.latDeg, sg.latDeg, u, "%12.7f", "deg"));
    // The height has a second condition: it prints without a sigma when it was held, even if the
    // other quantities have one.
    line(PlusMinus("z", b.zKm, sg.zKm, u && !a.heightHeld, "%8.3f", "km"));
    line(PlusMinus("x", b.xKm, sg.xKm, u, "%8.3f", "km"));
    line(PlusMinus("y", b.yKm, sg.yKm, u, "%8.3f", "km"));
    line(PlusMinus("phi", b.phiDeg, sg.phiDeg, u, "%8.3f", "deg"));
    line(PlusMinus("theta", b.thetaDeg, sg.thetaDeg, u, "%8.3f", "deg"));
    line(PlusMinus("vel", k.mirrorSpeedKms, k.mirrorSpeedSigmaKms, u, "%8.2f",
                   "km/s (at the mirror point)"));
    line(PlusMinus("v_init", k.initialSpeedKms, k.initialSpeedSigmaKms, u, "%8.2f",
                   "km/s (at the first echo)"));
    line(PlusMinus("v_inf", k.infinitySpeedKms, k.infinitySpeedSigmaKms, u, "%8.2f", "km/s"));
    line(PlusMinus("decel", k.decelKms2, k.decelSigmaKms2, u, "%8.3f",
                   k.decelerating ? "km/s^2" : "km/s^2 (constant speed)"));
    if (u) line(Format("  radiant spread %.2f deg", sg.radiantDeg));
    if (a.zansa) line(Format("  zansa  = %15.7e", *a.zansa));
    return s;
}

}  // namespace

std::string FitText(const FitOptions& o, const FitReport& r) {
    std::string s;
    const auto line = [&s](const std::string& l) { s += l + "\n"; };
    line(Format("table     %s (%s JST)", DisplayUtf8(o.table), DateText(r.date)));
    line(Format("stations  %d sources, %d observers; %d combinations", r.nSource, r.nObserver,
                r.nSRcomb));
    line("combinations in echo-time order (--exclude takes these numbers):");
    for (const auto& c : r.combinationLines) line(c);
    line(Format("seed phi  %s deg (calculate); search height %d km", Trim(r.seedPhiText),
                o.heightKm));
    if (r.contourBestLine) line("contour   " + *r.contourBestLine);
    line("Memo9:");
    for (std::size_t b = 0; b < r.memo9.size(); ++b) line(r.memo9[b]);
    // Counts the batches that left no line in memo9: with 3 batches asked for and 1 line present
    // it prints "(2 of 3 batches gave no summary line)". The automatic fit is excluded because its
    // batches run only on request, so the default count of 1 would be reported as missing.
    if (!o.autoFit && r.memo9.size() < static_cast<std::size_t>(o.batches))
        line(Format("(%d of %d batches gave no summary line)",
                    o.batches - static_cast<int>(r.memo9.size()), o.batches));
    if (r.underdetermined)
        line(
            Format("underdetermined: %d checked combinations for the %d unknowns of a trail "
                   "(x, y, phi, time, speed): other trails fit them as well",
                   r.checkedCombinations, kTrailUnknowns));
    if (r.autoFit) AutoFitLines(*r.autoFit, s);
    // A fit's answer and the model fields can differ, so both blocks are printed, each under its
    // own heading. Otherwise the fields are the answer and stand alone under "best trail:".
    if (r.answer && r.answer->FromFit()) {
        // The fit's own answer, then the fields the scans would go on from.
        s += FitAnswerText(*r.answer);
        line("fields (km frame):");
    } else {
        line("best trail:");
    }
    s += FieldsText(r);
    if (r.radiant) {
        line(
            Format("radiant   RA =%8.4f h   DEC=%8.4f deg", r.radiant->raHours, r.radiant->decDeg));
    } else {
        line("radiant   none: no scan was accepted");
    }
    // The table is handed over as a plain pointer, null when none was loaded; it must be the table
    // that the orbit was compared with.
    if (r.orbit)
        for (const std::string& l : FittedOrbitLines(*r.orbit, r.showers ? &*r.showers : nullptr))
            line(l);
    return s;
}

namespace {

// The one place where the fit report's JSON is put together. FitJson, FitJsonLine and
// FitErrorJsonLine differ only in layout or in what they blank out afterwards, so a new key added
// here reaches all three.
Json FitJsonObject(const FitOptions& o, const FitReport& r) {
    Json j;
    j["inputs"] = FitInputs(o);
    j["memo9"] = r.memo9;
    const bool rad = r.radiant.has_value();
    // "fields" with --auto only, so that the scans' reports keep their keys: null when the
    // answer is the fields' own.
    if (r.answer && r.answer->FromFit()) {
        j["trail"] = FitTrailJson(*r.answer);
        j["fields"] = FieldsJson(r);
    } else {
        j["trail"] = FieldsJson(r);
        if (o.autoFit) j["fields"] = nullptr;
    }
    Json radiant;
    // Without a radiant the object stays, with null members, whereas the error line replaces the
    // whole object by null.
    radiant["ra_h"] = Number(rad, rad ? r.radiant->raHours : 0);
    radiant["dec_deg"] = Number(rad, rad ? r.radiant->decDeg : 0);
    j["radiant"] = radiant;
    // Fewer checked combinations than a trail has unknowns (few_echoes of the flags).
    j["underdetermined"] = r.underdetermined;
    if (o.autoFit) {
        // A null pointer means that an automatic fit was asked for but gave no outcome. The keys
        // below are still written, with null values and an empty list of flags.
        const fit::FitOutcome* a = r.autoFit ? &*r.autoFit : nullptr;
        j["uncertainty"] = a ? SpreadsJson(*a) : Json(nullptr);
        if (a && a->covariance) {
            const fit::Covariance& c = *a->covariance;
            Json cov;
            // The names give the order of both rows and columns: the entry in row i and column k
            // belongs to names[i] and names[k].
            cov["names"] = c.names;
            Json rows = Json::array();
            for (std::size_t i = 0; i < c.names.size(); ++i) {
                Json row = Json::array();
                for (std::size_t k = 0; k < c.names.size(); ++k) row.push_back(Number(c.At(i, k)));
                rows.push_back(row);
            }
            cov["matrix"] = rows;
            j["covariance"] = cov;
        } else {
            j["covariance"] = nullptr;
        }
        j["auto_fit"] = a ? AutoFitJson(*a) : Json(nullptr);
        j["flags"] = a ? Json(a->flags) : Json::array();
    }
    if (r.orbit) {
        OrbitObjects(j, *r.orbit, r.showers ? &*r.showers : nullptr);
    } else {
        // Only these six keys are set when there is no orbit; "shower_table" and "nearest_showers"
        // are left out, which is why FitErrorJsonLine adds them itself.
        for (const char* key : {"geocentric", "geocentric_sigma", "orbit", "orbit_sigma",
                                "radiant_spread_deg", "shower"})
            j[key] = nullptr;
    }
    return j;
}

}  // namespace

std::string FitJson(const FitOptions& o, const FitReport& r) {
    return Dump(FitJsonObject(o, r));
}

std::string FitJsonLine(const FitOptions& o, const FitReport& r) {
    // The compact dump has no newline of its own, and line breaks inside strings are escaped, so
    // one table takes exactly one line.
    return Dump(FitJsonObject(o, r), -1) + "\n";
}

std::string FitErrorJsonLine(const FitOptions& o, const std::string& message) {
    // The keys of a report with nothing in it, every one null but the inputs.
    Json j = FitJsonObject(o, FitReport{});
    // value refers to the element inside j, so the assignment changes the document in place.
    // Nested objects such as "radiant" collapse to a plain null.
    for (auto& [key, value] : j.items())
        if (key != "inputs") value = nullptr;
    if (o.autoFit)
        for (const char* key : {"uncertainty", "covariance", "auto_fit", "flags"}) j[key] = nullptr;
    // An empty report does not produce these two keys; adding them gives the error line the keys
    // of a report that had a shower table.
    for (const char* key : {"shower_table", "nearest_showers"}) j[key] = nullptr;
    j["error"] = DisplayUtf8(message);
    return Dump(j, -1) + "\n";
}

RadiantResult RunRadiant(const RadiantOptions& o) {
    // The date and time fields must already be on the JST clock; if --time carried an offset, that
    // conversion has been done in the options.
    UcelestialNew::TCelestial cel = UcelestialNew::JstRecord(o.latDeg, o.lonDeg, o.year, o.month,
                                                             o.day, o.hour, o.minute, o.second);
    RadiantResult r;
    // Whichever pair was typed is copied unchanged into the result and the other is computed, so
    // the printers can show both without knowing the direction. RADEC2HoiFukkaku is not passed the
    // radiant, so cel.RA and cel.Dec must be set before the call.
    if (o.toDirection) {
        r.raHours = o.a;
        r.decDeg = o.b;
        cel.RA = o.a;
        cel.Dec = o.b;
        UcelestialNew::RADEC2HoiFukkaku(cel, r.hoikakuDeg, r.fukkakuDeg);
    } else {
        r.hoikakuDeg = o.a;
        r.fukkakuDeg = o.b;
        // r.dist2 is passed only on this path; the other conversion does not touch it.
        UcelestialNew::HoiFukkaku2RADEC(cel, r.raHours, r.decDeg, o.a, o.b, r.dist2);
    }
    return r;
}

namespace {

/// The JST clock time of the conversion, as --time writes it.
std::string JstText(const RadiantOptions& o) {
    // "%6.3f" pads with a blank, not a zero: 5.25 s gives " 5.250", which the next step turns into
    // "05.250". From 10 s on the width is already full and nothing is replaced.
    std::string sec = Format("%6.3f", o.second);
    if (sec[0] == ' ') sec[0] = '0';
    return Format("%.4d-%.2d-%.2dT%.2d:%.2d:", o.year, o.month, o.day, o.hour, o.minute) + sec;
}

}  // namespace

std::string RadiantText(const RadiantOptions& o, const RadiantResult& r) {
    std::string s;
    s += Format("place      lat=%12.7f lon=%12.7f\n", o.latDeg, o.lonDeg);
    // If the user typed an offset, the given text is followed by the JST time it stands for;
    // otherwise the text is already JST and is shown once.
    s += "time       " + o.timeText + (o.timeOffsetGiven ? " = " + JstText(o) : std::string()) +
         " JST\n";
    s += Format("radiant    RA =%10.4f h    DEC    =%10.4f deg\n", r.raHours, r.decDeg);
    s += Format("direction  hoikaku=%10.4f deg  fukkaku=%10.4f deg\n", r.hoikakuDeg, r.fukkakuDeg);
    return s;
}

std::string RadiantJson(const RadiantOptions& o, const RadiantResult& r) {
    Json j;
    // A braced list whose elements are all pairs starting with a string becomes a JSON object. An
    // element of another shape would turn the whole list into an array.
    j["inputs"] = {{"command", "radiant"},
                   {"lat_deg", Number(o.latDeg)},
                   {"lon_deg", Number(o.lonDeg)},
                   {"time", o.timeText},
                   {"given", o.toDirection ? "radec" : "direction"}};
    j["radiant"] = {{"ra_h", Number(r.raHours)}, {"dec_deg", Number(r.decDeg)}};
    j["direction"] = {{"hoikaku_deg", Number(r.hoikakuDeg)}, {"fukkaku_deg", Number(r.fukkakuDeg)}};
    return Dump(j);
}

OrbitResult RunOrbit(const OrbitOptions& o, std::optional<ShowerTable> showers) {
    EventTime t;
    t.year = o.year;
    t.month = o.month;
    t.day = o.day;
    t.hour = o.hour;
    t.minute = o.minute;
    t.second = o.second;
    t.tzHours = o.tzHours;
    t.dut1Sec = o.dut1Sec;
    const MeteorSite site{o.lonDeg, o.latDeg, o.heightKm};
    // A typed right ascension is in hours while the reduction takes degrees, hence the factor 15:
    // 6.5 h becomes 97.5 deg. In the other case a and b are phi and theta and go through
    // unchanged; the draws below repeat the same choice and must match it.
    const MeteorOrbit orbit = o.byRadec
                                  ? OrbitFromRadec(site, o.a * 15.0, o.b, o.speedKms, t)
                                  : OrbitFromTrail(TrailSample{site, o.a, o.b, o.speedKms}, t);
    // The inputs' errors carried through the reduction by draws, as the fit's are.
    std::optional<OrbitSpread> spread;
    // Draws are made only around an orbit that could be computed, and only when at least one input
    // error was given.
    if (orbit.ok && o.errors.Any()) {
        const OrbitSpread sp = SpreadOfOrbits(OrbitsOfTypedDraws(
            site, o.byRadec, o.byRadec ? o.a * 15.0 : o.a, o.b, o.speedKms, t, o.errors, o.draws));
        // A scatter needs two usable draws at least; with fewer the spread stays empty and the
        // reports show no sigmas.
        if (sp.used >= 2) spread = sp;
    }
    OrbitResult r;
    // The table is moved into the result before the comparison, because showers no longer holds it
    // afterwards and the printers later look up the shower rows in r.showers.
    r.showers = std::move(showers);
    r.fitted =
        CompareWithShowers(orbit, spread, r.showers ? &*r.showers : nullptr, o.showers.settings);
    return r;
}

std::string OrbitText(const OrbitOptions& o, const OrbitResult& r) {
    std::string s;
    s +=
        Format("place     lat=%12.7f lon=%12.7f height=%9.3f km\n", o.latDeg, o.lonDeg, o.heightKm);
    const TimeScales& ts = r.fitted.orbit.time;
    // The sign is printed apart from the magnitude so that the offset always carries one: -3.5
    // gives "UTC-3.50 h" and 0 gives "UTC+0.00 h".
    s += Format("time      %s (UTC%s%s h) = %.4d-%.2d-%.2d %.2d:%.2d:%6.3f UTC\n", o.timeText,
                o.tzHours < 0 ? "-" : "+", Trim(Format("%8.2f", std::fabs(o.tzHours))), ts.utcYear,
                ts.utcMonth, ts.utcDay, ts.utcHour, ts.utcMinute, ts.utcSecond);
    s += Format("speed     %.3f km/s\n", o.speedKms);
    for (const std::string& l : FittedOrbitLines(r.fitted, r.showers ? &*r.showers : nullptr))
        s += l + "\n";
    return s;
}

std::string OrbitJson(const OrbitOptions& o, const OrbitResult& r) {
    const MeteorOrbit& m = r.fitted.orbit;
    Json j;
    Json in;
    in["command"] = "orbit";
    in["lat_deg"] = Number(o.latDeg);
    in["lon_deg"] = Number(o.lonDeg);
    in["height_km"] = Number(o.heightKm);
    in["time"] = o.timeText;
    in["tz_h"] = Number(o.tzHours);
    in["dut1_s"] = Number(o.dut1Sec);
    in["speed_kms"] = Number(o.speedKms);
    in["given"] = o.byRadec ? "radec" : "direction";
    // The key follows the way the direction was typed, so a reader can tell hours of right
    // ascension from degrees of phi by the name alone.
    in[o.byRadec ? "ra_h" : "phi_deg"] = Number(o.a);
    in[o.byRadec ? "dec_deg" : "theta_deg"] = Number(o.b);
    const TypedErrors& e = o.errors;
    // The error of the right ascension is in degrees although the value itself is given in hours,
    // hence "ra_deg" here beside "ra_h" above. Without errors the whole object is null, and the
    // number of draws is not listed as none were made.
    in["sigma"] = e.Any() ? Json{{o.byRadec ? "ra_deg" : "phi_deg", Number(e.aDeg)},
                                 {o.byRadec ? "dec_deg" : "theta_deg", Number(e.bDeg)},
                                 {"speed_kms", Number(e.speedKms)},
                                 {"position_km", Number(e.positionKm)},
                                 {"time_s", Number(e.timeSec)},
                                 {"draws", o.draws}}
                          : Json(nullptr);
    j["inputs"] = in;
    // The compass azimuth is 450 minus the counter-clockwise one, reduced to one turn: north 90
    // gives 0, east 0 gives 90 and west 180 gives 270. Starting from 450 instead of 90 keeps the
    // difference from going negative for azimuths up to 360, as fmod would keep a minus sign.
    if (m.ok) {
        j["apparent"] = {{"ra_deg", Number(m.raDateDeg)},
                         {"dec_deg", Number(m.decDateDeg)},
                         {"az_deg", Number(m.azDeg)},
                         {"az_convention", "counter-clockwise from east (east 0, north 90)"},
                         // The compass azimuth of the same radiant: from north through east.
                         {"az_compass_deg", Number(std::fmod(450.0 - m.azDeg, 360.0))},
                         {"alt_deg", Number(m.altDeg)},
                         {"speed_kms", Number(m.speedKms)}};
        j["inertial"] = {{"ra_deg", Number(m.raInfDateDeg)},
                         {"dec_deg", Number(m.decInfDateDeg)},
                         {"v_inf_kms", Number(m.vInfKms)}};
    } else {
        j["apparent"] = nullptr;
        j["inertial"] = nullptr;
    }
    OrbitObjects(j, r.fitted, r.showers ? &*r.showers : nullptr);
    return Dump(j);
}

std::optional<ShowerTable> LoadShowers(const ShowerOptions& o, const std::string& programFolder) {
    ShowerTable t;
    std::string msg;
    // A table named by the user must be readable: any failure raises InputError, with the option's
    // name in front so that the message points to it. There is no falling back to the shipped
    // table.
    if (!o.file.empty()) {
        if (!ReadShowerTable(o.file, t, msg)) throw InputError("--showers: " + msg);
        return t;
    }
    const std::string shipped = PathJoin(programFolder, kDefaultShowersFile);
    // A missing shipped table is not an error: the result is empty and the reports go on without a
    // shower comparison. If the file is there but cannot be read, the next step raises InputError
    // instead of dropping the comparison silently.
    if (!FileExists(shipped)) return std::nullopt;
    if (!ReadShowerTable(shipped, t, msg)) throw InputError(msg);
    return t;
}

}  // namespace melvo::cli
