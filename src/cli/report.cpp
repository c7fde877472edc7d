#include "cli/report.h"

#include <cmath>

#include "cli/json.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "sky/ucelestialnew.h"

namespace melvo::cli {

namespace {

std::string DateText(const EventDate& d) {
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
}

double NumberOf(const std::string& text) {
    double v = 0;
    TryStrToFloat(text, v);
    return v;
}

void FitInputs(JsonWriter& j, const FitOptions& o) {
    j.BeginObject("inputs");
    j.String("command", "fit");
    j.String("sources", o.sources);
    j.String("observers", o.observers);
    j.String("table", o.table);
    j.Integer("height_km", o.heightKm);
    j.Integer("scans", o.scans);
    j.Integer("batches", o.batches);
    j.BeginArray("exclude");
    for (const int k : o.exclude) j.Integer({}, k);
    j.EndArray();
    if (o.startGiven) {
        j.BeginObject("start");
        j.Number("x_km", NumberOf(o.startX));
        j.Number("y_km", NumberOf(o.startY));
        if (o.startPhi) {
            j.Number("phi_deg", NumberOf(*o.startPhi));
        } else {
            j.Null("phi_deg");
        }
        j.EndObject();
    } else {
        j.Null("start");
    }
    j.Bool("contour_first", o.contourFirst);
    j.Bool("auto", o.autoFit);
    if (o.autoFit) {
        j.Number("sigma_s", o.sigmaSec);
        j.Integer("draws", o.draws);
        j.Bool("free_height", o.freeHeight);
    }
    if (o.workDir.empty()) {
        j.Null("workdir");
    } else {
        j.String("workdir", o.workDir);
    }
    j.EndObject();
}

void OrbitObjects(JsonWriter& j, const FittedOrbit& f, const ShowerTable* table) {
    const MeteorOrbit& o = f.orbit;
    const auto& s = f.spread;
    const auto geocentric = [&](const char* key, bool sigma) {
        if (!o.ok || (sigma && !s)) {
            j.Null(key);
            return;
        }
        j.BeginObject(key);
        j.Number("ra_deg", sigma ? s->raGeoDeg : o.raGeoDeg);
        j.Number("dec_deg", sigma ? s->decGeoDeg : o.decGeoDeg);
        j.Number("vg_kms", sigma ? s->vgKms : o.vgKms);
        j.Number("lambda_g_deg", sigma ? s->lambdaGDeg : o.lambdaGDeg);
        j.Number("beta_g_deg", sigma ? s->betaGDeg : o.betaGDeg);
        j.Number("sol_lon_deg", sigma ? s->solLonDeg : o.solLonDeg);
        if (sigma) j.Number("radiant_deg", s->radiantDeg);
        j.EndObject();
    };
    const auto orbit = [&](const char* key, bool sigma) {
        if (!o.ok || (sigma && !s)) {
            j.Null(key);
            return;
        }
        j.BeginObject(key);
        j.Number("a_au", sigma ? s->aAu : o.aAu);
        j.Number("e", sigma ? s->e : o.e);
        j.Number("q_au", sigma ? s->qAu : o.qAu);
        if (std::isfinite(o.bigQAu)) {
            j.Number("Q_au", sigma ? s->bigQAu : o.bigQAu);
        } else {
            j.Null("Q_au");  // unbound: no aphelion
        }
        j.Number("i_deg", sigma ? s->iDeg : o.iDeg);
        j.Number("omega_deg", sigma ? s->omegaDeg : o.omegaDeg);
        j.Number("node_deg", sigma ? s->nodeDeg : o.nodeDeg);
        j.Number("tj", sigma ? s->tj : o.tj);
        j.EndObject();
    };
    geocentric("geocentric", false);
    geocentric("geocentric_sigma", true);
    orbit("orbit", false);
    orbit("orbit_sigma", true);
    if (!o.ok) {
        j.String("orbit_message", o.message);
    } else if (o.dubiousYear) {
        j.String("orbit_warning", o.message);
    }
    const auto candidate = [&](std::string_view key, const ShowerCandidate& c) {
        const Shower& sh = table->showers[c.index];
        j.BeginObject(key);
        j.String("code", sh.code);
        j.Integer("iau_no", sh.iauNo);
        j.Number("radiant_dist_deg", c.radiantDistDeg);
        j.Number("dvg_pct", c.dvgPct);
        for (const auto& [name, d] :
             {std::pair<const char*, double>{"d_sh", c.dSH}, {"d_d", c.dD}, {"d_h", c.dH}}) {
            if (std::isnan(d)) {
                j.Null(name);
            } else {
                j.Number(name, d);
            }
        }
        j.EndObject();
    };
    const ShowerCandidate* member = table ? f.Member() : nullptr;
    if (member) {
        candidate("shower", *member);
    } else {
        j.Null("shower");
    }
    if (table) {
        j.String("shower_table", table->title);
        j.BeginArray("nearest_showers");
        for (const ShowerCandidate& c : f.showers.nearest) candidate({}, c);
        j.EndArray();
    } else {
        j.Null("shower_table");
    }
}

}  // namespace

std::string FitText(const FitOptions& o, const FitReport& r) {
    std::string s;
    const auto line = [&s](const std::string& l) { s += l + "\n"; };
    line(Format("table     %s (%s JST)", o.table, DateText(r.date)));
    line(Format("stations  %d sources, %d observers; %d combinations", r.nSource, r.nObserver,
                r.nSRcomb));
    line("combinations in echo-time order (--exclude takes these numbers):");
    for (const auto& c : r.combinationLines) line(c);
    line(Format("seed phi  %s deg (calculate); search height %d km", Trim(r.seedPhiText),
                o.heightKm));
    if (r.contourBestLine) line("contour   " + *r.contourBestLine);
    line("Memo9:");
    for (std::size_t b = 0; b < r.memo9.size(); ++b) line(r.memo9[b]);
    if (!o.autoFit && r.memo9.size() < static_cast<std::size_t>(o.batches))
        line(Format("(%d of %d batches gave no summary line)",
                    o.batches - static_cast<int>(r.memo9.size()), o.batches));
    line("best trail:");
    if (!r.trail) {
        line("  none: the model fields hold no trail");
    } else {
        const TrailReport& t = *r.trail;
        const auto& f = t.figures;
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
        if (t.invBLsq) {
            line(Format("  1/bLsq = %8.2f km/s", *t.invBLsq));
        } else {
            line(Format("  1/bLsq = none (bLsq = %8.2f)", f.bLsq));
        }
    }
    if (r.radiant) {
        line(
            Format("radiant   RA =%8.4f h   DEC=%8.4f deg", r.radiant->raHours, r.radiant->decDeg));
    } else {
        line("radiant   none: no scan was accepted");
    }
    if (r.orbit)
        for (const std::string& l : FittedOrbitLines(*r.orbit, r.showers ? &*r.showers : nullptr))
            line(l);
    return s;
}

std::string FitJson(const FitOptions& o, const FitReport& r) {
    JsonWriter j;
    j.BeginObject();
    FitInputs(j, o);
    j.BeginArray("memo9");
    for (const auto& l : r.memo9) j.String({}, l);
    j.EndArray();
    j.BeginObject("trail");
    const bool t = r.trail.has_value();
    const bool rad = r.radiant.has_value();
    const auto num = [&](const char* key, bool have, double v) {
        if (have) {
            j.Number(key, v);
        } else {
            j.Null(key);
        }
    };
    num("x_km", t, t ? r.trail->xKm : 0);
    num("y_km", t, t ? r.trail->yKm : 0);
    num("z_km", t, t ? r.trail->zKm : 0);
    num("lon_deg", rad, rad ? r.radiant->lonDeg : 0);
    num("lat_deg", rad, rad ? r.radiant->latDeg : 0);
    num("phi_deg", t, t ? r.trail->phiDeg : 0);
    num("theta_deg", t, t ? r.trail->thetaDeg : 0);
    num("zansa", t, t ? r.trail->figures.zansa : 0);
    num("vel_kms", t, t ? r.trail->figures.vel : 0);
    num("vlsq_kms", t, t ? r.trail->figures.VLsq : 0);
    num("inv_blsq_kms", t && r.trail->invBLsq, t && r.trail->invBLsq ? *r.trail->invBLsq : 0);
    j.EndObject();
    j.BeginObject("radiant");
    num("ra_h", rad, rad ? r.radiant->raHours : 0);
    num("dec_deg", rad, rad ? r.radiant->decDeg : 0);
    j.EndObject();
    if (r.autoFit) {
        const autofit::AutoFitResult& a = *r.autoFit;
        if (a.hasUncertainty) {
            const autofit::Uncertainty& u = a.uncertainty;
            j.BeginObject("uncertainty");
            j.Number("x_km", u.xKm);
            j.Number("y_km", u.yKm);
            if (o.freeHeight) {
                j.Number("z_km", u.zKm);
            } else {
                j.Null("z_km");  // the height was held fixed: it has no spread
            }
            j.Number("phi_deg", u.phiDeg);
            j.Number("theta_deg", u.thetaDeg);
            j.Number("vel_kms", u.velKms);
            j.Number("radiant_deg", u.radiantDeg);
            j.EndObject();
        } else {
            j.Null("uncertainty");
        }
        j.BeginArray("flags");
        for (const autofit::AutoFitFlag f : a.flags) j.String({}, autofit::FlagName(f));
        j.EndArray();
    }
    if (r.orbit) {
        OrbitObjects(j, *r.orbit, r.showers ? &*r.showers : nullptr);
    } else {
        for (const char* key : {"geocentric", "geocentric_sigma", "orbit", "orbit_sigma", "shower"})
            j.Null(key);
    }
    j.EndObject();
    return j.Text() + "\n";
}

RadiantResult RunRadiant(const RadiantOptions& o) {
    UcelestialNew::TCelestial cel = UcelestialNew::JstRecord(o.latDeg, o.lonDeg, o.year, o.month,
                                                             o.day, o.hour, o.minute, o.second);
    RadiantResult r;
    if (o.toDirection) {
        r.raHours = o.a;
        r.decDeg = o.b;
        cel.RA = o.a;
        cel.Dec = o.b;
        UcelestialNew::RADEC2HoiFukkaku(cel, r.hoikakuDeg, r.fukkakuDeg);
    } else {
        r.hoikakuDeg = o.a;
        r.fukkakuDeg = o.b;
        UcelestialNew::HoiFukkaku2RADEC(cel, r.raHours, r.decDeg, o.a, o.b, r.dist2);
    }
    return r;
}

std::string RadiantText(const RadiantOptions& o, const RadiantResult& r) {
    std::string s;
    s += Format("place      lat=%12.7f lon=%12.7f\n", o.latDeg, o.lonDeg);
    s += "time       " + o.timeText + " JST\n";
    s += Format("radiant    RA =%10.4f h    DEC    =%10.4f deg\n", r.raHours, r.decDeg);
    s += Format("direction  hoikaku=%10.4f deg  fukkaku=%10.4f deg\n", r.hoikakuDeg, r.fukkakuDeg);
    return s;
}

std::string RadiantJson(const RadiantOptions& o, const RadiantResult& r) {
    JsonWriter j;
    j.BeginObject();
    j.BeginObject("inputs");
    j.String("command", "radiant");
    j.Number("lat_deg", o.latDeg);
    j.Number("lon_deg", o.lonDeg);
    j.String("time", o.timeText);
    j.String("given", o.toDirection ? "radec" : "direction");
    j.EndObject();
    j.BeginObject("radiant");
    j.Number("ra_h", r.raHours);
    j.Number("dec_deg", r.decDeg);
    j.EndObject();
    j.BeginObject("direction");
    j.Number("hoikaku_deg", r.hoikakuDeg);
    j.Number("fukkaku_deg", r.fukkakuDeg);
    j.EndObject();
    j.EndObject();
    return j.Text() + "\n";
}

}  // namespace melvo::cli

namespace melvo::cli {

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
    const MeteorOrbit orbit = o.byRadec
                                  ? OrbitFromRadec(site, o.a * 15.0, o.b, o.speedKms, t)
                                  : OrbitFromTrail(TrailSample{site, o.a, o.b, o.speedKms}, t);
    OrbitResult r;
    r.showers = std::move(showers);
    r.fitted = CompareWithShowers(orbit, std::nullopt, r.showers ? &*r.showers : nullptr,
                                  o.showers.settings);
    return r;
}

std::string OrbitText(const OrbitOptions& o, const OrbitResult& r) {
    std::string s;
    s +=
        Format("place     lat=%12.7f lon=%12.7f height=%9.3f km\n", o.latDeg, o.lonDeg, o.heightKm);
    const TimeScales& ts = r.fitted.orbit.time;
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
    JsonWriter j;
    j.BeginObject();
    j.BeginObject("inputs");
    j.String("command", "orbit");
    j.Number("lat_deg", o.latDeg);
    j.Number("lon_deg", o.lonDeg);
    j.Number("height_km", o.heightKm);
    j.String("time", o.timeText);
    j.Number("tz_h", o.tzHours);
    j.Number("dut1_s", o.dut1Sec);
    j.Number("speed_kms", o.speedKms);
    j.String("given", o.byRadec ? "radec" : "direction");
    if (o.byRadec) {
        j.Number("ra_h", o.a);
        j.Number("dec_deg", o.b);
    } else {
        j.Number("phi_deg", o.a);
        j.Number("theta_deg", o.b);
    }
    j.EndObject();
    if (m.ok) {
        j.BeginObject("apparent");
        j.Number("ra_deg", m.raDateDeg);
        j.Number("dec_deg", m.decDateDeg);
        j.Number("az_deg", m.azDeg);
        j.Number("alt_deg", m.altDeg);
        j.Number("speed_kms", m.speedKms);
        j.EndObject();
        j.BeginObject("inertial");
        j.Number("ra_deg", m.raInfDateDeg);
        j.Number("dec_deg", m.decInfDateDeg);
        j.Number("v_inf_kms", m.vInfKms);
        j.EndObject();
    } else {
        j.Null("apparent");
        j.Null("inertial");
    }
    OrbitObjects(j, r.fitted, r.showers ? &*r.showers : nullptr);
    j.EndObject();
    return j.Text() + "\n";
}

std::optional<ShowerTable> LoadShowers(const ShowerOptions& o, const std::string& programFolder) {
    ShowerTable t;
    std::string msg;
    if (!o.file.empty()) {
        if (!ReadShowerTable(o.file, t, msg)) throw InputError("--showers: " + msg);
        return t;
    }
    const std::string shipped = PathJoin(programFolder, kEstablishedShowersFile);
    if (!FileExists(shipped)) return std::nullopt;
    if (!ReadShowerTable(shipped, t, msg)) throw InputError(msg);
    return t;
}

}  // namespace melvo::cli
