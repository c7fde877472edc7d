#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace melvo::cli {

/// A command line that cannot be understood; the message is one line for the user.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// `melvo-fit fit ...`: what a user does in the window after start-up with default settings.
struct FitOptions {
    std::string sources;
    std::string observers;
    std::string table;
    int heightKm = 80;  ///< the search height chooser: 30..200 km in 5 km steps
    bool heightGiven = false;
    int scans = 200;  ///< scans per batch ("1. N scans")
    int batches = 1;
    std::vector<int> exclude;  ///< combinations (in echo-time order, 1-based) left unchecked
    /// --start: the texts typed into edXtry, edYtry (km) and edPhiTry (degrees), as given;
    /// each is a number.
    bool startGiven = false;
    std::string startX, startY;
    std::optional<std::string> startPhi;
    bool contourFirst = false;
    /// --auto: the automatic fit from a cold start with its Monte Carlo; batches of scans
    /// follow it only when --batches is given.
    bool autoFit = false;
    bool batchesGiven = false;
    double sigmaSec = 0.0;       ///< --sigma: echo-time error, s; 0: the table's resolution
    int draws = 200;             ///< --draws: Monte Carlo draws (0: none)
    bool freeHeight = false;     ///< --free-height: accepted; the height is free by default
    bool fixedHeight = false;    ///< --fixed-height: hold the chooser's height
    double heightSigmaKm = 5.0;  ///< --height-sigma: the height prior's sigma, km
    double rangeSigmaKm = 1.0;   ///< --range-sigma: echo range error, km
    bool flatGeometry = false;   ///< --geometry flat: the km frame instead of the Earth
    bool json = false;
    std::string workDir;  ///< empty: a temporary folder of the command's own
};

/// `melvo-fit radiant ...`: one conversion between a radiant and a direction of motion.
struct RadiantOptions {
    double latDeg = 0, lonDeg = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    std::string timeText;      ///< --time as given
    bool toDirection = false;  ///< --radec RA DEC given
    double a = 0, b = 0;       ///< RA (h), Dec (deg) or hoikaku, fukkaku (deg)
    bool json = false;
};

struct Command {
    enum class Kind { Help, Fit, Radiant } kind = Kind::Help;
    FitOptions fit;
    RadiantOptions radiant;
};

/// Parses argv (without the program name). Raises UsageError with a one-line message.
Command ParseCommandLine(const std::vector<std::string>& args);

/// The text of --help.
std::string HelpText();

}  // namespace melvo::cli
