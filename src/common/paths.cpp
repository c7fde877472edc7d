#include "common/paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace melvo {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string InputFileProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = path.empty() ? fs::file_status{} : fs::status(path, ec);
    if (fs::is_regular_file(st)) return "";
    if (fs::is_directory(st)) return "it is a folder";
    if (fs::exists(st)) return "it is not a regular file (a FIFO, device or socket)";
    return "no such file";
}

std::string ExtractFileDir(const std::string& path) {
    const auto p = path.find_last_of(kPathSep == '/' ? "/" : "\\/:");
    if (p == std::string::npos) return "";
    if (p == 0) return path.substr(0, 1);
    return path.substr(0, p);
}

std::string ExtractFileName(const std::string& path) {
    const auto p = path.find_last_of(kPathSep == '/' ? "/" : "\\/:");
    return p == std::string::npos ? path : path.substr(p + 1);
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    const auto inFolder = [&](const std::string& n) {
        return folder.empty() ? n : PathJoin(folder, n);
    };
    if (name.empty()) return "";
    if (FileExists(inFolder(name))) return inFolder(name);
    std::error_code ec;
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (SameIgnoringCase(n, name) && FileExists(inFolder(n))) matches.push_back(n);
    }
    if (matches.empty()) return "";
    return inFolder(*std::min_element(matches.begin(), matches.end()));
}

std::string PathJoin(const std::string& folder, std::string_view name) {
    return folder + kPathSep + std::string(name);
}

std::string ChangeFileExt(const std::string& path, std::string_view ext) {
    const std::string name = ExtractFileName(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return path + std::string(ext);
    return path.substr(0, path.size() - name.size() + dot) + std::string(ext);
}

std::string RunningProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

namespace {

/// An environment variable that names an absolute path; "" otherwise.
std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v || v[0] != '/') return "";
    return v;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

/// The path made plain ("a/b/../c" -> "a/c"), without a trailing separator.
std::string Plain(const std::string& path) {
    std::string s = std::filesystem::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == kPathSep) s.pop_back();
    return s;
}

}  // namespace

std::vector<std::string> DataFolders(const std::string& programFolder) {
    std::vector<std::string> folders{programFolder};
    const auto add = [&](const std::string& f) {
        if (f.empty() || !IsFolder(f)) return;
        const std::string p = Plain(f);
        if (std::find(folders.begin(), folders.end(), p) == folders.end() &&
            Plain(programFolder) != p)
            folders.push_back(p);
    };
    if (!programFolder.empty()) add(PathJoin(programFolder, kInstalledDataFolder));
    // An empty or unset $XDG_DATA_DIRS means its default; relative entries are ignored.
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t colon = list.find(':', from);
        const std::string item =
            list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (!item.empty() && item[0] == '/') add(PathJoin(item, kXdgFolderName));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return folders;
}

std::string DataFolderHolding(const std::string& programFolder, const std::string& name) {
    for (const std::string& f : DataFolders(programFolder))
        if (!FindFileIgnoringCase(f, name).empty()) return f;
    return programFolder;
}

std::string UserFolderPath(UserFolder kind) {
    const char* variable = "XDG_CONFIG_HOME";
    const char* fallback = ".config";
    if (kind == UserFolder::State) {
        variable = "XDG_STATE_HOME";
        fallback = ".local/state";
    } else if (kind == UserFolder::Data) {
        variable = "XDG_DATA_HOME";
        fallback = ".local/share";
    }
    std::string base = AbsoluteEnv(variable);
    if (base.empty()) {
        const std::string home = AbsoluteEnv("HOME");
        if (home.empty()) return "";
        base = PathJoin(home, fallback);
    }
    return PathJoin(Plain(base), kXdgFolderName);
}

}  // namespace melvo
