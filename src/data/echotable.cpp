/*
 * Turns the echo grids' texts into the lines of a table file and of SRcomb.txt, and parses a table
 * file back into entries. Pairs run source by source with the observers inside, and this order
 * alone ties a file entry to its cell, so writer and reader must keep the same loops. Values
 * travel as text; they are parsed only to check them against the magnitude limits or, for ranges,
 * to print a number. Station counts are clamped first, so a negative count gives no pairs.
 */
#include "data/echotable.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"

namespace melvo {

namespace {

int ClampCount(int n) {
    return std::clamp(n, 0, Ulonlat::kMaxStationsPerKind);
}

// Returns a reference, so the fallback for a missing name has to be a static that outlives the
// call.
const std::string& NameOf(const StationNames& names, int k) {
    static const std::string none;
    return k <= names.high() ? names[k] : none;
}

/// What one section of a table holds, for its plausibility check and messages.
struct SectionKind {
    const char* what;  ///< "echo time", "echo range"
    const char* unit;  ///< "s", "km"
    double maxMagnitude;
};
constexpr SectionKind kTimes{"Echo time", "s", kMaxEchoTimeSec};
constexpr SectionKind kRanges{"Echo range", "km", kMaxEchoRangeKm};

/// True for a text that is a number no echo can have.
bool Implausible(const std::string& text, double maxMagnitude, double& v) {
    // Text that is no number is not implausible here and passes through. The negated comparison
    // makes a NaN count as implausible, which a plain > test would let through.
    return TryStrToFloat(text, v) && !(std::fabs(v) <= maxMagnitude);
}

/// Reads one two-line entry; false (line A consumed) when its first number is negative.
bool ReadEntry(TextFileReader& in, int i, int j, const SectionKind& kind,
               std::vector<TableEntry>& into) {
    const int first = in.ReadInteger();
    in.ReadInteger();
    std::string label = in.ReadRest();
    in.ReadLn();
    if (first < 0) return false;
    // Taken before line B is read, so the number belongs to line B and not to the line after it.
    const int lineNumber = in.LineNumber();
    std::string text = Trim(in.ReadLine());
    double v = 0.0;
    // The check comes before the push, so a rejected value is not added and the caller keeps
    // exactly the entries before it.
    if (Implausible(text, kind.maxMagnitude, v))
        throw EInOutError(std::string(kind.what) + " out of range (" + in.Name() + ", line " +
                          std::to_string(lineNumber) + ": " + ValueText(v) + " " + kind.unit +
                          ", allowed -" + ValueText(kind.maxMagnitude) + " to " +
                          ValueText(kind.maxMagnitude) + " " + kind.unit + ")");
    into.push_back({i, j, std::move(label), std::move(text), lineNumber});
    return true;
}

}  // namespace

// Grows only as far as needed: writing (3, 2) in an empty grid makes three rows, of which only the
// third gets two cells. Use the returned reference at once, since a later write that lengthens the
// same row can move its strings.
std::string& CellTexts::operator()(int i, int j) {
    if (i < 1 || j < 1) RangeIndexError(i < 1 ? i : j, 1, static_cast<long>(rows_.size()));
    const auto si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
    if (rows_.size() < si) rows_.resize(si);
    auto& row = rows_[si - 1];
    if (row.size() < sj) row.resize(sj);
    return row[sj - 1];
}

// Reading must not grow the grid, so a cell outside the held rows or beyond its row's length gives
// one shared empty text.
const std::string& CellTexts::operator()(int i, int j) const {
    static const std::string empty;
    if (i < 1 || j < 1) RangeIndexError(i < 1 ? i : j, 1, static_cast<long>(rows_.size()));
    const auto si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
    if (rows_.size() < si || rows_[si - 1].size() < sj) return empty;
    return rows_[si - 1][sj - 1];
}

std::string MakeEventName(const std::string& year, const std::string& month, const std::string& day,
                          const std::string& hour, const std::string& minute,
                          const std::string& second) {
    return "echo_" + year + month + day + "_" + hour + minute + "_" + second;
}

std::string FormatTableHeader(const EventDate& d) {
    return Format("%4d %.2d %.2d %.2d %.2d %.2d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
}

std::vector<std::string> MakeTableFileLines(const EventDate& date, int nSource, int nObserver,
                                            const StationNames& sourceNames,
                                            const StationNames& observerNames,
                                            const EchoCells& cells) {
    const int ns = ClampCount(nSource);
    const int no = ClampCount(nObserver);
    std::vector<std::string> lines;
    // Two lines per pair plus header and terminator: 3 sources and 10 observers give 62.
    lines.reserve(static_cast<std::size_t>(2 * ns * no + 2));
    lines.push_back(FormatTableHeader(date));
    for (int i = 1; i <= ns; ++i) {
        for (int j = 1; j <= no; ++j) {
            lines.push_back(
                Format("%d %d %s", i, j, NameOf(sourceNames, i) + "-" + NameOf(observerNames, j)));
            lines.push_back(cells.time(i, j));
        }
    }
    lines.emplace_back(kTableTerminator);
    return lines;
}

void ReadTableFile(TextFileReader& in, int nSource, int nObserver, TableFileContents& out) {
    const int ns = ClampCount(nSource);
    const int no = ClampCount(nObserver);

    EventDate d;
    d.year = in.ReadInteger();
    d.month = in.ReadInteger();
    d.day = in.ReadInteger();
    d.hour = in.ReadInteger();
    d.minute = in.ReadInteger();
    d.second = in.ReadInteger();
    in.ReadLn();
    out.date = d;
    out.headerRead = true;

    // Entries go to the pairs in the order of the save for the stations loaded now; a table
    // saved with other station counts is therefore spread over the grid in file order.
    bool more = true;
    // Example: a table saved for 2 x 3 pairs and read for 3 x 2 puts its third entry, written as
    // "1 3", into pair (2, 1).
    for (int i = 1; i <= ns && more; ++i)
        for (int j = 1; j <= no && more; ++j) more = ReadEntry(in, i, j, kTimes, out.times);

    // The trailer always yields one line, an empty one when the file has already ended.
    do {
        // When every pair was filled, the terminator is still unread and becomes the first trailer
        // line; in a shorter table ReadEntry has already consumed it.
        out.trailer.push_back(in.ReadLine());
        if (UpperCase(out.trailer.back()).find("START") != std::string::npos) break;
    } while (!in.Eof());

    if (in.Eof()) return;
    more = true;
    for (int i = 1; i <= ns && more; ++i)
        for (int j = 1; j <= no && more; ++j)
            more = !in.Eof() && ReadEntry(in, i, j, kRanges, out.ranges);
}

double RangeCellValue(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return kRangeNotGivenKm;
    double v = 0.0;
    return TryStrToFloat(t, v) && std::fabs(v) <= kMaxEchoRangeKm ? v : kRangeNotNumberKm;
}

std::string SRcombFileHeader() {
    return Format("%8s %8s %8s %8s %8s %8s %8s %8s %8s", "", "NUM", "srcX", "srcY", "obsX", "obsY",
                  "techo", "range", "ID");
}

std::vector<std::string> MakeSRcombLines(int nSource, int nObserver,
                                         const Ulonlat::Stations& stations,
                                         const EchoCells& cells) {
    const int ns = std::min(ClampCount(nSource), stations.sourceList.high());
    const int no = std::min(ClampCount(nObserver), stations.observerList.high());
    std::vector<std::string> lines{SRcombFileHeader()};
    int count = 0;
    for (int i = 1; i <= ns; ++i) {
        for (int j = 1; j <= no; ++j) {
            if (Trim(cells.time(i, j)).empty()) continue;
            // NUM counts printed lines, not pairs: with only observers 1 and 3 timed for source 1,
            // the lines start with 1 1 1 and 2 1 3.
            ++count;
            const auto& s = stations.sourceList[i];
            const auto& o = stations.observerList[j];
            lines.push_back(Format("%8s %2d %2d %2d %12.5f %12.5f %12.5f %12.5f %8s %8.3f %8s", "",
                                   count, i, j, s.x, s.y, o.x, o.y, cells.time(i, j),
                                   RangeCellValue(cells.range(i, j)), cells.label(i, j)));
        }
    }
    return lines;
}

// Leaves i and j untouched when it returns false, so they mean something only after true.
bool FindBadEchoTime(int nSource, int nObserver, const EchoCells& cells, int& i, int& j) {
    const int ns = ClampCount(nSource);
    const int no = ClampCount(nObserver);
    for (int a = 1; a <= ns; ++a) {
        for (int b = 1; b <= no; ++b) {
            const std::string t = Trim(cells.time(a, b));
            double v = 0.0;
            if (!t.empty() && (!TryStrToFloat(t, v) || !(std::fabs(v) <= kMaxEchoTimeSec))) {
                i = a;
                j = b;
                return true;
            }
        }
    }
    return false;
}

}  // namespace melvo
