#pragma once
#include <cstddef>
#include <string>

#include "search/scanstore.h"
#include "session/session.h"

/// The map picture of melvo-fit (--map-png) is drawn by a plugin that lies beside the
/// program, so that the command loads Qt's libraries only when a picture is asked for. The
/// program hands the plugin its own session; both are built from the same sources.
namespace melvo::cli {

/// The plugin's file name, in the folder of the running program.
inline constexpr const char* kMapPluginFile = "melvo-fit-map.so";
/// The plugin's one exported function: returns its calls.
inline constexpr const char* kMapPluginEntry = "melvo_fit_map_plugin";
/// Raised whenever the calls below change their meaning.
inline constexpr int kMapPluginVersion = 1;

/// What went wrong in a call, so that the program raises the error the drawing raised.
enum class MapFailure : int { None = 0, Picture, InOut, Other };

struct MapPluginCalls {
    int version;               ///< kMapPluginVersion of the plugin's build
    std::size_t sessionBytes;  ///< sizeof(session::Session) of the plugin's build
    /// Makes the painting application on the calling thread when none exists.
    void (*prepare)();
    /// The map picture of the session's fit to path (see WriteFitMapPng); on failure the
    /// error's kind, with its message in message.
    MapFailure (*write)(const std::string& path, session::Session& s, const ScanStore* contourMap,
                        const std::string& programFolder, std::string& message);
};

using MapPluginEntry = const MapPluginCalls* (*)();

}  // namespace melvo::cli
