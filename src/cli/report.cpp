#include "cli/report.h"

#include "cli/json.h"
#include "common/format.h"
#include "common/parse.h"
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
