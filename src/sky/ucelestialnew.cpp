#include "sky/ucelestialnew.h"

#include <cmath>

#include "common/angles.h"

namespace UcelestialNew {

namespace {

constexpr long double kPi = melvo::kPiExtended;
constexpr long long kMinutesPerDay = 1440;

long double DegToRadL(long double x) {
    return x / 180.0L * kPi;
}
long double RadToDegL(long double x) {
    return x * 180.0L / kPi;
}

double LSTOf(double gst, double longitude) {
    long double lst = static_cast<long double>(gst) + static_cast<long double>(longitude) / 15.0L;
    // A single fold suffices above: GST < 24 and a longitude of at most 180 add under 12 h.
    if (lst > 24.0L) lst -= 24.0L;
    return static_cast<double>(lst);
}

/// Dip of the motion (degrees) = the radiant's altitude.
double FukkakuOf(double latitude, double dec, double hourAngle) {
    const long double phi = DegToRadL(latitude);
    const long double delta = DegToRadL(dec);
    const long double h = DegToRadL(15.0L * static_cast<long double>(hourAngle));
    long double s = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h);
    // Rounding can push the sine of a zenith radiant a hair past 1.
    if (s > 1.0L) s = 1.0L;
    if (s < -1.0L) s = -1.0L;
    return static_cast<double>(RadToDegL(std::asin(s)));
}

/// Azimuth of the motion (degrees counter-clockwise from east), the radiant's turned by 180.
double HoikakuOf(double latitude, double dec, double hourAngle) {
    const long double phi = DegToRadL(latitude);
    const long double delta = DegToRadL(dec);
    const long double h = DegToRadL(15.0L * static_cast<long double>(hourAngle));
    const long double east = -std::cos(delta) * std::sin(h);
    const long double north =
        std::cos(phi) * std::sin(delta) - std::sin(phi) * std::cos(delta) * std::cos(h);
    // The radiant's azimuth from north through east, -180..180.
    const long double a = RadToDegL(std::atan2(east, north));
    const long double hoikaku = (180.0L - (a + 180.0L)) - 90.0L;
    return static_cast<double>(melvo::FoldDegrees(hoikaku, melvo::Fold::OnceClosed));
}

double HourAngleOf(const TCelestial& cel) {
    const double mjd =
        MJDOf(cel.year, cel.month, cel.day, cel.hour, cel.minute, cel.second, cel.timeZone);
    const double lst = LSTOf(GSTOf(mjd), cel.longitude);
    return static_cast<double>(static_cast<long double>(lst) - static_cast<long double>(cel.RA));
}

/// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12).
long long DaysFromCivil(long long y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = m > 2 ? m - 3 : m + 9;
    const long long doy = (153 * mp + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, long long& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

double Deg2Rad(double x) {
    return static_cast<double>(DegToRadL(x));
}
double Rad2Deg(double x) {
    return static_cast<double>(RadToDegL(x));
}

double MJDOf(int year, int month, int day, int hour, int minute, double second, double timeZone) {
    long long y = year;
    long long m = month;
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    // The calendar terms are whole numbers and are summed as such.
    const long long whole =
        static_cast<long long>(std::floor(365.25L * static_cast<long double>(y))) + y / 400 -
        y / 100 + static_cast<long long>(std::floor(30.59L * static_cast<long double>(m - 2))) +
        day;
    const long double fraction = ((static_cast<long double>(second) / 60.0L + minute) / 60.0L +
                                  hour - static_cast<long double>(timeZone)) /
                                 24.0L;
    return static_cast<double>(static_cast<long double>(whole) + fraction + 1721088.5L -
                               2400000.5L);
}

double GSTOf(double mjd) {
    const long double t = (static_cast<long double>(mjd) - 40000.0L) * 1.00273781L + 0.67239L;
    return static_cast<double>((t - std::floor(t)) * 24.0L);
}

void RADEC2HoiFukkaku(TCelestial cel, double& hoikaku, double& fukkaku) {
    cel.hourAngle = HourAngleOf(cel);
    fukkaku = FukkakuOf(cel.latitude, cel.Dec, cel.hourAngle);
    hoikaku = HoikakuOf(cel.latitude, cel.Dec, cel.hourAngle);
}

void HoiFukkaku2RADEC(TCelestial cel, double& ra, double& dec, double hoikaku, double fukkaku,
                      double& dist2) {
    const long double h = DegToRadL(hoikaku);
    const long double f = DegToRadL(fukkaku);
    const long double tx = std::cos(f) * std::cos(h);
    const long double ty = std::cos(f) * std::sin(h);
    const long double tz = std::sin(f);

    // The radiant lies opposite the motion in the horizontal plane and at the dip as altitude:
    // east, north and up components of the radiant's direction.
    const long double east = -tx;
    const long double north = -ty;
    const long double up = tz;

    // Horizon to equator: the rotation about the east axis by the co-latitude.
    const long double phi = DegToRadL(cel.latitude);
    const long double sinDec = std::sin(phi) * up + std::cos(phi) * north;
    const long double cosDecCosH = std::cos(phi) * up - std::sin(phi) * north;
    const long double cosDecSinH = -east;
    const long double decRad = std::atan2(sinDec, std::hypot(cosDecCosH, cosDecSinH));
    // atan2(0, 0) is 0: at a pole the hour angle 0 is taken.
    const long double hourAngle = RadToDegL(std::atan2(cosDecSinH, cosDecCosH)) / 15.0L;

    cel.RA = 0.0;
    const long double lst = static_cast<long double>(HourAngleOf(cel));
    long double raHours = std::fmod(lst - hourAngle, 24.0L);
    if (raHours < 0.0L) raHours += 24.0L;
    double raOut = static_cast<double>(raHours);
    if (raOut >= 24.0) raOut -= 24.0;
    const double decOut = static_cast<double>(RadToDegL(decRad));

    // The distance is measured through the forward conversion, so it checks the inversion.
    cel.RA = raOut;
    cel.Dec = decOut;
    double h2 = 0.0;
    double f2 = 0.0;
    RADEC2HoiFukkaku(cel, h2, f2);
    const long double hr = DegToRadL(h2);
    const long double fr = DegToRadL(f2);
    const long double dx = std::cos(fr) * std::cos(hr) - tx;
    const long double dy = std::cos(fr) * std::sin(hr) - ty;
    const long double dz = std::sin(fr) - tz;

    ra = raOut;
    dec = decOut;
    dist2 = static_cast<double>(dx * dx + dy * dy + dz * dz);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

bool IsCalendarDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

bool StepMinutes(LocalDateTime& t, long long dtMinutes) {
    if (!IsCalendarDate(t.year, t.month, t.day)) return false;
    const long long total = DaysFromCivil(t.year, t.month, t.day) * kMinutesPerDay +
                            static_cast<long long>(t.hour) * 60 + t.minute + dtMinutes;
    const long long days = FloorDiv(total, kMinutesPerDay);
    const long long inDay = total - days * kMinutesPerDay;
    long long y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(days, y, m, d);
    if (y < 1 || y > 9999) return false;
    t.year = static_cast<int>(y);
    t.month = m;
    t.day = d;
    t.hour = static_cast<int>(inDay / 60);
    t.minute = static_cast<int>(inDay % 60);
    return true;
}

CelestialUnit::CelestialUnit() {
    meteorList = BuiltInMeteorList(nMeteor);
}

void CelestialUnit::RestoreBuiltInMeteors() {
    meteorList = BuiltInMeteorList(nMeteor);
}

void CelestialUnit::SetObsLatLon(double lat, double lon) {
    celestialState.latitude = lat;
    celestialState.longitude = lon;
}

void CelestialUnit::GetObsLatLon(double& lat, double& lon) const {
    lat = celestialState.latitude;
    lon = celestialState.longitude;
}

void CelestialUnit::SetObsDateTime(int year, int month, int day, int hour, int minute,
                                   double second) {
    celestialState.year = year;
    celestialState.month = month;
    celestialState.day = day;
    celestialState.hour = hour;
    celestialState.minute = minute;
    celestialState.second = second;
}

void CelestialUnit::SetRADEC(double ra, double dec) {
    celestialState.RA = ra;
    celestialState.Dec = dec;
}

void CelestialUnit::GetRADEC(double& ra, double& dec) const {
    ra = celestialState.RA;
    dec = celestialState.Dec;
}

double CelestialUnit::CalMJD() const {
    const TCelestial& c = celestialState;
    return MJDOf(c.year, c.month, c.day, c.hour, c.minute, c.second, c.timeZone);
}

double CelestialUnit::CalGST(double mjd) const {
    return GSTOf(mjd);
}

double CelestialUnit::CalLST(double gst) const {
    return LSTOf(gst, celestialState.longitude);
}

void CelestialUnit::CalHourAngle() {
    celestialState.hourAngle = HourAngleOf(celestialState);
}

double CelestialUnit::CalFukkaku() const {
    return FukkakuOf(celestialState.latitude, celestialState.Dec, celestialState.hourAngle);
}

double CelestialUnit::CalHoikaku() const {
    return HoikakuOf(celestialState.latitude, celestialState.Dec, celestialState.hourAngle);
}

}  // namespace UcelestialNew
