#pragma once
#include <map>
#include <string>
#include <string_view>

namespace melvo {

/// The settings file of the user's own (not melvo.ini): its usual name inside the user's
/// configuration folder.
inline constexpr const char* kUserSettingsFileName = "melvo-user.ini";

/// Named values remembered between runs (last folders, window options), kept in a small
/// "key=value" text file of the user's own. Every change is written at once, whole or not
/// at all, so a crash never leaves half a file; a file that cannot be read or written only
/// means nothing is remembered, never an error for the action that asked.
///
/// Keys are short ASCII words without '=' ("lastTableFolder"); a value is one line (line
/// ends in it are turned into blanks). Unknown keys in the file are kept and written back,
/// so a newer program's keys survive an older one.
class UserSettings {
  public:
    /// Settings kept nowhere: Get returns the fallbacks, Set changes only memory.
    UserSettings() = default;
    /// Reads the file at path (missing or unreadable: empty settings); later changes are
    /// written there, the folder created when missing. An empty path keeps them nowhere.
    explicit UserSettings(std::string path);

    const std::string& Path() const { return path_; }
    bool Has(std::string_view key) const;
    /// The value of key, or fallback when the key is not set.
    std::string Get(std::string_view key, std::string_view fallback = {}) const;
    /// "1"/"true"/"yes" read true, "0"/"false"/"no" false; anything else gives fallback.
    bool GetBool(std::string_view key, bool fallback) const;
    /// Sets key and writes the file; false when it could not be written (the value stays
    /// in memory). A key with '=' or a line end, or an empty key, is refused (false).
    bool Set(std::string_view key, std::string_view value);
    bool SetBool(std::string_view key, bool value) { return Set(key, value ? "1" : "0"); }

  private:
    bool Save() const;
    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
};

/// Keys the window and its helpers share in UserSettings.
namespace userkeys {
inline constexpr const char* kLastTableFolder = "lastTableFolder";      ///< echo-table load/save
inline constexpr const char* kLastStationFolder = "lastStationFolder";  ///< "change S/O" dialog
inline constexpr const char* kLastPictureFolder = "lastPictureFolder";  ///< gsave/gload
inline constexpr const char* kLastExportFolder = "lastExportFolder";    ///< KML/GeoJSON export
/// "1": ask before "clear" and before a height change throws a search away ("0": never).
inline constexpr const char* kConfirmDiscard = "confirmDiscard";
inline constexpr const char* kMapChoice = "mapChoice";      ///< rgImageChoice: 0 global, 1 local
inline constexpr const char* kCurrentPage = "currentPage";  ///< PageControl1 index at exit
}  // namespace userkeys

}  // namespace melvo
