#include "export/scenebuild.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/angles.h"
#include "common/format.h"
#include "common/parse.h"
#include "model/caltecho.h"
#include "model/modeltables.h"
#include "sky/trailradiant.h"

namespace melvo::exporter {

namespace {

constexpr double kMetresPerKm = 1000.0;

/// A point of the flat frame in geographic coordinates.
GeoPoint ToGeo(double xKm, double yKm, double zKm, const Ulonlat::Tgeopos& origin) {
    Ulonlat::Tgeopos p;
    p.x = xKm;
    p.y = yKm;
    Ulonlat::XY2LonLat(p, origin);
    return {p.lon, p.lat, zKm * kMetresPerKm};
}

/// Compass bearing of a direction counter-clockwise from east.
double BearingDeg(double phiDeg) {
    const double b = std::fmod(90.0 - phiDeg, 360.0);
    return b < 0 ? b + 360.0 : b;
}

/// One specular point of a trail in the frame: the combination and its place.
struct FlatSpecular {
    int comb = 0;
    double alongKm = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
};

/// The model's specular points of the trail, in combination order; the tables are copies, so
/// the caller's combinations keep their computed ranges.
std::vector<FlatSpecular> SpecularPoints(const FlatTrail& t, const Ulonlat::Stations& stations,
                                         const UryuseiNew::SRcombTables& combs,
                                         const UryuseiNew::CombSelection& sel, bool sxrMode,
                                         double* modelVelKms = nullptr) {
    UryuseiNew::SRcombTables work = combs;
    UryuseiNew::ModelTables model;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // A combination the model leaves out keeps its old table values: NaN marks them.
    model.EnsureHigh(std::min(sel.Items(), combs.srComb.high()));
    for (int j = 1; j <= model.elMn.high(); ++j)
        model.elMn[j] = model.Mn.x[j] = model.Mn.y[j] = model.Mn.z[j] = nan;
    const UryuseiNew::TVector M{t.xKm, t.yKm, t.zKm, 0.0};
    const UryuseiNew::CalTechoFigures f = UryuseiNew::CalTecho(
        M, t.phiDeg, t.thetaDeg, stations, work, sel, sxrMode, model, "", nullptr);
    if (modelVelKms) *modelVelKms = f.vel;
    std::vector<FlatSpecular> out;
    const int n = std::min({sel.Items(), combs.nSRcomb, model.elMn.high()});
    for (int j = 1; j <= n; ++j) {
        if (!sel.checked[j] || !std::isfinite(model.elMn[j]) || !std::isfinite(model.Mn.x[j]))
            continue;
        out.push_back({j, model.elMn[j], model.Mn.x[j], model.Mn.y[j], model.Mn.z[j]});
    }
    return out;
}

/// The trail over the stretch of its specular points.
SceneTrail TrailOver(const FlatTrail& t, const std::vector<FlatSpecular>& sp,
                     const Ulonlat::Tgeopos& origin) {
    double lo = 0.0, hi = 0.0;
    if (!sp.empty()) {
        lo = hi = sp.front().alongKm;
        for (const FlatSpecular& s : sp) {
            lo = std::min(lo, s.alongKm);
            hi = std::max(hi, s.alongKm);
        }
    }
    const double ct = std::cos(t.thetaDeg * kDegToRad), st = std::sin(t.thetaDeg * kDegToRad);
    const double cp = std::cos(t.phiDeg * kDegToRad), sp2 = std::sin(t.phiDeg * kDegToRad);
    const auto at = [&](double s) {
        return ToGeo(t.xKm + s * ct * cp, t.yKm + s * ct * sp2, t.zKm - s * st, origin);
    };
    SceneTrail out;
    out.begin = at(lo);
    out.end = at(hi);
    out.mirror = ToGeo(t.xKm, t.yKm, t.zKm, origin);
    out.phiDeg = t.phiDeg;
    out.azimuthDeg = BearingDeg(t.phiDeg);
    out.thetaDeg = t.thetaDeg;
    out.velKms = t.velKms;
    return out;
}

std::string PairLabel(const UryuseiNew::TSRcomb& c, const Ulonlat::Stations& st) {
    const std::string id = Trim(c.ID);
    if (!id.empty()) return id;
    const auto name = [](const Ulonlat::StationTable& list, int count, int k) {
        return k >= 1 && k <= std::min(count, list.high()) ? list[k].name : std::to_string(k);
    };
    return name(st.sourceList, st.nSource, c.src) + "-" +
           name(st.observerList, st.nObserver, c.obs);
}

/// Where each station in use stands in the scene's list: the index of source k and of
/// observer k, -1 for none.
struct StationPlaces {
    std::vector<int> sourceAt, observerAt;

    static int At(const std::vector<int>& at, int k) {
        return k >= 1 && k < static_cast<int>(at.size()) ? at[static_cast<std::size_t>(k)] : -1;
    }
};

/// The stations in use into the scene: the sources, then the observers.
StationPlaces AddStations(const Ulonlat::Stations& st, Scene& scene) {
    StationPlaces places{
        std::vector<int>(static_cast<std::size_t>(st.sourceList.high()) + 1, -1),
        std::vector<int>(static_cast<std::size_t>(st.observerList.high()) + 1, -1)};
    for (int k = 1; k <= std::min(st.nSource, st.sourceList.high()); ++k) {
        const Ulonlat::Tgeopos& p = st.sourceList[k];
        if (!p.inUse) continue;
        places.sourceAt[k] = static_cast<int>(scene.stations.size());
        scene.stations.push_back({StationKind::Source, p.name, p.lon, p.lat});
    }
    for (int k = 1; k <= std::min(st.nObserver, st.observerList.high()); ++k) {
        const Ulonlat::Tgeopos& p = st.observerList[k];
        if (!p.inUse) continue;
        places.observerAt[k] = static_cast<int>(scene.stations.size());
        scene.stations.push_back({StationKind::Observer, p.name, p.lon, p.lat});
    }
    return places;
}

/// The specular points of the trail into the scene, each with its echo path from the
/// transmitter to the receiver (at its station when it is one in use, else at the
/// combination's own coordinates); times from the first point's.
void AddSpeculars(const std::vector<FlatSpecular>& sp, const FlatTrail& trail,
                  const Ulonlat::Stations& st, const UryuseiNew::SRcombTables& combs, bool sxrMode,
                  const StationPlaces& places, Scene& scene) {
    const Ulonlat::Tgeopos& origin = st.sourceList[1];
    for (const FlatSpecular& s : sp) {
        const UryuseiNew::TSRcomb& c = combs.srComb[s.comb];
        const UryuseiNew::TSRcomb& ref = combs.srComb[sp.front().comb];
        SpecularPoint p;
        p.label = PairLabel(c, st);
        p.echoTimeSec = c.techo - ref.techo;
        p.modelTimeSec = (s.alongKm - sp.front().alongKm) / trail.velKms;
        p.point = ToGeo(s.x, s.y, s.z, origin);
        p.source = sxrMode ? -1 : StationPlaces::At(places.sourceAt, c.src);
        p.observer = sxrMode ? -1 : StationPlaces::At(places.observerAt, c.obs);
        scene.speculars.push_back(p);

        PairPath path;
        path.label = p.label;
        path.specular = p.point;
        const auto ground = [&](int index, double xKm, double yKm) {
            if (index >= 0) {
                const SceneStation& t = scene.stations[static_cast<std::size_t>(index)];
                return GeoPoint{t.lonDeg, t.latDeg, 0.0};
            }
            return ToGeo(xKm, yKm, 0.0, origin);
        };
        path.transmitter = ground(p.source, c.srcX, c.srcY);
        path.receiver = ground(p.observer, c.obsX, c.obsY);
        scene.pairPaths.push_back(path);
    }
}

/// The alternative trails into the scene, each over the stretch of its own specular points.
void AddAlternatives(const FlatFit& fit, const Ulonlat::Stations& st,
                     const UryuseiNew::SRcombTables& combs, const UryuseiNew::CombSelection& sel,
                     bool sxrMode, Scene& scene) {
    int n = 0;
    for (const FlatAlternative& alt : fit.alternatives) {
        FlatTrail t = alt.trail;
        double v = 1.0;
        const std::vector<FlatSpecular> asp = SpecularPoints(t, st, combs, sel, sxrMode, &v);
        t.velKms = DrawingSpeed(t.velKms > 0 ? t.velKms : v);
        AlternativeTrail a;
        a.label = "alternative " + std::to_string(++n);
        a.note = alt.note;
        a.trail = TrailOver(t, asp, st.sourceList[1]);
        scene.alternatives.push_back(a);
    }
}

/// The scene's summary: the event, the trail's speed and radiant, and the fit's findings.
SceneSummary SummaryOf(const FlatFit& fit, const FlatTrail& trail, const Ulonlat::Tgeopos& origin) {
    SceneSummary sum;
    sum.eventName = fit.eventName;
    sum.timeText = EventTimeText(fit.date);
    sum.speedKms = trail.velKms;
    const EventDate& d = fit.date;
    const TrailRadiant r =
        RadiantOfTrail(trail.xKm, trail.yKm, trail.phiDeg, trail.thetaDeg, origin, d.year, d.month,
                       d.day, d.hour, d.minute, d.second);
    sum.raHours = r.raHours;
    sum.decDeg = r.decDeg;
    sum.flags = fit.flags;
    sum.orbit = fit.orbit;
    sum.shower = fit.shower;
    sum.lines = fit.summaryLines;
    return sum;
}

}  // namespace

MirrorCovariance DiagonalCovariance(double sigmaEastKm, double sigmaNorthKm) {
    return {sigmaEastKm * sigmaEastKm, 0.0, sigmaNorthKm * sigmaNorthKm};
}

std::vector<KmPoint> EllipseRingKm(double cxKm, double cyKm, const MirrorCovariance& cov, int n) {
    const double a = cov.ee, b = cov.en, c = cov.nn;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || a < 0 || c < 0) return {};
    const double det = a * c - b * b;
    const double scale = std::max(a, c);
    // Rounding may leave a singular matrix a hair below zero; a clearly negative one is no
    // covariance.
    if (det < -1e-12 * scale * scale) return {};
    const double mean = 0.5 * (a + c);
    const double half = std::hypot(0.5 * (a - c), b);
    const double major = std::sqrt(mean + half);
    const double minor = std::sqrt(std::max(0.0, mean - half));
    const double alpha = 0.5 * std::atan2(2.0 * b, a - c);
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    n = std::max(n, 4);
    std::vector<KmPoint> ring;
    ring.reserve(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k < n; ++k) {
        const double u = 2.0 * std::numbers::pi * k / n;
        const double p = major * std::cos(u), q = minor * std::sin(u);
        ring.push_back({cxKm + ca * p - sa * q, cyKm + sa * p + ca * q});
    }
    ring.push_back(ring.front());
    return ring;
}

std::string EventTimeText(const EventDate& d) {
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d JST", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
}

Scene BuildFlatScene(const Ulonlat::Stations& st, const UryuseiNew::SRcombTables& combs,
                     const UryuseiNew::CombSelection& sel, bool sxrMode, const FlatFit& fit) {
    Scene scene;
    const Ulonlat::Tgeopos& origin = st.sourceList[1];
    const StationPlaces places = AddStations(st, scene);

    FlatTrail trail = fit.trail;
    double modelVel = 1.0;
    const std::vector<FlatSpecular> sp = SpecularPoints(trail, st, combs, sel, sxrMode, &modelVel);
    trail.velKms = DrawingSpeed(trail.velKms > 0 ? trail.velKms : modelVel);
    scene.trail = TrailOver(trail, sp, origin);
    scene.groundBegin = {scene.trail.begin.lonDeg, scene.trail.begin.latDeg, 0.0};
    scene.groundEnd = {scene.trail.end.lonDeg, scene.trail.end.latDeg, 0.0};
    AddSpeculars(sp, trail, st, combs, sxrMode, places, scene);

    if (fit.covariance) {
        for (const KmPoint& k : EllipseRingKm(trail.xKm, trail.yKm, *fit.covariance, 72))
            scene.ellipse.push_back(ToGeo(k.x, k.y, trail.zKm, origin));
    }
    AddAlternatives(fit, st, combs, sel, sxrMode, scene);
    scene.summary = SummaryOf(fit, trail, origin);
    return scene;
}

}  // namespace melvo::exporter
