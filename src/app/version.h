#pragma once
#include <string>

namespace melvo {

/// The program's version ("0.1"), set by the build from the project's version.
std::string MelvoVersion();

/// The text of --version: "<program> <version>", then one line per library with its version:
/// Qt (qtVersion as the caller has it, "" for a program without Qt), ERFA (the library
/// loaded), GeographicLib and Eigen (those built with), each line ended by '\n'.
std::string VersionText(const std::string& program, const std::string& qtVersion);

}  // namespace melvo
