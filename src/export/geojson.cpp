#include "export/geojson.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "common/textfile.h"
#include "export/summary.h"

namespace melvo::exporter {

namespace {

using nlohmann::json;

json Position(const GeoPoint& p) {
    return json::array({p.lonDeg, p.latDeg, p.heightM});
}

json Ground(const GeoPoint& p) {
    return json::array({p.lonDeg, p.latDeg});
}

json Feature(json geometry, json properties) {
    return {{"type", "Feature"},
            {"geometry", std::move(geometry)},
            {"properties", std::move(properties)}};
}

json PointGeometry(json position) {
    return {{"type", "Point"}, {"coordinates", std::move(position)}};
}

json LineGeometry(const std::vector<GeoPoint>& points, bool ground) {
    json c = json::array();
    for (const GeoPoint& p : points) c.push_back(ground ? Ground(p) : Position(p));
    return {{"type", "LineString"}, {"coordinates", std::move(c)}};
}

json TrailProperties(const SceneTrail& t) {
    return {{"phi_deg", t.phiDeg},
            {"azimuth_deg", t.azimuthDeg},
            {"theta_deg", t.thetaDeg},
            {"vel_kms", t.velKms},
            {"mirror", Position(t.mirror)}};
}

json Optional(const std::optional<double>& v) {
    return v ? json(*v) : json(nullptr);
}

json SummaryProperties(const Scene& scene) {
    const SceneSummary& s = scene.summary;
    json orbit = json::object();
    for (const SummaryValue& v : s.orbit) orbit[v.key] = v.value;
    return {{"event", s.eventName},
            {"time", s.timeText},
            {"speed_kms", Optional(s.speedKms)},
            {"radiant", {{"ra_h", Optional(s.raHours)}, {"dec_deg", Optional(s.decDeg)}}},
            {"flags", s.flags},
            {"orbit", s.orbit.empty() ? json(nullptr) : orbit},
            {"shower", s.shower ? json(*s.shower) : json(nullptr)},
            {"summary", SummaryLines(scene)}};
}

}  // namespace

std::string GeoJsonText(const Scene& scene) {
    json features = json::array();
    for (const SceneStation& s : scene.stations)
        features.push_back(Feature(PointGeometry(json::array({s.lonDeg, s.latDeg})),
                                   {{"kind", "station"},
                                    {"role", s.kind == StationKind::Source ? "source" : "observer"},
                                    {"name", s.name}}));

    json trail = TrailProperties(scene.trail);
    trail["kind"] = "trail";
    trail["summary"] = SummaryProperties(scene);
    features.push_back(Feature(LineGeometry({scene.trail.begin, scene.trail.end}, false), trail));
    features.push_back(
        Feature(PointGeometry(Position(scene.trail.begin)), {{"kind", "trail_begin"}}));
    features.push_back(Feature(PointGeometry(Position(scene.trail.end)), {{"kind", "trail_end"}}));

    for (const SpecularPoint& p : scene.speculars)
        features.push_back(
            Feature(PointGeometry(Position(p.point)), {{"kind", "specular"},
                                                       {"label", p.label},
                                                       {"echo_time_s", p.echoTimeSec},
                                                       {"model_time_s", p.modelTimeSec}}));
    for (const PairPath& p : scene.pairPaths)
        features.push_back(Feature(LineGeometry({p.transmitter, p.specular, p.receiver}, false),
                                   {{"kind", "echo_path"}, {"label", p.label}}));
    features.push_back(Feature(LineGeometry({scene.groundBegin, scene.groundEnd}, true),
                               {{"kind", "ground_track"}}));

    if (!scene.ellipse.empty()) {
        json ring = json::array();
        for (const GeoPoint& p : scene.ellipse) ring.push_back(Position(p));
        features.push_back(Feature({{"type", "Polygon"}, {"coordinates", json::array({ring})}},
                                   {{"kind", "ellipse"}, {"sigma", 1}}));
    }
    for (const AlternativeTrail& a : scene.alternatives) {
        json props = TrailProperties(a.trail);
        props["kind"] = "alternative";
        props["alternative"] = true;
        props["label"] = a.label;
        props["note"] = a.note;
        features.push_back(Feature(LineGeometry({a.trail.begin, a.trail.end}, false), props));
    }

    const json doc = {{"type", "FeatureCollection"}, {"features", std::move(features)}};
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void WriteGeoJson(const std::string& path, const Scene& scene) {
    const std::string text = GeoJsonText(scene);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    WriteTextFileAtomic(path, lines);
}

}  // namespace melvo::exporter
