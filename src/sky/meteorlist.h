#pragma once
#include <string>

#include "common/rangearray.h"

/// The meteor shower table: seven built-in showers, replaced by the records of MeteorList.txt.
namespace UcelestialNew {

/// One meteor shower.
struct Tmeteor {
    std::string name;       ///< shown to the user (UTF-8)
    double RA = 0.0;        ///< right ascension of the radiant, hours
    double Dec = 0.0;       ///< declination of the radiant, degrees
    double velocity = 0.0;  ///< meteor velocity, km/s
};

inline constexpr int kMaxMeteors = 50;
using MeteorTable = melvo::RangeArray<Tmeteor, 1, kMaxMeteors>;

/// The table as the program starts: the seven built-in showers in entries 1..7, the rest
/// empty. builtInCount receives 7.
MeteorTable BuiltInMeteorList(int& builtInCount);

/// The text of a shower list as UTF-8: a text that is valid UTF-8 stays as it is (a leading
/// byte-order mark is dropped); anything else is taken as the Japanese Windows code page
/// (Shift-JIS / CP932) and converted. False, with text untouched, when it is neither.
bool MeteorTextToUtf8(std::string& text);

/// Reads a shower list file into meteorList/nMeteor.
///
/// Layout: header lines up to and including the first line containing "START" (any case);
/// then records of a name line (kept exactly, blanks included) followed by RA (h), Dec (deg)
/// and velocity (km/s) as free-format numbers, the rest of the third number's line ignored.
/// Blank lines where a name is expected are skipped; a line containing "STOP" (any case)
/// there, or the end of the file, ends the records.
///
/// Results: false with message "<fileName> not opened" for a missing file, "START not found"
/// without a start line, "<fileName> not read: neither UTF-8 nor Shift-JIS text" for a text
/// in another encoding (the table unchanged in all three). Otherwise true, nMeteor = the
/// number of records and message "<fileName> opened", or "too many meteors" when a 51st
/// record is met (the first 50 kept). Entries beyond the new count keep what they held.
/// A record whose numbers cannot be read raises EInOutError and leaves the table and
/// nMeteor as they were.
bool ReadMeteorList(const std::string& fileName, std::string& message, MeteorTable& meteorList,
                    int& nMeteor);

}  // namespace UcelestialNew
