#include "common/paths.h"

#include <algorithm>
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

}  // namespace melvo
