#pragma once
#include <optional>
#include <string>
#include <vector>

/// What a fit gives to keep and share, in geographic coordinates: the plain record the KML and
/// GeoJSON writers turn into files. Longitude and latitude in degrees (east and north
/// positive), heights in metres above the frame's ground; the writers add nothing of their own.
namespace melvo::exporter {

struct GeoPoint {
    double lonDeg = 0.0;
    double latDeg = 0.0;
    double heightM = 0.0;
};

enum class StationKind { Source, Observer };

struct SceneStation {
    StationKind kind = StationKind::Source;
    std::string name;
    double lonDeg = 0.0;
    double latDeg = 0.0;
};

/// A straight trail over the stretch where it echoed: begin and end in the direction of
/// travel (the meteor passes begin first), the mirror point M between or beside them.
struct SceneTrail {
    GeoPoint begin, end, mirror;
    double phiDeg = 0.0;      ///< direction of travel, counter-clockwise from east
    double azimuthDeg = 0.0;  ///< the same as a compass bearing: clockwise from north, [0, 360)
    double thetaDeg = 0.0;    ///< dip below the horizontal, positive descending
    double velKms = 0.0;      ///< speed, km/s
};

/// One echoing pair: where its echo came from on the trail and when.
struct SpecularPoint {
    std::string label;          ///< the pair, "FUKUI-UTSUNOMIYA"
    double echoTimeSec = 0.0;   ///< observed, relative to the reference echo
    double modelTimeSec = 0.0;  ///< the trail's: along-trail distance from the reference / speed
    GeoPoint point;
    int source = -1;    ///< index into Scene::stations
    int observer = -1;  ///< index into Scene::stations
};

/// The path of one echo: transmitter on the ground -> specular point -> receiver on the ground.
struct PairPath {
    std::string label;
    GeoPoint transmitter, specular, receiver;
};

/// Another trail the fit could not rule out.
struct AlternativeTrail {
    std::string label;  ///< "alternative 1"
    std::string note;   ///< why it is listed ("delta chi2 2.1"); may be empty
    SceneTrail trail;
};

/// A named number of the summary (orbit elements, a shower's distance, ...).
struct SummaryValue {
    std::string key;   ///< machine name, "q_au"
    std::string name;  ///< for people, "perihelion distance"
    double value = 0.0;
    std::string unit;  ///< "AU", "deg", "" for none
};

/// The fit in a few lines, for the description balloon and the properties.
struct SceneSummary {
    std::string eventName;  ///< the table's event, "echo_20060801_2108_23"
    std::string timeText;   ///< local date and time as read, "2006-08-01 21:08:23 JST"
    std::optional<double> speedKms;
    std::optional<double> raHours, decDeg;  ///< the radiant
    std::vector<std::string> flags;         ///< machine names, "few_echoes"
    std::vector<SummaryValue> orbit;        ///< empty when no orbit was computed
    std::optional<std::string> shower;      ///< the shower it belongs to, when one was found
    std::vector<std::string> lines;         ///< further report lines shown as they are
};

struct Scene {
    std::vector<SceneStation> stations;
    SceneTrail trail;
    std::vector<SpecularPoint> speculars;  ///< in echo-time order, the reference first
    std::vector<PairPath> pairPaths;       ///< one per specular point, in the same order
    /// The trail's begin and end on the ground (height 0) under them.
    GeoPoint groundBegin, groundEnd;
    /// The mirror point's one-sigma ellipse, a closed ring (first point repeated last) at the
    /// mirror point's height; empty when the fit gave no spreads.
    std::vector<GeoPoint> ellipse;
    std::vector<AlternativeTrail> alternatives;
    SceneSummary summary;
};

}  // namespace melvo::exporter
