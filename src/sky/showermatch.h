#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "sky/meteororbit.h"
#include "sky/orbitelements.h"
#include "sky/showertable.h"

/// Shower membership of a reduced meteor.
namespace melvo {

struct AssociationSettings {
    /// Half-width of the solar longitude window around the maximum, degrees, for a shower whose
    /// row gives no activity period.
    double solLonWindowDeg = 10.0;
    /// Solar longitude a shower's given period is widened by at each end, degrees (the periods
    /// of the tables are rounded to a degree or so).
    double periodMarginDeg = 1.0;
    /// The showers' radiant dispersion, degrees, for a row without a radius of its own.
    double dispersionDeg = 3.0;
    /// The shower's V_g spread as a fraction of its V_g, for a row without one of its own.
    double vgFraction = 0.10;
    /// Further km/s a meteor's V_g may lie below the shower's: a speed measured in the
    /// atmosphere is the pre-atmospheric one less some deceleration, most for slow meteors.
    double vgDecelerationKms = 2.0;

    /// True when every setting lies in its range; else false with a one-line reason in why
    /// (when given), naming the setting as melvo-fit's option spells it (sky/skysettings.cpp).
    bool IsValid(std::string* why) const;
};

/// One shower compared with the meteor.
struct ShowerCandidate {
    std::size_t index = 0;    ///< into the table's showers
    double dSolLonDeg = 0.0;  ///< meteor minus the shower's maximum, -180..180
    /// Degrees of solar longitude the meteor lies outside the shower's period (or window
    /// about the maximum, margins included); 0 inside it.
    double outsidePeriodDeg = 0.0;
    /// The period compared with (margins or the window included), 0..360.
    double periodBeginDeg = 0.0, periodEndDeg = 0.0;
    /// True when the radiants were compared in Sun-centred ecliptic coordinates (the shower's
    /// row gives no drift), false when the shower's radiant was drifted to the meteor's solar
    /// longitude.
    bool sunCentred = false;
    double raDriftedDeg = 0.0, decDriftedDeg = 0.0;  ///< the shower radiant compared with
    double radiantDistDeg = 0.0;
    double radiusDeg = 0.0;    ///< sqrt(dispersion^2 + (2 sigma_radiant)^2)
    double vgShowerKms = 0.0;  ///< the shower's V_g drifted to the meteor's solar longitude
    double dvgKms = 0.0;       ///< meteor minus vgShowerKms
    double dvgPct = 0.0;       ///< dvgKms in percent of vgShowerKms
    /// The allowed dvgKms: -vgToleranceKms - deceleration .. +vgToleranceKms, where the
    /// tolerance is sqrt(spread^2 + (2 sigma_Vg)^2).
    double vgToleranceKms = 0.0;
    double vgLowKms = 0.0, vgHighKms = 0.0;               ///< the allowed dvgKms range
    double dSH = kNoValue, dD = kNoValue, dH = kNoValue;  ///< NaN without a full shower orbit
    bool inSolLon = false, inRadiant = false, inVg = false;
    bool member = false;  ///< all three
};

struct ShowerAssociation {
    /// Showers near the meteor in solar longitude (within their period or at most
    /// kListedBeyondPeriodDeg outside it), nearest radiant first.
    std::vector<ShowerCandidate> nearest;
    /// Index into nearest of the member, or -1: sporadic.
    int memberIndex = -1;
};

/// Showers up to this far outside their period are still listed among the nearest, with the
/// reason they are no members.
inline constexpr double kListedBeyondPeriodDeg = 15.0;

/// Compares a reduced meteor (its J2000 geocentric radiant, V_g and solar longitude, and its
/// orbit for the D criteria) with every shower of the table. A shower counts when the meteor's
/// solar longitude lies in the shower's activity period (its row's begin..end widened by
/// periodMarginDeg; a row without a period: solLonWindowDeg about the maximum), its radiant
/// within the radius of the shower's (the row's radius, or the dispersion, combined with two
/// sigma of the meteor's radiant), where the shower's radiant is drifted linearly to the meteor's
/// solar longitude, or, for a row without drift, both are compared in Sun-centred ecliptic
/// coordinates (lambda - lambda_sun, beta); and its V_g within the tolerance of the shower's
/// (drifted) V_g: the row's V_g spread or vgFraction of it, combined with two sigma of the
/// meteor's V_g, and vgDecelerationKms more below. Of several, the member is the one nearest in
/// units of its radius and tolerance. spread gives the meteor's sigmas (nullptr: none). At most
/// maxListed (at least 1) candidates are returned, the member always among them. A meteor that
/// did not reduce gives no candidates.
ShowerAssociation AssociateShower(const MeteorOrbit& meteor, const OrbitSpread* spread,
                                  const ShowerTable& table, const AssociationSettings& settings,
                                  std::size_t maxListed = 3);

/// Why a candidate is or is not a member, in words: "member", or the failed tests joined by
/// "; " ("outside its period B-E by D deg", "radiant too far (...)", "V_g off (...)"). B-E is
/// the period as compared: the row's widened by the margin, or the window about the maximum.
std::string ReasonText(const ShowerCandidate& c);

/// The failed tests as keys: "outside_period", "radiant_too_far", "vg_off" (empty: member).
std::vector<std::string> ReasonKeys(const ShowerCandidate& c);

/// The meteor's orbit as elements, for the D criteria.
OrbitElements ElementsOfMeteor(const MeteorOrbit& meteor);
/// A shower's orbit as elements; false when q, e, i, omega or the node is missing.
bool ElementsOfShower(const Shower& shower, OrbitElements& out);

}  // namespace melvo
