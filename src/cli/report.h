#pragma once
#include <string>

#include "cli/fitcommand.h"
#include "cli/options.h"
#include "sky/fittedorbit.h"

namespace melvo::cli {

/// The text report of `melvo-fit fit`: the table, the combinations in echo-time order (the
/// numbers --exclude takes), the seed azimuth, every batch's Memo9 line as the window writes
/// it, then the best trail with the place under it and its radiant.
std::string FitText(const FitOptions& options, const FitReport& report);

/// The same as one JSON object: {"inputs", "memo9", "trail", "radiant"}; a value that does
/// not exist is null.
std::string FitJson(const FitOptions& options, const FitReport& report);

/// The object of FitJson on one line (JSON Lines), ended by "\n".
std::string FitJsonLine(const FitOptions& options, const FitReport& report);

/// The line of a table that could not be read or fitted: the keys of FitJsonLine, null but
/// "inputs", and "error": message.
std::string FitErrorJsonLine(const FitOptions& options, const std::string& message);

/// The result of `melvo-fit radiant`: the radiant (RA hours, Dec degrees) and the direction
/// of motion (hoikaku, fukkaku degrees) for the place and local time.
struct RadiantResult {
    double raHours = 0, decDeg = 0;
    double hoikakuDeg = 0, fukkakuDeg = 0;
    double dist2 = 0;  ///< closeness of the inverse conversion (direction -> radiant only)
};

/// Runs the conversion the options ask for.
RadiantResult RunRadiant(const RadiantOptions& options);

std::string RadiantText(const RadiantOptions& options, const RadiantResult& result);
std::string RadiantJson(const RadiantOptions& options, const RadiantResult& result);

/// The result of `melvo-fit orbit`, and the table it was compared with (none when the
/// shipped one is missing).
struct OrbitResult {
    FittedOrbit fitted;
    std::optional<ShowerTable> showers;
};

/// Runs the reduction the options ask for with the shower table given.
OrbitResult RunOrbit(const OrbitOptions& options, std::optional<ShowerTable> showers);

std::string OrbitText(const OrbitOptions& options, const OrbitResult& result);
std::string OrbitJson(const OrbitOptions& options, const OrbitResult& result);

/// The shower table of the orbit reports: the file the options name (InputError when it
/// cannot be read), else the shipped one in programFolder (none when it is missing).
std::optional<ShowerTable> LoadShowers(const ShowerOptions& options,
                                       const std::string& programFolder);

}  // namespace melvo::cli
