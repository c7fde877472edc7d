/*
 * Compares one meteor with the showers near its solar longitude and picks the one it belongs to.
 * Each shower's radiant is first moved to the meteor's solar longitude, then tested by arc and
 * speed; the D criteria are worked out alongside but do not decide membership. The candidates are
 * sorted by radiant distance, so the first member found is the nearest, and the list is cut to
 * length without losing it.
 */
#include "sky/showermatch.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace melvo {

OrbitElements ElementsOfMeteor(const MeteorOrbit& m) {
    OrbitElements o;
    o.aAu = m.aAu;
    o.e = m.e;
    o.qAu = m.qAu;
    o.bigQAu = m.bigQAu;
    o.iDeg = m.iDeg;
    o.omegaDeg = m.omegaDeg;
    o.nodeDeg = m.nodeDeg;
    return o;
}

// The semi-major axis is not required, since none of the D criteria reads it, so out.aAu may be
// NaN. On false, out is left unchanged.
bool ElementsOfShower(const Shower& s, OrbitElements& out) {
    if (std::isnan(s.qAu) || std::isnan(s.e) || std::isnan(s.iDeg) || std::isnan(s.omegaDeg) ||
        std::isnan(s.nodeDeg))
        return false;
    out = OrbitElements{};
    out.aAu = s.aAu;
    out.e = s.e;
    out.qAu = s.qAu;
    out.iDeg = s.iDeg;
    out.omegaDeg = s.omegaDeg;
    out.nodeDeg = s.nodeDeg;
    return true;
}

ShowerAssociation AssociateShower(const MeteorOrbit& meteor, const OrbitSpread* spread,
                                  const ShowerTable& table, const AssociationSettings& settings,
                                  std::size_t maxListed) {
    ShowerAssociation out;
    if (!meteor.ok) return out;
    // A spread with used below 2 counts as none: both sigmas are 0 and the tolerances rest on the
    // settings alone.
    const bool haveSpread = spread != nullptr && spread->used >= 2;
    const double sigmaRad = haveSpread ? spread->radiantDeg : 0.0;
    const double sigmaVg = haveSpread ? spread->vgKms : 0.0;
    // A dispersion of 3 and a radiant sigma of 2 degrees give sqrt(9 + 16) = 5 degrees.
    const double radius =
        std::sqrt(settings.dispersionDeg * settings.dispersionDeg + 4.0 * sigmaRad * sigmaRad);
    const OrbitElements me = ElementsOfMeteor(meteor);
    std::vector<ShowerCandidate> all;
    for (std::size_t k = 0; k < table.showers.size(); ++k) {
        const Shower& s = table.showers[k];
        ShowerCandidate c;
        c.index = k;
        // remainder takes the short way round: a meteor at 359 and a shower at 1 differ by -2, not
        // 358, so windows across 0 work and the drift runs the right way.
        c.dSolLonDeg = std::remainder(meteor.solLonDeg - s.solLonDeg, 360.0);
        c.inSolLon = std::fabs(c.dSolLonDeg) <= settings.solLonWindowDeg;
        if (!c.inSolLon) continue;
        c.raDriftedDeg =
            eraAnp((s.raDeg + s.dRaPerDegSolLon * c.dSolLonDeg) * ERFA_DD2R) * ERFA_DR2D;
        // A drift near a pole could carry the declination past 90 degrees, so it stops there.
        c.decDriftedDeg =
            std::max(-90.0, std::min(90.0, s.decDeg + s.dDecPerDegSolLon * c.dSolLonDeg));
        c.radiantDistDeg = eraSeps(meteor.raGeoDeg * ERFA_DD2R, meteor.decGeoDeg * ERFA_DD2R,
                                   c.raDriftedDeg * ERFA_DD2R, c.decDriftedDeg * ERFA_DD2R) *
                           ERFA_DR2D;
        c.radiusDeg = radius;
        c.inRadiant = c.radiantDistDeg <= radius;
        c.dvgKms = meteor.vgKms - s.vgKms;
        c.dvgPct = 100.0 * c.dvgKms / s.vgKms;
        c.vgToleranceKms = std::max(settings.vgFraction * s.vgKms, 2.0 * sigmaVg);
        c.inVg = std::fabs(c.dvgKms) <= c.vgToleranceKms;
        c.member = c.inSolLon && c.inRadiant && c.inVg;
        OrbitElements se;
        if (ElementsOfShower(s, se)) {
            c.dSH = DSouthworthHawkins(me, se);
            c.dD = DDrummond(me, se);
            c.dH = DJopek(me, se);
        }
        all.push_back(c);
    }
    // The stable sort leaves showers at equal distance in table order, so the result is
    // repeatable.
    std::stable_sort(all.begin(), all.end(),
                     [](const ShowerCandidate& a, const ShowerCandidate& b) {
                         return a.radiantDistDeg < b.radiantDistDeg;
                     });
    // The member may lie beyond the listed few only if nearer non-members fill them; it is
    // kept in the list then, as its last entry.
    int member = -1;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (all[k].member) {
            member = static_cast<int>(k);
            break;
        }
    maxListed = std::max<std::size_t>(1, maxListed);
    if (all.size() > maxListed) {
        if (member >= static_cast<int>(maxListed)) {
            // With maxListed 3 and the member at index 5, entry 2 is overwritten by entry 5 and
            // memberIndex becomes 2. The order by distance still holds, as the member is farther
            // than the entries before it.
            all[maxListed - 1] = all[static_cast<std::size_t>(member)];
            member = static_cast<int>(maxListed) - 1;
        }
        all.resize(maxListed);
    }
    out.nearest = std::move(all);
    out.memberIndex = member;
    return out;
}

}  // namespace melvo
