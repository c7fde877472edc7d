#pragma once
#include <string>

#include "sky/meteorlist.h"

/// The celestial unit: modified Julian date, sidereal time, and the conversion between a
/// meteor's radiant (RA, Dec) and the direction of its motion (hoikaku, fukkaku) for a place
/// and a local civil time.
///
/// Directions of motion: hoikaku in degrees counter-clockwise from east (east 0, north 90),
/// -180..180, the way the meteor travels; fukkaku in degrees below the horizontal (0
/// horizontal, 90 straight down). The dip of the motion is the radiant's altitude, and the
/// motion's azimuth is the radiant's turned by 180 degrees; a radiant below the horizon gives
/// a negative dip.
namespace UcelestialNew {

/// One observation time and place with one sky position.
struct TCelestial {
    std::string name;        ///< meteor shower name; the conversions do not use it
    double latitude = 0.0;   ///< degrees, north positive
    double longitude = 0.0;  ///< degrees, east positive
    double timeZone = 0.0;   ///< hours the local time is ahead of universal time
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;  ///< local civil date and time
    double second = 0.0;
    double Dec = 0.0;        ///< declination of the radiant, degrees
    double RA = 0.0;         ///< right ascension of the radiant, hours
    double hourAngle = 0.0;  ///< hours, local sidereal time minus RA (written by computations)
};

/// Hours by which Japan standard time is ahead of universal time; the offset every record
/// built for the conversions carries.
inline constexpr double jstHours = 9.0;

/// A record named "unknown" for a place (degrees, north and east positive) and a local time
/// in Japan standard time (offset jstHours), with no radiant: what the trail report and the
/// command line convert with.
inline TCelestial JstRecord(double latDeg, double lonDeg, int year, int month, int day, int hour,
                            int minute, double second) {
    TCelestial cel;
    cel.name = "unknown";
    cel.latitude = latDeg;
    cel.longitude = lonDeg;
    cel.timeZone = jstHours;
    cel.year = year;
    cel.month = month;
    cel.day = day;
    cel.hour = hour;
    cel.minute = minute;
    cel.second = second;
    return cel;
}

/// Degrees to radians, x / 180 * pi in extended precision.
double Deg2Rad(double x);
/// Radians to degrees, x * 180 / pi in extended precision.
double Rad2Deg(double x);

/// Modified Julian date of a local civil date and time with its offset (hours ahead of UT).
/// January and February count as months 13 and 14 of the year before. Nothing is checked:
/// an hour of 25 enters the day fraction, a month outside 1..12 the month term unchanged.
double MJDOf(int year, int month, int day, int hour, int minute, double second, double timeZone);
/// Greenwich sidereal time, hours in [0, 24), of a modified Julian date.
double GSTOf(double mjd);

/// Radiant to direction of motion for the record's place, offset, date, time, RA and Dec.
/// hoikaku in -180..180 degrees (east 0, north 90), fukkaku in degrees (negative for a
/// radiant below the horizon). The record is a copy; the caller's is not changed.
void RADEC2HoiFukkaku(TCelestial cel, double& hoikaku, double& fukkaku);

/// Direction of motion to radiant for the record's place, offset, date and time (its RA and
/// Dec are ignored): ra in hours, 0 <= ra < 24, dec in degrees, and dist2 the squared
/// distance between the unit vector (cos f cos h, cos f sin h, sin f) of the given direction
/// and that of the found radiant's direction (about 1e-30 for any direction).
/// The radiant is found by inverting the conversion in closed form, so every direction of
/// the sphere gives its radiant, also when RA lies near 0/24 h and near the poles. At a
/// celestial pole RA is undetermined; the hour angle of 0 (RA = local sidereal time) is
/// then taken, as at the zenith.
void HoiFukkaku2RADEC(TCelestial cel, double& ra, double& dec, double hoikaku, double fukkaku,
                      double& dist2);

/// A local civil date and time to the minute.
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

/// Days in a month of the Gregorian calendar (February 29 in leap years); 0 for a month
/// outside 1..12.
int DaysInMonth(int year, int month);
/// True for a Gregorian calendar date of the years 1..9999.
bool IsCalendarDate(int year, int month, int day);
/// The date and time stepped by dtMinutes (negative steps back) on the Gregorian calendar.
/// Hours and minutes outside their ranges are carried into the date first. False, with t
/// unchanged, when t's date is not a calendar date or the result leaves the years 1..9999.
bool StepMinutes(LocalDateTime& t, long long dtMinutes);

/// The module state of the celestial unit, owned by the application and shared by the
/// windows: the observation record that the known-meteor window drives, and the shower table.
struct CelestialUnit {
    /// Start place 35.7121 N, 139.7687 E, offset jstHours; zero time and radiant.
    TCelestial celestialState{"", 35.7121, 139.7687, jstHours, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0};
    MeteorTable meteorList;
    int nMeteor = 0;

    /// Starts with the seven built-in showers.
    CelestialUnit();

    void SetObsLatLon(double lat, double lon);
    void GetObsLatLon(double& lat, double& lon) const;
    void SetObsDateTime(int year, int month, int day, int hour, int minute, double second);
    void SetRADEC(double ra, double dec);  ///< ra hours, dec degrees
    void GetRADEC(double& ra, double& dec) const;
    /// Modified Julian date of the stored date, time and offset.
    double CalMJD() const;
    /// Greenwich sidereal time, hours, of a modified Julian date.
    double CalGST(double mjd) const;
    /// Local sidereal time, hours: gst + longitude / 15, less 24 once when above 24 (no fold
    /// below 0).
    double CalLST(double gst) const;
    /// Stores hourAngle = CalLST(CalGST(CalMJD())) - RA, hours, not folded.
    void CalHourAngle();
    /// Dip of motion, degrees, from latitude, Dec and the stored hour angle.
    double CalFukkaku() const;
    /// Azimuth of motion, degrees in -180..180 (east 0, north 90), from the same.
    double CalHoikaku() const;

    void SetMeteorName(const std::string& name) { celestialState.name = name; }
    void GetMeteorName(std::string& name) const { name = celestialState.name; }
    /// Reads the shower list file into meteorList/nMeteor (see the free ReadMeteorList).
    bool ReadMeteorList(const std::string& fileName, std::string& message) {
        return UcelestialNew::ReadMeteorList(fileName, message, meteorList, nMeteor);
    }
    /// Puts the seven built-in showers back (entries 1..7, nMeteor 7).
    void RestoreBuiltInMeteors();
};

}  // namespace UcelestialNew
