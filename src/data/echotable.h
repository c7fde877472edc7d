#pragma once
#include <string>
#include <vector>

#include "common/rangearray.h"
#include "common/textfile.h"
#include "data/stations.h"

/// The echo table's file forms: the table file (.tbl) as saved and read back, and the lines of
/// the combination file SRcomb.txt built from the echo grids.
namespace melvo {

/// Date and time of the event as six integers (local time, as typed).
struct EventDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// The texts of one echo grid by (source i, observer j), both counted from 1, for a network
/// of any size: a cell never written reads empty, as a grid cell does, and writing a cell
/// makes room for it.
class CellTexts {
  public:
    /// The cell, made (empty) when it was not held yet. Raises std::out_of_range for an
    /// index below 1.
    std::string& operator()(int i, int j);
    /// The cell, or an empty text when it was never written. Raises std::out_of_range for an
    /// index below 1.
    const std::string& operator()(int i, int j) const;

  private:
    std::vector<std::vector<std::string>> rows_;  ///< rows_[i - 1][j - 1]
};

/// Cell texts of the echo grids for the pairs (source i, observer j).
struct EchoCells {
    CellTexts time;   ///< s, as typed
    CellTexts range;  ///< km, as typed
    CellTexts label;  ///< pair label from the file
};

/// Station names by index (1-based), for the lines of a table file.
using StationNames = GrowArray<std::string, 1>;

/// Largest echo time magnitude a table may hold, s. The echoes of one meteor lie within
/// seconds of each other and a table gives them as seconds of the minute (or at most of the
/// day); anything beyond a day is a mistake, and its squares would overflow the fits.
inline constexpr double kMaxEchoTimeSec = 86400.0;
/// Largest echo range magnitude a table may hold, km: forward-scatter paths are a few
/// thousand km at most.
inline constexpr double kMaxEchoRangeKm = 100000.0;

/// The last line of the time section of a saved table (two blanks between the numbers).
inline constexpr const char* kTableTerminator = "-900  -900 INPUT END";

/// Event name "echo_" + year + month + day + "_" + hour + minute + "_" + second, built from the
/// six texts as they stand (no trimming, no padding): echo_20090728_0545_05.
std::string MakeEventName(const std::string& year, const std::string& month, const std::string& day,
                          const std::string& hour, const std::string& minute,
                          const std::string& second);

/// Header line of a table file: "%4d %.2d %.2d %.2d %.2d %.2d" (2009 07 28 05 45 05).
std::string FormatTableHeader(const EventDate& date);

/// The lines of a table file as the save writes them: the header, for each source
/// i = 1..nSource (outer) and observer j = 1..nObserver (inner) the line "i j label" with label
/// = source name + "-" + observer name and the time text unchanged, then the terminator.
/// Counts are taken within 0..kMaxStationsPerKind; a name beyond the lists given is empty.
std::vector<std::string> MakeTableFileLines(const EventDate& date, int nSource, int nObserver,
                                            const StationNames& sourceNames,
                                            const StationNames& observerNames,
                                            const EchoCells& cells);

/// One entry of a table file, assigned to pair (i, j) by its place in the file.
struct TableEntry {
    int i = 0;          ///< source, 1-based
    int j = 0;          ///< observer, 1-based
    std::string label;  ///< rest of line A after the two numbers, untrimmed (leading blank kept)
    std::string text;   ///< line B trimmed: echo time (s) or range (km)
    int line = 0;       ///< 1-based line number of line B in the file (for messages)
};

/// What a table file held, filled in reading order so that a reading that fails part-way
/// leaves here exactly what was read before the failure.
struct TableFileContents {
    bool headerRead = false;
    EventDate date;
    std::vector<TableEntry> times;     ///< time section entries, file order
    std::vector<std::string> trailer;  ///< lines after the time section, up to the START line
    std::vector<TableEntry> ranges;    ///< range section entries, file order
};

/// Reads a table file for the stations loaded now (nSource x nObserver pairs, each count taken
/// within 0..kMaxStationsPerKind).
/// Header: six integers, then the rest of the line is skipped. Time section: per pair, line A
/// (integer, integer, label) and line B; a negative first integer ends the section (that line
/// is consumed); the numbers are not used as indices. Trailer: lines until the end of the file
/// or the first line containing "START" in any case (that line included); at least one line is
/// taken, an empty one at the end of the file. Range section (only when the file has not
/// ended): entries like the time section, ended also by the end of the file.
/// Entries missing at the end of the file count as empty (label and text ""), as numbers read
/// there count as 0. Raises EInOutError for a number that cannot be read, and for an entry
/// that is a number beyond kMaxEchoTimeSec (time section) or kMaxEchoRangeKm (range section),
/// naming the file, the line and the value; out then holds what was read before.
void ReadTableFile(TextFileReader& in, int nSource, int nObserver, TableFileContents& out);

/// Range value of a range cell for SRcomb.txt, km: -800.0 when the trimmed text is empty,
/// -888.0 when it is not a number or one beyond kMaxEchoRangeKm (no echo has such a range).
double RangeCellValue(const std::string& text);

inline constexpr double kRangeNotGivenKm = -800.0;
inline constexpr double kRangeNotNumberKm = -888.0;

/// Header line of SRcomb.txt as the load writes it.
std::string SRcombFileHeader();

/// The lines of SRcomb.txt: the header, then one line per pair (source-major) whose trimmed time
/// text is not empty, with NUM counting from 1, the station positions in km, the time text
/// untrimmed, the range (RangeCellValue) and the pair label. Counts are taken within
/// 0..kMaxStationsPerKind and the station tables' room.
std::vector<std::string> MakeSRcombLines(int nSource, int nObserver,
                                         const Ulonlat::Stations& stations, const EchoCells& cells);

/// First pair (source-major, as MakeSRcombLines visits them) whose trimmed time text is not
/// empty and not a number within kMaxEchoTimeSec; false when every filled time is one.
bool FindBadEchoTime(int nSource, int nObserver, const EchoCells& cells, int& i, int& j);

}  // namespace melvo
