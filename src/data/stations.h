#pragma once
#include <string>
#include <vector>

#include "common/rangearray.h"
#include "data/ulonlat.h"

namespace Ulonlat {

/// Room of each station table from the start: the ten stations of each kind the echo grid
/// has always been laid out for. The tables grow beyond it when a file holds more.
inline constexpr int kStationRoom = 10;
/// Most stations of one kind a list may hold: far beyond any network, it only keeps a
/// mistaken file (a catalogue, a log) from building an echo grid of millions of cells.
inline constexpr int kMaxStationsPerKind = 1000;

/// Stations 1..high(); starts with kStationRoom entries and grows with the files read.
using StationTable = melvo::GrowArray<Tgeopos, 1, kStationRoom>;

/// Station longitudes a file may give, degrees: west negative down to -180, or counted
/// eastward up to 360.
inline constexpr double kMinLongitudeDeg = -180.0;
inline constexpr double kMaxLongitudeDeg = 360.0;
/// Largest station latitude magnitude, degrees.
inline constexpr double kMaxLatitudeDeg = 90.0;

/// The sources and observers read from the two station files. sourceList[1] is the origin of
/// the km frame. Entries beyond the counts keep older contents with inUse false.
struct Stations {
    StationTable sourceList;
    StationTable observerList;
    int nSource = 0;
    int nObserver = 0;

    /// True when source k (1-based) is a station in use: within the count and read.
    bool SourceInUse(int k) const {
        return k >= 1 && k <= nSource && k <= sourceList.high() && sourceList[k].inUse;
    }
    /// True when observer k (1-based) is a station in use.
    bool ObserverInUse(int k) const {
        return k >= 1 && k <= nObserver && k <= observerList.high() && observerList[k].inUse;
    }
};

/// What one S/O file gave.
struct StationFileResult {
    bool found = false;        ///< the file exists
    int count = 0;             ///< stations stored in entries 1..count
    int dropped = 0;           ///< stations beyond kMaxStationsPerKind, left out
    int firstDroppedLine = 0;  ///< 1-based line of the first station left out (0: none)
};

/// Reads the stations of an S/O text: a header line, then "lon lat name" records (degrees,
/// east and north positive; the name is the rest of the line, trimmed and upper-cased). The
/// list ends at the end of the text or after the first name that contains "STOP"; a name that
/// is exactly "STOP" is not a station. Blank lines at the end are not a station. The table
/// grows to hold every station up to kMaxStationsPerKind; stations beyond are counted in
/// dropped, not stored. Entries 1..count get lon, lat, name and inUse true; x, y, z are not
/// touched. Raises EInOutError for a number that cannot be read and for a longitude outside
/// kMinLongitudeDeg..kMaxLongitudeDeg or a latitude outside +-kMaxLatitudeDeg (naming the
/// file, the line and the value); the table is then unchanged. name tells the file in
/// messages.
StationFileResult ReadStationList(std::string text, const std::string& name, StationTable& list);

/// The same for a file; a missing file gives count 0 and found false.
StationFileResult ReadStationFile(const std::string& path, StationTable& list);

/// The outcome of reading both files.
struct StationsReading {
    StationFileResult sources;
    StationFileResult observers;
};

/// Rebuilds the station tables from the two files: inUse false everywhere, both counts 0,
/// then the sources (converted to km against sourceList[1], whose x and y are 0, z 0), then the
/// observers against the same origin. A missing file gives an empty list of its kind. A
/// number that cannot be read raises EInOutError; the failing kind's count stays 0 (after a
/// failing source file both are 0) and its table is unchanged.
StationsReading ReadStationFiles(Stations& stations, const std::string& sourcePath,
                                 const std::string& observerPath);

/// The Memo1 listing of the stations read: "source", the column header, one line per
/// source, an empty line, "observer", the header again, one line per observer.
std::vector<std::string> StationListing(const Stations& stations);

/// The one-line notice for a file that held more stations than the table holds ("" when
/// nothing was left out). kind is "source" or "observer".
std::string StationsDroppedNotice(const std::string& kind, const std::string& path,
                                  const StationFileResult& result);

/// The one-line notice for observers read without any source ("" otherwise): the km frame
/// has no origin then, and their km are 0.
std::string NoSourceNotice(const std::string& sourcePath, const StationsReading& reading);

/// The station lists of one month in a folder.
struct MonthStationFiles {
    std::string source;    ///< "Source" + yyyymm + ".txt"
    std::string observer;  ///< "Observer" + yyyymm + ".txt"
};

/// The lists "change S/O" takes for month yyyymm ("200608") in folder: each under its usual
/// name, else the one file whose name differs only in letter case (the shipped lists are
/// lower case and file systems may tell case apart), else the usual name, which then does not
/// exist. An empty folder means the working directory (bare names).
MonthStationFiles FindMonthStationFiles(const std::string& folder, const std::string& yyyymm);

}  // namespace Ulonlat
