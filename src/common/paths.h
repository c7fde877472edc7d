#pragma once
#include <string>
#include <string_view>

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
