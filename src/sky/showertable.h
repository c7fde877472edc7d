#pragma once
#include <cmath>
#include <limits>
#include <string>
#include <vector>

/// Meteor shower tables with geocentric radiants, V_g and orbits: the established showers
/// shipped beside the program (showers_networks.psv, the mean solutions meteor networks
/// associate with; showers_established.psv, the IAU MDC's lowest-AdNo solutions) and the IAU
/// Meteor Data Center's lists of all showers.
namespace melvo {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

/// One shower: J2000 geocentric radiant at the listed solar longitude (the maximum), its
/// drift, V_g and its drift, the activity period and the mean orbit (J2000 ecliptic). Missing
/// values are NaN (drifts 0 when missing).
struct Shower {
    int iauNo = 0;
    std::string code;  ///< three letters, "ORI"
    std::string name;
    double solLonDeg = kNoValue;       ///< of the maximum (the solution's solar longitude)
    double solLonBeginDeg = kNoValue;  ///< activity period; NaN when the row gives none
    double solLonEndDeg = kNoValue;
    double raDeg = kNoValue, decDeg = kNoValue;
    double dRaPerDegSolLon = 0.0,
           dDecPerDegSolLon = 0.0;  ///< degrees per degree of solar longitude
    double vgKms = kNoValue;
    double dVgPerDegSolLon = 0.0;   ///< km/s per degree of solar longitude
    double radiusDeg = kNoValue;    ///< the row's association radius ("Radius"), degrees
    double vgSpreadKms = kNoValue;  ///< the row's V_g spread ("VgSpread"), km/s
    double aAu = kNoValue, qAu = kNoValue, e = kNoValue;
    double omegaDeg = kNoValue, nodeDeg = kNoValue, iDeg = kNoValue;
    std::string reference;  ///< the row's source, "" when not given
    /// True when a, e, q, omega, node and i were not given: the D criteria take the orbit of
    /// the mean radiant and V_g at the maximum (ElementsOfShower), the elements stay unset.
    bool orbitFromRadiant = false;
    /// True when the period lies in the row (begin and end both given).
    /// True when the row gives a radiant drift (a dRA or dDec other than 0: several lists
    /// write 0 for "not measured"); without one the radiant is compared in Sun-centred
    /// ecliptic coordinates.
    bool HasDrift() const { return dRaPerDegSolLon != 0.0 || dDecPerDegSolLon != 0.0; }
    bool HasPeriod() const { return !std::isnan(solLonBeginDeg) && !std::isnan(solLonEndDeg); }
};

struct ShowerTable {
    std::string title;  ///< the file name it was read from (shown with every comparison)
    std::vector<Shower> showers;
    int skippedRows = 0;  ///< rows without code, solar longitude, radiant or V_g
};

/// File name of the shipped default table beside the program: the established showers as
/// meteor networks associate them (activity periods, drifts, one mean solution a shower).
inline constexpr const char* kDefaultShowersFile = "showers_networks.psv";
/// The older shipped table (the IAU MDC's lowest-AdNo solutions), still beside the program for
/// --showers.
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
/// parentheses (uncertain) is read as the value. Optional columns: LaSunBegin, LaSunEnd (the
/// activity period; LaSunMax is LaSun), dVg (km/s per degree), Radius (degrees), VgSpread
/// (km/s) and reference. A shower without any of a, q, e, i, omega and node is marked to take the
/// orbit of its mean radiant and V_g at the maximum (orbitFromRadiant). False with a message when
/// the file cannot be read, holds no usable row, or gives a number no shower list has (a right
/// ascension of 1e300, a V_g above 1000 km/s, an IAUNo that is no integer of five digits):
/// the message names the file, the line and the value.
bool ReadShowerTable(const std::string& path, ShowerTable& table, std::string& message);

/// The same from a text in memory; title names it.
bool ParseShowerTable(const std::string& text, const std::string& title, ShowerTable& table,
                      std::string& message);

}  // namespace melvo
