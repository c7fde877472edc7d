#pragma once
#include <string>
#include <vector>

#include "common/rangearray.h"
#include "common/textfile.h"

namespace UryuseiNew {

/// Room of the combination tables from the start (the hundred records they have always
/// held); they grow beyond it when SRcomb.txt holds more.
inline constexpr int kCombinationRoom = 100;
/// Most records SRcomb.txt may hold: a network of 64 sources and 64 observers gives 4096
/// pairs, and a generous margin above that still keeps a mistaken file from filling memory.
inline constexpr int kMaxCombinations = 100000;

/// One observed echo of one source-observer pair.
struct TSRcomb {
    int num = 0;        ///< number in the combination file (1, 2, ... as written)
    int src = 0;        ///< source index, 1-based
    int obs = 0;        ///< observer index, 1-based
    double srcX = 0.0;  ///< km east
    double srcY = 0.0;  ///< km north
    double obsX = 0.0;
    double obsY = 0.0;
    double techo = 0.0;   ///< echo time, s; in srComb relative to srComb[1]
    double rngCal = 0.0;  ///< computed echo range source -> specular point -> observer, km
    double range = 0.0;   ///< echo range, km; -800 none given, -888 not a number
    bool loaded = false;
    std::string ID;  ///< rest of the file line after the range, untrimmed
};

/// The combinations in file order (srCombOrg) and sorted by echo time (srComb), each
/// 1..high() with room for kCombinationRoom from the start.
struct SRcombTables {
    melvo::GrowArray<TSRcomb, 1, kCombinationRoom> srCombOrg;
    melvo::GrowArray<TSRcomb, 1, kCombinationRoom> srComb;
    int nSRcomb = 0;
};

/// Text lines of one reading of SRcomb.txt, gathered as they are read.
struct SRcombListing {
    std::string header;                 ///< line 1 of the file, trimmed
    std::vector<std::string> orgLines;  ///< one FormatSRcombOrgLine per record, file order
};

/// First line of the file-order listing (Memo4): "           org" + the trimmed header.
std::string OrgListingHeader(const std::string& header);
/// Header item of the sorted listing (CheckListBox5): "sortedNUM  org" + the trimmed header.
std::string SortedListingHeader(const std::string& header);
/// A record in the file-order listing: positions, time (s) and range (km) with three decimals.
std::string FormatSRcombOrgLine(const TSRcomb& c);
/// Record k of srComb in the sorted listing (the summary, CheckListBox5).
std::string FormatSRcombSortedLine(int k, const TSRcomb& c);

/// Reads SRcomb.txt into t.srCombOrg (file order) and sets t.nSRcomb, then sorts (SortSRcomb).
/// Line 1 is a header; every further record is num, src, obs (integers), srcX, srcY, obsX,
/// obsY (km), techo (s), range (km) and the rest of its line as ID. Blank lines at the end of
/// the file (or a file holding only its header) yield no record. t.nSRcomb is 0 from the start
/// of the reading and stays 0 when it fails. The tables grow to hold every record. Raises
/// EInOutError for a number that cannot be read, for a station index outside
/// 1..kMaxStationsPerKind (no record may address station 0), for a position beyond
/// kMaxFieldMagnitude km, an echo time beyond melvo::kMaxEchoTimeSec or a range beyond
/// melvo::kMaxEchoRangeKm (naming the file, the line and the value), and for more than
/// kMaxCombinations records; listing then holds what was read before.
void ReadSRcombFile(melvo::TextFileReader& in, SRcombTables& t, SRcombListing& listing);

/// Rebuilds t.srComb from t.srCombOrg[1..t.nSRcomb]: ascending echo time (equal times keep file
/// order; every record is placed, whatever its time), then the first record with a range > 0 km
/// swapped to position 1, then every time made relative to srComb[1]. srCombOrg keeps the times as
/// read. Nothing when nSRcomb <= 0.
void SortSRcomb(SRcombTables& t);

}  // namespace UryuseiNew
