#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace melvo {

/// The platform's path separator.
#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
#endif

/// True when path names an existing regular file (false for a folder, "" or no access).
bool FileExists(const std::string& path);
/// Why path cannot be read as an input file: "" for a regular file, else "no such file",
/// "it is a folder" or "it is not a regular file (a FIFO, device or socket)"; a FIFO is never
/// opened, so that naming one does not hang the program.
std::string InputFileProblem(const std::string& path);
/// Folder part of a path, without a trailing separator ("" for a bare name).
std::string ExtractFileDir(const std::string& path);
/// Name part of a path (after the last separator).
std::string ExtractFileName(const std::string& path);
/// The file called name in folder: the exact name when it exists, otherwise the one file
/// whose name differs only in ASCII letter case ("Source200608.txt" finds the shipped
/// "source200608.txt" on a case-sensitive file system); when several differ so, the first
/// in byte order of their names. An empty folder means the working directory, and the path
/// returned is then the bare name. "" when no such file exists.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

/// folder + separator + name.
std::string PathJoin(const std::string& folder, std::string_view name);
/// The name with its extension (from the last point of the name part) replaced by ext.
std::string ChangeFileExt(const std::string& path, std::string_view ext);

}  // namespace melvo

namespace melvo {

/// The installed layout below a prefix: the programs in bin/, melvo-fit's map plugin in
/// lib/melvo/ and the shipped data (maps, shower tables, samples, default station lists) in
/// share/melvo/, each found from the program's own folder so that the prefix can move.
inline constexpr const char* kInstalledPluginFolder = "../lib/melvo";
inline constexpr const char* kInstalledDataFolder = "../share/melvo";
/// The name of the data and user folders under the XDG base folders.
inline constexpr const char* kXdgFolderName = "melvo";

/// The folder of the running program (/proc/self/exe), without a trailing separator; "" when
/// it cannot be known.
std::string RunningProgramFolder();

/// The folders shipped data is looked for in, in order and without repeats: the program's own
/// folder (a build tree, or a folder copied whole), the data folder of its prefix
/// (programFolder/../share/melvo), then melvo/ in each folder of $XDG_DATA_DIRS (by default
/// /usr/local/share and /usr/share). Folders that do not exist are left out, the program's
/// own always kept.
std::vector<std::string> DataFolders(const std::string& programFolder);

/// The first of DataFolders holding a file called name (in any letter case, as
/// FindFileIgnoringCase finds it); programFolder when none does, so that the message of a
/// missing file names the place a build tree has it.
std::string DataFolderHolding(const std::string& programFolder, const std::string& name);

/// The user's own folders, after the XDG base directory rules: melvo/ in $XDG_CONFIG_HOME
/// (settings; default ~/.config), $XDG_STATE_HOME (logs; default ~/.local/state) and
/// $XDG_DATA_HOME (files the user keeps; default ~/.local/share). A variable that is empty or
/// not an absolute path counts as unset. "" when neither it nor $HOME gives a folder. Not
/// created here.
enum class UserFolder { Config, State, Data };
std::string UserFolderPath(UserFolder kind);

}  // namespace melvo
