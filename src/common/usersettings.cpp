/*
 * Keeps a sorted map of text values in step with a key=value file. The constructor fills the map
 * once from the file; after that Get, GetBool and Has answer from memory, while Set changes the
 * map and has Save rewrite the whole file. File errors are caught here, so they show only as empty
 * settings or as false from Set.
 */
#include "common/usersettings.h"

#include <filesystem>
#include <vector>

#include "common/textfile.h"

namespace melvo {

namespace {

bool ValidKey(std::string_view key) {
    // A '=' in a key would move the split on the next read: key "a=b" with value "c" would come
    // back as key "a" with value "b=c".
    return !key.empty() && key.find_first_of("=\r\n") == std::string_view::npos;
}

std::string OneLine(std::string_view value) {
    std::string s(value);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

UserSettings::UserSettings(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    std::string text;
    try {
        text = ReadWholeFile(path_);
    } catch (...) {
        return;  // nothing remembered yet
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        const auto eq = line.find('=');
        // The first '=' splits the line, so a value may contain more of them. Lines without a key
        // are dropped, and a repeated key keeps its last value.
        if (eq != std::string_view::npos && eq > 0)
            values_[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
        pos = end;
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
    }
}

bool UserSettings::Has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::string UserSettings::Get(std::string_view key, std::string_view fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

bool UserSettings::GetBool(std::string_view key, bool fallback) const {
    const std::string v = Get(key);
    if (v == "1" || v == "true" || v == "yes") return true;
    if (v == "0" || v == "false" || v == "no") return false;
    return fallback;
}

bool UserSettings::Set(std::string_view key, std::string_view value) {
    if (!ValidKey(key)) return false;
    const std::string v = OneLine(value);
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return true;
    values_[std::string(key)] = v;
    return Save();
}

bool UserSettings::Save() const {
    if (path_.empty()) return true;
    std::vector<std::string> lines;
    for (const auto& [k, v] : values_) lines.push_back(k + "=" + v);
    try {
        const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        // With ec a failed folder creation does not throw; the write below then decides the
        // result.
        std::error_code ec;
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        WriteTextFileAtomic(path_, lines);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace melvo
