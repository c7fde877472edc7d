#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/textfile.h"
#include "search/heightchooser.h"

namespace melvo {

inline constexpr const char* kSettingsFileName = "melvo.ini";
inline constexpr const char* kRunLogFileName = "melvo.log";
inline constexpr double kDefaultSearchHeightKm = 80.0;
inline constexpr const char* kDefaultStartDate = "20090728";

/// What melvo.ini gives: four lines (source file name, observer file name, search height in
/// km, start date YYYYMMDD).
struct Settings {
    bool found = false;  ///< the settings file exists
    std::string sourceFileName = "source200608.txt";
    std::string observerFileName = "observer200608.txt";
    double zKm = kDefaultSearchHeightKm;
    std::string dateText;  ///< "" when the file gives no fourth line
};

/// Reads the settings file at path. Lines 1 and 2 are the file names, whole and untrimmed;
/// line 3 holds the search height (blanks and line ends before it skipped, the rest of the
/// line ignored); a fourth line, trimmed, is the start date ("20090728" when it is empty).
/// A height that cannot be read, or a file that ends before it, ends the reading silently:
/// the height stays 80 km and no date is taken. A missing file gives the defaults with found false.
/// EInOutError when the file exists but cannot be opened.
Settings ReadSettingsFile(const std::string& path);

/// Reads the settings (ReadSettingsFile) and writes the run log's first line,
/// fileName + " found" or fileName + " not found"; fileName is the name without its folder.
Settings ReadSettings(const std::string& path, const std::string& fileName, RunLog& log);

/// Writes the run-log lines of the two station file names, as read from the settings.
void LogStationFileNames(const Settings& settings, RunLog& log);

/// The start date cut into its parts: characters 1-4, 5-6 and 7-8, as written.
struct StartDate {
    std::string year;
    std::string month;
    std::string day;
};

/// The parts of a date text of at least 8 characters whose three parts are integers;
/// nothing otherwise.
std::optional<StartDate> SplitStartDate(const std::string& dateText);

/// Position of the search-height scroll bar for a height of zKm: zKm / 5 to the nearest
/// integer, a half to the even neighbour (87.5 km -> 18); nothing when it cannot be rounded.
/// The scroll bar itself keeps the position within its bounds.
std::optional<std::int64_t> ZtryPosition(double zKm);

/// lblZtry's caption for a height of zKm: the nearest integer, a half to the even neighbour,
/// as a plain decimal ("88" for 87.5); for a height too large to round, the formatter's
/// fixed-point text without decimals ("1E20").
std::string ZtryCaption(double zKm);

}  // namespace melvo
