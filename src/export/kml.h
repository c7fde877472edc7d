#pragma once
#include <string>

#include "export/scene.h"

/// KML 2.2 (namespace http://www.opengis.net/kml/2.2) of a scene, for Google Earth, Marble
/// and GIS programs. Coordinates "lon,lat,alt" in degrees with 7 decimals (about 1 cm) and
/// metres with 1 decimal; colours aabbggrr.
namespace melvo::exporter {

inline constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";

/// Style ids and their colours (aabbggrr).
inline constexpr const char* kKmlSourceColour = "ff0000ff";    ///< transmitters: red
inline constexpr const char* kKmlObserverColour = "ffff0000";  ///< receivers: blue
inline constexpr const char* kKmlTrailColour = "ff00ffff";     ///< trail: yellow
inline constexpr const char* kKmlSpecularColour = "ff00ff00";  ///< specular points: green

/// The document: one description balloon with the summary (SummaryLines); styles; folders
/// "Stations" (transmitters and receivers in two styles, named, on the ground), "Trail" (the
/// trail as a 3-D line with altitudeMode absolute and its ends as points named "begin" and
/// "end", the meteor flying from begin to end, and the fitted mirror point), "Specular points"
/// (each named by its pair, with its echo times), "Echo paths" (transmitter -> specular point ->
/// receiver, one folder that can be hidden), "Ground track" (the trail's shadow, clamped to the
/// ground), "Uncertainty" (the mirror point's one-sigma ellipse, when there is one) and
/// "Alternatives" (when there are any, each flagged in its name and description). The point
/// styles name their icons relative to the document (./files/melvo-*.png, kmzfiles.h),
/// since viewers such as Marble draw no point placemark whose style has no icon.
std::string KmlText(const Scene& scene);

/// Writes KmlText to path (CR LF line ends) and the icons into files/ beside it, all whole or
/// none (EInOutError naming the file and the reason). Several KML files of one folder share
/// the icons.
void WriteKml(const std::string& path, const Scene& scene);

/// The KMZ of the scene: a ZIP archive of doc.kml (KmlText, CR LF) and the icons under
/// files/, all stored.
std::string KmzBytes(const Scene& scene);

/// Writes KmzBytes to path whole or not at all.
void WriteKmz(const std::string& path, const Scene& scene);

}  // namespace melvo::exporter
