#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sky/showermatch.h"

namespace melvo::cli {

/// The shower comparison of the orbit reports: the table (empty: the shipped
/// showers_networks.psv beside the program) and the membership windows.
struct ShowerOptions {
    std::string file;              ///< --showers: a shower table or an IAU MDC list
    AssociationSettings settings;  ///< --sol-window, --dispersion
};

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
    bool keepOutliers = false;   ///< --keep-outliers: keep a failing echo in the answer
    bool json = false;
    std::string workDir;   ///< empty: a temporary folder of the command's own
    double tzHours = 9.0;  ///< --tz: hours the table's local time is ahead of UTC
    double dut1Sec = 0.0;  ///< --dut1: UT1 - UTC, s
    ShowerOptions showers;
    /// Files of the fitted trail written after the report (empty: not written): KML 2.2,
    /// GeoJSON and the map picture (PNG) as the window draws it; the KML as a KMZ with its
    /// icons inside.
    std::string kmlPath, geojsonPath, mapPngPath, kmzPath;
    /// --threads: threads of the scans and the automatic fit; 0: every core. `batch` makes 0
    /// one, as it runs its tables side by side instead.
    int threads = 0;
};

/// `melvo-fit batch ...`: the fit of `fit` on many tables, side by side.
struct BatchOptions {
    /// The fit each table gets (table empty); an empty station list is found beside each
    /// table by the month of its header, as "change S/O" finds it.
    FitOptions fit;
    /// Tables, folders (their *.tbl files in name order) and list files ("@FILE"), in order.
    std::vector<std::string> inputs;
    std::string csvPath;    ///< --csv: "-" standard output; empty: not written
    std::string jsonlPath;  ///< --jsonl, the same
    /// --kml, --geojson, --map-png, --kmz: folders that get one file per table (empty: none).
    std::string kmlDir, geojsonDir, mapPngDir, kmzDir;
    int jobs = 0;  ///< --jobs: tables fitted at once; 0: every core
    /// --shard K/N: only the K-th (1..N) of N parts of the expanded input list; 0/0: all.
    int shard = 0, shards = 0;
};

/// `melvo-fit merge ...`: the shards of one batch back into the files the batch writes.
struct MergeOptions {
    std::string csvPath;             ///< --csv: "-" standard output; empty: not written
    std::string jsonlPath;           ///< --jsonl, the same
    std::vector<std::string> files;  ///< the shards' CSV and JSON Lines files, any order
};

/// `melvo-fit radiant ...`: one conversion between a radiant and a direction of motion.
struct RadiantOptions {
    double latDeg = 0, lonDeg = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    std::string timeText;  ///< --time as given
    /// --time ended in a UTC offset ("Z", "+02:00"): the fields above are then the same instant
    /// on the JST clock the conversion takes.
    bool timeOffsetGiven = false;
    bool toDirection = false;  ///< --radec RA DEC given
    double a = 0, b = 0;       ///< RA (h), Dec (deg) or hoikaku, fukkaku (deg)
    bool json = false;
};

/// `melvo-fit orbit ...`: the geocentric radiant, orbit and shower membership of one typed
/// meteor.
struct OrbitOptions {
    double latDeg = 0, lonDeg = 0, heightKm = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    std::string timeText;          ///< --time as given (local)
    double tzHours = 9.0;          ///< --tz, or the UTC offset --time ends in
    bool timeOffsetGiven = false;  ///< --time ended in a UTC offset
    double dut1Sec = 0.0;          ///< --dut1: UT1 - UTC, s
    double speedKms = 0;
    bool byRadec = false;  ///< --radec RA_H DEC_DEG given, else --direction PHI THETA
    double a = 0, b = 0;
    bool json = false;
    ShowerOptions showers;
    /// --radiant-sigma (of --radec: RA and Dec of date, degrees; of --direction: phi and theta),
    /// --speed-sigma, --position-sigma, --time-sigma: one-sigma errors of the inputs.
    TypedErrors errors;
    int draws = 1000;  ///< --draws: the draws of the inputs when errors are given
};

struct Command {
    enum class Kind { Help, Version, Fit, Batch, Merge, Radiant, Orbit } kind = Kind::Help;
    FitOptions fit;
    BatchOptions batch;
    MergeOptions merge;
    RadiantOptions radiant;
    OrbitOptions orbit;
};

/// Parses argv (without the program name). Raises UsageError with a one-line message.
Command ParseCommandLine(const std::vector<std::string>& args);

/// The text of --help.
std::string HelpText();

}  // namespace melvo::cli
