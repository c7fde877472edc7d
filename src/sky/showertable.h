#pragma once
#include <limits>
#include <string>
#include <vector>

/// Meteor shower tables with geocentric radiants, V_g and orbits: the established showers
/// shipped beside the program (showers_established.psv) and the IAU Meteor Data Center's
/// lists of all showers.
namespace melvo {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

/// One shower: J2000 geocentric radiant at the listed solar longitude, its drift, V_g and
/// the mean orbit (J2000 ecliptic). Missing values are NaN (drifts 0 when missing).
struct Shower {
    int iauNo = 0;
    std::string code;  ///< three letters, "ORI"
    std::string name;
    double solLonDeg = kNoValue;
    double raDeg = kNoValue, decDeg = kNoValue;
    double dRaPerDegSolLon = 0.0,
           dDecPerDegSolLon = 0.0;  ///< degrees per degree of solar longitude
    double vgKms = kNoValue;
    double aAu = kNoValue, qAu = kNoValue, e = kNoValue;
    double omegaDeg = kNoValue, nodeDeg = kNoValue, iDeg = kNoValue;
};

struct ShowerTable {
    std::string title;  ///< the file name it was read from (shown with every comparison)
    std::vector<Shower> showers;
    int skippedRows = 0;  ///< rows without code, solar longitude, radiant or V_g
};

/// File name of the shipped table beside the program.
inline constexpr const char* kEstablishedShowersFile = "showers_established.psv";

/// Reads a '|'-separated shower table: the shipped file (its "# Columns:" line names the
/// columns), or an IAU MDC list of all showers, the 2007 layout (fields unquoted) or the
/// 2022 one (fields in double quotes). Lines starting with '#', ':' or '+' are comments; a
/// comment or first line whose fields include "Code" and "LaSun" names the columns (matched
/// without case and without a unit suffix after '_': "LaSun_deg" is "LaSun", "De" is
/// "Dec"). Without such a line the MDC order LP|IAUNo|AdNo|Code|name|activity|s|LaSun|Ra|
/// De|dRa|dDe|Vg|a|q|e|peri|node|inc is taken. Of several solutions of one shower the one
/// with the lowest AdNo is kept; rows with a negative status (removed showers) are left
/// out; an e missing (or 10 or more) where a and q are given is 1 - q/a; a value in
/// parentheses (uncertain) is read as the value. False with a message when the file
/// cannot be read, holds no usable row, or gives a number no shower list has (a right
/// ascension of 1e300, a V_g above 1000 km/s, an IAUNo that is no integer of five digits):
/// the message names the file, the line and the value.
bool ReadShowerTable(const std::string& path, ShowerTable& table, std::string& message);

/// The same from a text in memory; title names it.
bool ParseShowerTable(const std::string& text, const std::string& title, ShowerTable& table,
                      std::string& message);

}  // namespace melvo
