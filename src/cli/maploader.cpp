// melvo-fit's side of the map plugin (cli/mapplugin.h): loads it once, from the folder of
// the running program only, and calls it.
#include <dlfcn.h>

#include <filesystem>

#include "cli/fitfiles.h"
#include "cli/mapplugin.h"
#include "common/errors.h"
#include "common/paths.h"

namespace melvo::cli {

namespace {

/// The plugin's path: beside the running program (a build tree), else in the private
/// library folder of its prefix (<prefix>/lib/melvo); never from the working folder or the
/// command line. The path beside the program when neither holds it, for the message.
std::string PluginPath() {
    const std::string folder = RunningProgramFolder();
    if (folder.empty())
        throw EPictureError(
            "cannot draw the map picture: the program's folder is unknown "
            "(/proc/self/exe cannot be read)");
    const std::string beside = PathJoin(folder, kMapPluginFile);
    if (FileExists(beside)) return beside;
    const std::string installed =
        PathJoin(PathJoin(folder, kInstalledPluginFolder), kMapPluginFile);
    if (FileExists(installed)) return std::filesystem::path(installed).lexically_normal().string();
    return beside;
}

/// The loaded plugin's handle (nullptr until LoadPlugin has loaded it).
void* pluginHandle = nullptr;

const MapPluginCalls& LoadPlugin() {
    const std::string path = PluginPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw EPictureError("cannot draw the map picture: " + path +
                            " is missing (it is built beside melvo-fit and installed in "
                            "lib/melvo of its prefix)");
    // Kept loaded for the program's lifetime.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw EPictureError("cannot draw the map picture: cannot load " + path + ": " +
                            (why ? why : "unknown error"));
    }
    pluginHandle = handle;
    void* entry = dlsym(handle, kMapPluginEntry);
    const MapPluginCalls* calls = entry ? reinterpret_cast<MapPluginEntry>(entry)() : nullptr;
    if (!calls || calls->version != kMapPluginVersion ||
        calls->sessionBytes != sizeof(session::Session) || !calls->prepare || !calls->write)
        throw EPictureError("cannot draw the map picture: " + path +
                            " belongs to another build of melvo-fit");
    return *calls;
}

/// The plugin, loaded on first use (also from several threads at once); a failed load is
/// tried again on the next call.
const MapPluginCalls& Plugin() {
    static const MapPluginCalls& calls = LoadPlugin();
    return calls;
}

}  // namespace

std::string MapPluginQtVersion() {
    try {
        Plugin();
    } catch (const std::exception&) {
        return "";
    }
    using QtVersionCall = const char* (*)();
    void* call = pluginHandle ? dlsym(pluginHandle, "qVersion") : nullptr;
    const char* v = call ? reinterpret_cast<QtVersionCall>(call)() : nullptr;
    return v ? v : "";
}

void RequireMapPictures() {
    Plugin();
}

void PrepareMapPictures() {
    Plugin().prepare();
}

void WriteFitMapPng(const std::string& path, session::Session& s, const ScanStore* contourMap,
                    const std::string& programFolder) {
    std::string message;
    switch (Plugin().write(path, s, contourMap, programFolder, message)) {
        case MapFailure::None:
            return;
        case MapFailure::Picture:
            throw EPictureError(message);
        case MapFailure::InOut:
            throw EInOutError(message);
        case MapFailure::Other:
            break;
    }
    throw std::runtime_error(message);
}

}  // namespace melvo::cli
