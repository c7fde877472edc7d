#include "export/summary.h"

#include <nlohmann/json.hpp>

#include "common/format.h"
#include "common/textfile.h"

namespace melvo::exporter {

namespace {

std::string Place(const GeoPoint& p) {
    return Format("lon %12.7f lat %11.7f height %8.3f km", p.lonDeg, p.latDeg, p.heightM / 1000.0);
}

}  // namespace

std::vector<std::string> SummaryLines(const Scene& scene) {
    const SceneSummary& s = scene.summary;
    const SceneTrail& t = scene.trail;
    std::vector<std::string> l;
    l.push_back("event      " + (s.eventName.empty() ? std::string("unknown") : s.eventName));
    l.push_back("time       " + (s.timeText.empty() ? std::string("unknown") : s.timeText));
    l.push_back("speed      " + (s.speedKms ? Format("%.2f km/s", *s.speedKms) : "unknown"));
    l.push_back("radiant    " + (s.raHours && s.decDeg
                                     ? Format("RA %.4f h  DEC %.4f deg", *s.raHours, *s.decDeg)
                                     : std::string("unknown")));
    l.push_back(Format("direction  azimuth %.3f deg (from north, clockwise), dip %.3f deg",
                       t.azimuthDeg, t.thetaDeg));
    l.push_back("mirror     " + Place(t.mirror));
    l.push_back("begin      " + Place(t.begin));
    l.push_back("end        " + Place(t.end));
    l.push_back(Format("echoes     %d specular points", static_cast<int>(scene.speculars.size())));
    std::string flags;
    for (const std::string& f : s.flags) flags += (flags.empty() ? "" : ", ") + f;
    l.push_back("flags      " + (flags.empty() ? std::string("none") : flags));
    for (const SummaryValue& v : s.orbit)
        l.push_back(Format("orbit      %s = %.6f%s%s", v.name.empty() ? v.key : v.name, v.value,
                           v.unit.empty() ? "" : " ", v.unit));
    if (s.shower) l.push_back("shower     " + *s.shower);
    for (const AlternativeTrail& a : scene.alternatives)
        l.push_back(Format("%-10s azimuth %.3f deg, dip %.3f deg, mirror %s%s%s", a.label,
                           a.trail.azimuthDeg, a.trail.thetaDeg, Place(a.trail.mirror),
                           a.note.empty() ? "" : "; ", a.note));
    for (const std::string& x : s.lines) l.push_back(x);
    return l;
}

std::string SummaryJson(const Scene& scene) {
    using nlohmann::json;
    const SceneSummary& s = scene.summary;
    const auto place = [](const GeoPoint& p) {
        return json{{"lon_deg", p.lonDeg}, {"lat_deg", p.latDeg}, {"height_m", p.heightM}};
    };
    const auto optional = [](const std::optional<double>& v) { return v ? json(*v) : json(); };
    json orbit = json::object();
    for (const SummaryValue& v : s.orbit) orbit[v.key] = v.value;
    json echoes = json::array();
    for (const SpecularPoint& p : scene.speculars) {
        json e = place(p.point);
        e["label"] = p.label;
        e["echo_time_s"] = p.echoTimeSec;
        e["model_time_s"] = p.modelTimeSec;
        echoes.push_back(e);
    }
    json alternatives = json::array();
    for (const AlternativeTrail& a : scene.alternatives)
        alternatives.push_back({{"label", a.label},
                                {"note", a.note},
                                {"mirror", place(a.trail.mirror)},
                                {"azimuth_deg", a.trail.azimuthDeg},
                                {"theta_deg", a.trail.thetaDeg}});
    const SceneTrail& t = scene.trail;
    const json doc = {
        {"event", s.eventName},
        {"time", s.timeText},
        {"speed_kms", optional(s.speedKms)},
        {"radiant", {{"ra_h", optional(s.raHours)}, {"dec_deg", optional(s.decDeg)}}},
        {"direction",
         {{"phi_deg", t.phiDeg}, {"azimuth_deg", t.azimuthDeg}, {"theta_deg", t.thetaDeg}}},
        {"mirror", place(t.mirror)},
        {"begin", place(t.begin)},
        {"end", place(t.end)},
        {"flags", s.flags},
        {"orbit", s.orbit.empty() ? json() : orbit},
        {"shower", s.shower ? json(*s.shower) : json()},
        {"echoes", echoes},
        {"alternatives", alternatives},
        {"lines", s.lines}};
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

void WriteSummaryPair(const std::string& jsonPath, const std::string& jsonText,
                      const std::string& textPath, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& x : lines) text += x + "\r\n";
    std::string json = jsonText;
    if (json.empty() || json.back() != '\n') json += '\n';
    WriteFilesAtomic({{jsonPath, json}, {textPath, text}});
}

}  // namespace melvo::exporter
