#pragma once
#include <cstddef>
#include <vector>

#include "sky/meteororbit.h"
#include "sky/orbitelements.h"
#include "sky/showertable.h"

/// Shower membership of a reduced meteor.
namespace melvo {

struct AssociationSettings {
    double solLonWindowDeg = 10.0;  ///< half-width of the solar longitude window, degrees
    double dispersionDeg = 3.0;     ///< the showers' radiant dispersion, degrees
    double vgFraction = 0.10;       ///< V_g tolerance as a fraction of the shower's V_g

    /// True when every setting lies in its range; else false with a one-line reason in why
    /// (when given), naming the setting as melvo-fit's option spells it (sky/skysettings.cpp).
    bool IsValid(std::string* why) const;
};

/// One shower compared with the meteor.
struct ShowerCandidate {
    std::size_t index = 0;                           ///< into the table's showers
    double dSolLonDeg = 0.0;                         ///< meteor minus shower, -180..180
    double raDriftedDeg = 0.0, decDriftedDeg = 0.0;  ///< the shower radiant at dSolLonDeg
    double radiantDistDeg = 0.0;
    double radiusDeg = 0.0;       ///< sqrt(dispersion^2 + (2 sigma_radiant)^2)
    double dvgKms = 0.0;          ///< meteor minus shower
    double dvgPct = 0.0;          ///< dvgKms in percent of the shower's V_g
    double vgToleranceKms = 0.0;  ///< max(fraction * shower V_g, 2 sigma_Vg)
    double dSH = kNoValue, dD = kNoValue, dH = kNoValue;  ///< NaN without a full shower orbit
    bool inSolLon = false, inRadiant = false, inVg = false;
    bool member = false;  ///< all three
};

struct ShowerAssociation {
    /// Showers within the solar longitude window, nearest radiant first.
    std::vector<ShowerCandidate> nearest;
    /// Index into nearest of the member with the nearest radiant, or -1: sporadic.
    int memberIndex = -1;
};

/// Compares a reduced meteor (its J2000 geocentric radiant, V_g, solar longitude and orbit)
/// with every shower of the table: the shower radiant drifted linearly to the meteor's solar
/// longitude, the radiant arc, the V_g difference and the D criteria. spread gives the fit's
/// radiant and V_g sigmas (nullptr: none, the radius is the dispersion alone). At most
/// maxListed (at least 1) candidates are returned, the member always among them. A meteor that did
/// not reduce gives no candidates.
ShowerAssociation AssociateShower(const MeteorOrbit& meteor, const OrbitSpread* spread,
                                  const ShowerTable& table, const AssociationSettings& settings,
                                  std::size_t maxListed = 3);

/// The meteor's orbit as elements, for the D criteria.
OrbitElements ElementsOfMeteor(const MeteorOrbit& meteor);
/// A shower's orbit as elements; false when q, e, i, omega or the node is missing.
bool ElementsOfShower(const Shower& shower, OrbitElements& out);

}  // namespace melvo
