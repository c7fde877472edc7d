// Shower membership against meteors of known truth: each shower's own meteors, made from the
// table's mean radiant, drift, V_g and period with a dispersion of their own, and sporadic
// meteors away from every shower. The simulator places radiants with its own spherical
// formulas and ecliptic rotation, not the program's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sky/meteororbit.h"
#include "sky/showermatch.h"
#include "sky/showertable.h"
#include "sky/tolerance.h"

using namespace melvo;
using melvo::testing::Vvd;
using melvo::testing::VvdDeg;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
/// The J2000 mean obliquity (IAU 2006), 84381.406 arcseconds.
constexpr double kObliquityDeg = 84381.406 / 3600.0;

double Wrap360(double d) {
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

/// Equatorial J2000 to ecliptic J2000 and back, degrees (the textbook rotation about x).
void EqToEcl(double ra, double dec, double& lon, double& lat) {
    const double e = kObliquityDeg * kRad, a = ra * kRad, d = dec * kRad;
    lat = std::asin(std::sin(d) * std::cos(e) - std::cos(d) * std::sin(e) * std::sin(a)) / kRad;
    lon = Wrap360(std::atan2(std::sin(a) * std::cos(e) + std::tan(d) * std::sin(e), std::cos(a)) /
                  kRad);
}
void EclToEq(double lon, double lat, double& ra, double& dec) {
    const double e = kObliquityDeg * kRad, l = lon * kRad, b = lat * kRad;
    dec = std::asin(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(l)) / kRad;
    ra = Wrap360(std::atan2(std::sin(l) * std::cos(e) - std::tan(b) * std::sin(e), std::cos(l)) /
                 kRad);
}

/// The point an arc r (degrees) from (ra, dec) toward position angle pa (degrees, north
/// through east).
void Offset(double ra, double dec, double r, double pa, double& ra2, double& dec2) {
    const double d = dec * kRad, s = r * kRad, p = pa * kRad;
    const double sd2 = std::sin(d) * std::cos(s) + std::cos(d) * std::sin(s) * std::cos(p);
    dec2 = std::asin(std::max(-1.0, std::min(1.0, sd2))) / kRad;
    ra2 = Wrap360(
        ra + std::atan2(std::sin(p) * std::sin(s) * std::cos(d), std::cos(s) - std::sin(d) * sd2) /
                 kRad);
}

double ArcDeg(double ra1, double dec1, double ra2, double dec2) {
    const double c = std::sin(dec1 * kRad) * std::sin(dec2 * kRad) +
                     std::cos(dec1 * kRad) * std::cos(dec2 * kRad) * std::cos((ra1 - ra2) * kRad);
    return std::acos(std::max(-1.0, std::min(1.0, c))) / kRad;
}

/// Where the table says a shower's mean radiant and V_g are at solar longitude sol: drifted
/// linearly, or, for a row without drift, kept where it stands relative to the Sun.
void ShowerAt(const Shower& s, double sol, double& ra, double& dec, double& vg) {
    const double d = std::remainder(sol - s.solLonDeg, 360.0);
    vg = s.vgKms + s.dVgPerDegSolLon * d;
    if (s.HasDrift()) {
        ra = Wrap360(s.raDeg + s.dRaPerDegSolLon * d);
        dec = s.decDeg + s.dDecPerDegSolLon * d;
        return;
    }
    double lon = 0.0, lat = 0.0;
    EqToEcl(s.raDeg, s.decDeg, lon, lat);
    EclToEq(lon + d, lat, ra, dec);
}

/// The activity of a shower as the simulator takes it: the row's period, or 5 degrees either
/// side of the maximum.
void ActivityOf(const Shower& s, double& begin, double& end) {
    if (s.HasPeriod()) {
        begin = s.solLonBeginDeg;
        end = s.solLonEndDeg;
        if (end < begin) end += 360.0;
    } else {
        begin = s.solLonDeg - 5.0;
        end = s.solLonDeg + 5.0;
    }
}

MeteorOrbit MeteorAt(double sol, double ra, double dec, double vg) {
    MeteorOrbit m;
    m.ok = true;
    m.solLonDeg = Wrap360(sol);
    m.raGeoDeg = Wrap360(ra);
    m.decGeoDeg = dec;
    m.vgKms = vg;
    m.qAu = 0.5;
    m.e = 0.9;
    m.aAu = 5.0;
    m.iDeg = 30.0;
    return m;
}

ShowerTable NetworksTable() {
    ShowerTable t;
    std::string msg;
    EXPECT_TRUE(ReadShowerTable(std::string(MELVO_BIN_DIR) + "/" + kDefaultShowersFile, t, msg))
        << msg;
    return t;
}

std::string CodeOf(const ShowerAssociation& a, const ShowerTable& t) {
    return a.memberIndex < 0
               ? std::string()
               : t.showers[a.nearest[static_cast<std::size_t>(a.memberIndex)].index].code;
}

}  // namespace

// The shipped default: 88 established showers with their periods, drifts and sources; the
// rows without an orbit get that of their mean radiant, the Orionid of a published solution's
// orbit within its rounding.
TEST(NetworksTable, ShippedRowsPeriodsAndMeanOrbits) {
    const ShowerTable t = NetworksTable();
    EXPECT_EQ(t.title, kDefaultShowersFile);
    EXPECT_EQ(t.showers.size(), 88u);
    EXPECT_EQ(t.skippedRows, 0);
    std::map<std::string, const Shower*> by;
    for (const Shower& s : t.showers) by[s.code] = &s;
    ASSERT_EQ(by.count("DRA"), 1u);
    const Shower& dra = *by["DRA"];
    EXPECT_EQ(dra.iauNo, 9);
    EXPECT_DOUBLE_EQ(dra.solLonBeginDeg, 192.0);
    EXPECT_DOUBLE_EQ(dra.solLonDeg, 195.5);
    EXPECT_DOUBLE_EQ(dra.solLonEndDeg, 197.0);
    EXPECT_DOUBLE_EQ(dra.raDeg, 264.6);
    EXPECT_DOUBLE_EQ(dra.dRaPerDegSolLon, 2.61);
    EXPECT_DOUBLE_EQ(dra.vgKms, 20.7);
    EXPECT_TRUE(dra.HasDrift());
    EXPECT_EQ(dra.reference, "Global Meteor Network");
    EXPECT_DOUBLE_EQ(by["GEM"]->dVgPerDegSolLon, 0.11);
    // No period given: the window about the maximum decides; a drift of 0 and 0 is none.
    EXPECT_FALSE(by["EVI"]->HasPeriod());
    EXPECT_FALSE(by["CAM"]->HasDrift());
    for (const Shower& s : t.showers) EXPECT_TRUE(s.orbitFromRadiant) << s.code;

    // The mean orbit of a radiant: the published Orionid's geocentric radiant and V_g give its
    // published orbit (q, e, i, omega, node from the full reduction of the same meteor).
    const MeteorOrbit o = OrbitFromGeocentric(96.62254, 15.95257, 66.43681, 209.397079, 2019);
    ASSERT_TRUE(o.ok) << o.message;
    const std::string f = "OrbitFromGeocentric";
    Vvd(o.solLonDeg, 209.397079, 1e-6, f, "solar longitude");
    Vvd(o.qAu, 0.582580, 2e-4, f, "q");
    Vvd(o.e, 0.946934, 5e-4, f, "e");
    Vvd(o.iDeg, 164.5642, 0.02, f, "i");
    VvdDeg(o.omegaDeg, 81.5034, 0.05, f, "omega");
    VvdDeg(o.nodeDeg, 29.39678, 0.01, f, "node");
    EXPECT_FALSE(OrbitFromGeocentric(96.6, 15.9, 0.0, 209.4).ok);
}

// Each shower's own meteors: the solar longitude anywhere in its period, the radiant
// scattered about its mean drifted there (1 degree an axis), V_g about its mean (3 %, and a
// little below for deceleration). Nearly all are named, and named that shower; with a
// measurement error of their radiant the spread the meteor carries keeps them members.
TEST(ShowerSimulation, ShowerMeteorsAreNamedAndSporadicsStaySporadic) {
    const ShowerTable t = NetworksTable();
    ASSERT_FALSE(t.showers.empty());
    const AssociationSettings settings;
    std::mt19937_64 rng(20261231);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    constexpr int kPerShower = 60;
    int namedInAll = 0, ownInAll = 0, total = 0, ownWithError = 0, ownWithErrorNoSpread = 0;
    int worstOwn = kPerShower;
    std::string worstCode;
    std::printf("shower members found / total (own shower; another shower named)\n");
    for (const Shower& s : t.showers) {
        int named = 0, own = 0;
        for (int k = 0; k < kPerShower; ++k) {
            double begin = 0.0, end = 0.0;
            ActivityOf(s, begin, end);
            const double sol = begin + (end - begin) * uniform(rng);
            double ra = 0.0, dec = 0.0, vg = 0.0;
            ShowerAt(s, sol, ra, dec, vg);
            // A 2-D Gaussian scatter of 1 degree an axis: the arc is Rayleigh distributed.
            const double r = std::sqrt(-2.0 * std::log(1.0 - uniform(rng)));
            double mra = 0.0, mdec = 0.0;
            Offset(ra, dec, r, 360.0 * uniform(rng), mra, mdec);
            const double mvg = vg * (1.0 + 0.03 * normal(rng)) - 0.5 * uniform(rng);
            const ShowerAssociation a =
                AssociateShower(MeteorAt(sol, mra, mdec, mvg), nullptr, t, settings);
            named += a.memberIndex >= 0;
            own += CodeOf(a, t) == s.code;

            // The same meteor measured with a radiant error of 1 degree an axis: it is carried,
            // as the fit's draws carry it, into the comparison.
            double ora = 0.0, odec = 0.0;
            Offset(mra, mdec, std::sqrt(-2.0 * std::log(1.0 - uniform(rng))), 360.0 * uniform(rng),
                   ora, odec);
            OrbitSpread spread;
            spread.used = 100;
            spread.radiantDeg = std::sqrt(2.0);  // the RMS arc of 1 degree an axis
            spread.vgKms = 0.3;
            const MeteorOrbit measured = MeteorAt(sol, ora, odec, mvg);
            ownWithError += CodeOf(AssociateShower(measured, &spread, t, settings), t) == s.code;
            ownWithErrorNoSpread +=
                CodeOf(AssociateShower(measured, nullptr, t, settings), t) == s.code;
        }
        std::printf("  %-4s %3d / %d (%d; %d)\n", s.code.c_str(), named, kPerShower, own,
                    named - own);
        namedInAll += named;
        ownInAll += own;
        total += kPerShower;
        if (own < worstOwn) {
            worstOwn = own;
            worstCode = s.code;
        }
    }
    std::printf("all showers: %d / %d named, %d of them their own shower\n", namedInAll, total,
                ownInAll);
    std::printf(
        "with a 1 deg radiant error: %d / %d their own shower with the meteor's spread, "
        "%d without it\n",
        ownWithError, total, ownWithErrorNoSpread);
    // 98.9 % of a Rayleigh scatter of 1 degree lies within 3 degrees; V_g within its tolerance
    // nearly always. Overlapping showers (the Taurids, the Orionids and epsilon Geminids) take
    // a few of each other's meteors.
    EXPECT_GE(namedInAll, total * 97 / 100);
    EXPECT_GE(ownInAll, total * 94 / 100);
    EXPECT_GE(worstOwn, kPerShower * 70 / 100) << worstCode;
    EXPECT_GE(ownWithError, total * 85 / 100);
    EXPECT_GT(ownWithError, ownWithErrorNoSpread + total / 20);

    // Sporadic meteors: random radiants over the whole sky, V_g 11-72 km/s, any time of the
    // year, kept when no shower active then (in the simulator's sense, with 2 degrees to
    // spare) has its radiant within 8 degrees and its V_g within 25 %.
    int sporadics = 0, madeMembers = 0;
    std::string firstWrong;
    while (sporadics < 20000) {
        const double sol = 360.0 * uniform(rng);
        const double ra = 360.0 * uniform(rng);
        const double dec = std::asin(2.0 * uniform(rng) - 1.0) / kRad;
        const double vg = 11.0 + 61.0 * uniform(rng);
        bool nearShower = false;
        for (const Shower& s : t.showers) {
            double begin = 0.0, end = 0.0;
            ActivityOf(s, begin, end);
            if (!s.HasPeriod()) {
                begin -= 5.0;  // the program's window is 10 degrees either side
                end += 5.0;
            }
            const double from = Wrap360(sol - (begin - 2.0));
            if (from > end - begin + 4.0) continue;
            double sra = 0.0, sdec = 0.0, svg = 0.0;
            ShowerAt(s, sol, sra, sdec, svg);
            if (ArcDeg(ra, dec, sra, sdec) < 8.0 && std::fabs(vg - svg) < 0.25 * svg)
                nearShower = true;
        }
        if (nearShower) continue;
        ++sporadics;
        OrbitSpread spread;
        spread.used = 100;
        spread.radiantDeg = 0.5;
        spread.vgKms = 0.5;
        const ShowerAssociation a =
            AssociateShower(MeteorAt(sol, ra, dec, vg), &spread, t, settings);
        if (a.memberIndex >= 0) {
            ++madeMembers;
            if (firstWrong.empty()) firstWrong = CodeOf(a, t);
        }
    }
    std::printf("sporadics wrongly made members: %d of %d\n", madeMembers, sporadics);
    EXPECT_EQ(madeMembers, 0) << firstWrong;
}

// Meteors just outside one test each: the reasons name that test and only that one.
TEST(ShowerSimulation, NearMissesGiveTheirReasons) {
    const ShowerTable t = NetworksTable();
    const AssociationSettings settings;
    struct Case {
        const char* name;
        const char* code;
        double dSol;    ///< from the maximum, degrees
        double arc;     ///< from the drifted radiant, degrees
        double dvgPct;  ///< from the shower's V_g
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        {"Perseid on its radiant", "PER", 0.0, 0.5, 1.0, {}},
        {"Perseid 4 degrees off", "PER", -2.0, 4.0, 0.0, {"radiant_too_far"}},
        {"Perseid 12 % fast", "PER", 1.0, 0.5, 12.0, {"vg_off"}},
        {"Perseid 9 days after its end", "PER", 147.0 + 9.0 - 140.4, 0.5, 0.0, {"outside_period"}},
        {"Geminid slow by 14 % (deceleration allowed)", "GEM", 0.0, 0.3, -14.0, {}},
        {"Geminid slow by 20 %", "GEM", 0.0, 0.3, -20.0, {"vg_off"}},
        {"Leonid off in time and radiant",
         "LEO",
         245.0 + 4.0 - 235.0,
         5.0,
         0.0,
         {"outside_period", "radiant_too_far"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shower* s = nullptr;
        for (const Shower& x : t.showers)
            if (x.code == c.code) s = &x;
        ASSERT_NE(s, nullptr);
        const double sol = s->solLonDeg + c.dSol;
        double ra = 0.0, dec = 0.0, vg = 0.0;
        ShowerAt(*s, sol, ra, dec, vg);
        double mra = 0.0, mdec = 0.0;
        Offset(ra, dec, c.arc, 75.0, mra, mdec);
        const ShowerAssociation a = AssociateShower(
            MeteorAt(sol, mra, mdec, vg * (1.0 + c.dvgPct / 100.0)), nullptr, t, settings, 88);
        const ShowerCandidate* found = nullptr;
        for (const ShowerCandidate& x : a.nearest)
            if (t.showers[x.index].code == c.code) found = &x;
        ASSERT_NE(found, nullptr) << "listed among the nearest";
        EXPECT_EQ(ReasonKeys(*found), c.reasons);
        EXPECT_EQ(found->member, c.reasons.empty());
        Vvd(found->radiantDistDeg, c.arc, 0.01, "AssociateShower", "radiant arc");
        const std::string why = ReasonText(*found);
        EXPECT_EQ(why == "member", c.reasons.empty()) << why;
        for (const std::string& r : c.reasons) {
            const char* word = r == "outside_period"    ? "outside its period"
                               : r == "radiant_too_far" ? "radiant too far"
                                                        : "V_g off";
            EXPECT_NE(why.find(word), std::string::npos) << why;
        }
    }
}

// The October Draconids of the 2018 outburst (solar longitude 195.4, about 262 +56, V_g
// 17-21 km/s) are Draconids of the networks' table; the IAU MDC's lowest-AdNo row (1995:
// 203.9, 274.7 +52.4, 16.7 km/s, no drift) misses them. A row without drift is compared in
// Sun-centred coordinates: its radiant moves with the Sun.
TEST(ShowerSimulation, DraconidOutburstAndSunCentredRows) {
    const ShowerTable t = NetworksTable();
    ShowerTable old;
    std::string msg;
    ASSERT_TRUE(
        ReadShowerTable(std::string(MELVO_BIN_DIR) + "/" + kEstablishedShowersFile, old, msg));
    for (const double vg : {17.0, 19.0, 21.0}) {
        const MeteorOrbit m = MeteorAt(195.4, 262.0, 56.0, vg);
        EXPECT_EQ(CodeOf(AssociateShower(m, nullptr, t, AssociationSettings{}), t), "DRA") << vg;
        EXPECT_NE(CodeOf(AssociateShower(m, nullptr, old, AssociationSettings{}), old), "DRA")
            << vg;
    }

    ShowerTable one;
    one.title = "one";
    Shower s;
    s.code = "SSS";
    s.iauNo = 999;
    s.solLonDeg = 260.0;
    s.raDeg = 160.0;
    s.decDeg = 30.0;
    s.vgKms = 60.0;
    one.showers.push_back(s);
    // Eight days after the maximum the radiant stands eight degrees further in ecliptic
    // longitude, the same latitude.
    double lon = 0.0, lat = 0.0, ra = 0.0, dec = 0.0;
    EqToEcl(160.0, 30.0, lon, lat);
    EclToEq(lon + 8.0, lat, ra, dec);
    const ShowerAssociation moved =
        AssociateShower(MeteorAt(268.0, ra, dec, 60.0), nullptr, one, AssociationSettings{});
    ASSERT_EQ(moved.memberIndex, 0);
    EXPECT_TRUE(moved.nearest[0].sunCentred);
    EXPECT_LT(moved.nearest[0].radiantDistDeg, 0.01);
    const ShowerAssociation stayed =
        AssociateShower(MeteorAt(268.0, 160.0, 30.0, 60.0), nullptr, one, AssociationSettings{});
    ASSERT_EQ(stayed.nearest.size(), 1u);
    EXPECT_EQ(ReasonKeys(stayed.nearest[0]), std::vector<std::string>{"radiant_too_far"});
}

namespace {

/// The Sun's ecliptic longitude, J2000, degrees, at Julian date jd (UTC taken as TT): the
/// low-precision formulas of the almanac (0.01 degree), of date, less the precession since
/// J2000.
double SunLongitudeJ2000(double jd) {
    const double n = jd - 2451545.0;
    const double l = 280.460 + 0.9856474 * n;
    const double g = (357.528 + 0.9856003 * n) * kRad;
    const double ofDate = l + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g);
    return Wrap360(ofDate - 1.3969713 * n / 36525.0);
}

/// The civil date and time of Julian date jd (Meeus' algorithm), on the UTC clock.
EventTime EventOfJd(double jd) {
    const double z = std::floor(jd + 0.5), f = jd + 0.5 - z;
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    const double a = z + 1.0 + alpha - std::floor(alpha / 4.0);
    const double b = a + 1524.0, c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c), e = std::floor((b - d) / 30.6001);
    EventTime t;
    t.day = static_cast<int>(b - d - std::floor(30.6001 * e));
    t.month = static_cast<int>(e < 14 ? e - 1 : e - 13);
    t.year = static_cast<int>(t.month > 2 ? c - 4716 : c - 4715);
    const double seconds = f * 86400.0;
    t.hour = static_cast<int>(seconds / 3600.0);
    t.minute = static_cast<int>((seconds - 3600.0 * t.hour) / 60.0);
    t.second = seconds - 3600.0 * t.hour - 60.0 * t.minute;
    t.tzHours = 0.0;
    return t;
}

}  // namespace

// Shower meteors through the whole reduction, backwards: the simulator picks the solar
// longitude, the geocentric radiant and V_g, finds the date (its own solar formulas) and a site
// with the radiant high in its sky (its own sidereal time), and searches the apparent radiant
// and speed that reduce to them. The reduced meteor is its shower's member, with and without
// the errors of its typed inputs drawn.
TEST(ShowerSimulation, MeteorsThroughTheReductionBackwards) {
    const ShowerTable t = NetworksTable();
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    int named = 0, total = 0, namedWithErrors = 0;
    double worstSolLon = 0.0;
    for (const char* code : {"QUA", "LYR", "ETA", "SDA", "PER", "DRA", "ORI", "STA", "LEO", "GEM",
                             "URS", "CAP", "MON", "COM", "KCG"}) {
        const Shower* s = nullptr;
        for (const Shower& x : t.showers)
            if (x.code == code) s = &x;
        ASSERT_NE(s, nullptr) << code;
        for (int k = 0; k < 4; ++k) {
            double begin = 0.0, end = 0.0;
            ActivityOf(*s, begin, end);
            const double sol = Wrap360(begin + (end - begin) * uniform(rng));
            double ra = 0.0, dec = 0.0, vg = 0.0;
            ShowerAt(*s, sol, ra, dec, vg);
            Offset(ra, dec, 0.8 * uniform(rng), 360.0 * uniform(rng), ra, dec);
            // The date of that solar longitude in 2021, by Newton's method on the formulas.
            double jd = 2459294.5 + sol / 0.9856;  // 2021 March 20 + days
            for (int i = 0; i < 6; ++i)
                jd += std::remainder(sol - SunLongitudeJ2000(jd), 360.0) / 0.9856;
            const EventTime when = EventOfJd(jd);
            // The site where the radiant transits 25 degrees from the zenith.
            const double gmst = Wrap360(280.46061837 + 360.98564736629 * (jd - 2451545.0));
            const double lat = dec > 0.0 ? dec - 25.0 : dec + 25.0;
            const MeteorSite site{std::remainder(ra - gmst, 360.0), lat, 100.0};
            // The apparent radiant of date and speed that reduce to ra, dec, vg.
            double ara = ra, adec = dec, speed = std::sqrt(vg * vg + 11.1 * 11.1);
            MeteorOrbit o;
            for (int i = 0; i < 30; ++i) {
                o = OrbitFromRadec(site, ara, adec, speed, when);
                ASSERT_TRUE(o.ok) << o.message;
                ara += std::remainder(ra - o.raGeoDeg, 360.0);
                adec += dec - o.decGeoDeg;
                speed += (vg - o.vgKms) * o.vgKms / o.vInfKms;
            }
            ASSERT_LT(ArcDeg(o.raGeoDeg, o.decGeoDeg, ra, dec), 1e-6) << code;
            worstSolLon =
                std::max(worstSolLon, std::fabs(std::remainder(o.solLonDeg - sol, 360.0)));
            ++total;
            const ShowerAssociation a = AssociateShower(o, nullptr, t, AssociationSettings{});
            named += CodeOf(a, t) == code;
            TypedErrors errors;
            errors.aDeg = 0.3;
            errors.bDeg = 0.3;
            errors.speedKms = 0.5;
            errors.timeSec = 1.0;
            errors.positionKm = 0.3;
            const OrbitSpread spread =
                SpreadOfOrbits(OrbitsOfTypedDraws(site, true, ara, adec, speed, when, errors, 100));
            EXPECT_GT(spread.radiantDeg, 0.2) << code;
            const ShowerAssociation b = AssociateShower(o, &spread, t, AssociationSettings{});
            namedWithErrors += CodeOf(b, t) == code;
            if (CodeOf(b, t) != code && !b.nearest.empty())
                ADD_FAILURE() << code << " at " << sol << ": " << ReasonText(b.nearest[0]);
        }
    }
    std::printf(
        "through the reduction: %d / %d named their shower, %d / %d with typed errors; "
        "solar longitude within %.4f deg of the simulator's\n",
        named, total, namedWithErrors, total, worstSolLon);
    EXPECT_LT(worstSolLon, 0.03);
    EXPECT_EQ(named, total);
}
