#pragma once
#include <memory>
#include <optional>
#include <string>

#include "cli/fitcommand.h"
#include "cli/options.h"
#include "export/scene.h"
#include "search/scanstore.h"
#include "session/session.h"

namespace melvo::cli {

/// The scene of the session's answer (exporter::SceneOfFit of Session::Answer), with the
/// table's date and event name and, when the fit's report is given, its orbit and shower;
/// none when there is no trail.
std::optional<exporter::Scene> FitScene(const session::Session& s,
                                        const FitReport* report = nullptr);

/// Writes the files the options name (--kml, --geojson, --map-png) for the session's fit,
/// each whole or not at all. contourMap is the residual map of the contour scan, when one
/// ran; report, when given, adds the orbit and shower to the KML and GeoJSON summaries. Raises
/// InputError when there is no trail to write, EInOutError when a file cannot be written (naming it
/// and the reason), EPictureError when the map cannot be drawn.
void WriteFitFiles(const FitOptions& options, session::Session& s, const ScanStore* contourMap,
                   const FitReport* report = nullptr);

/// Loads the plugin that draws the map picture (cli/mapplugin.h) from the program's folder,
/// once; EPictureError naming the plugin when it is missing or cannot be loaded.
void RequireMapPictures();

/// The version of Qt the map plugin runs on ("6.4.2"); "" when the plugin cannot be loaded.
std::string MapPluginQtVersion();

/// Makes ready for WriteFitMapPng on threads other than the caller's: the plugin is loaded
/// and the painting application is made here, on the calling thread (main's), when none
/// exists.
void PrepareMapPictures();

/// The map picture as the window draws it for the session's fit (see --map-png), encoded as
/// PNG and written to path; the map pictures are read from programFolder. Needs no display;
/// loads the plugin when RequireMapPictures has not.
void WriteFitMapPng(const std::string& path, session::Session& s, const ScanStore* contourMap,
                    const std::string& programFolder);

}  // namespace melvo::cli
