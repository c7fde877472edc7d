// melvo-fit's side of the map plugin (cli/mapplugin.h): loads it once, from the folder of
// the running program only, and calls it.
#include <dlfcn.h>

#include <filesystem>

#include "cli/fitfiles.h"
#include "cli/mapplugin.h"
#include "common/errors.h"

namespace melvo::cli {

namespace {

/// The plugin's path beside the running program; never from the working folder or the
/// command line.
std::string PluginPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw EPictureError(std::string("cannot draw the map picture: the program's folder is "
                                        "unknown (/proc/self/exe: ") +
                            SystemErrorText(ec.value()) + ")");
    return (exe.parent_path() / kMapPluginFile).string();
}

const MapPluginCalls& LoadPlugin() {
    const std::string path = PluginPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw EPictureError("cannot draw the map picture: " + path +
                            " is missing (it is built and installed beside melvo-fit)");
    // Kept loaded for the program's lifetime.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw EPictureError("cannot draw the map picture: cannot load " + path + ": " +
                            (why ? why : "unknown error"));
    }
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
