#include "common/paths.h"

#include <filesystem>

namespace melvo {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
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
