#pragma once
#include <string>

#include "export/scene.h"

/// GeoJSON (RFC 7946) of a scene: one FeatureCollection in WGS84 longitude, latitude order;
/// heights in metres as a third coordinate where the feature is in the air (stations and the
/// ground track have two).
namespace melvo::exporter {

/// Features, each with a "kind" property: "station" (Point; "role" "source" or "observer",
/// "name"), "trail" (LineString begin -> end, the direction of travel; the summary in its
/// properties), "trail_begin" and "trail_end" (Point), "specular" (Point; "label",
/// "echo_time_s", "model_time_s"), "echo_path" (LineString transmitter -> specular point ->
/// receiver), "ground_track" (LineString), "ellipse" (Polygon, counter-clockwise, when there
/// is one) and "alternative" (LineString, "alternative": true). Numbers are written so that
/// they read back as the same double.
std::string GeoJsonText(const Scene& scene);

/// Writes GeoJsonText to path whole or not at all (EInOutError naming the file and the reason).
void WriteGeoJson(const std::string& path, const Scene& scene);

}  // namespace melvo::exporter
