#include "sky/showermatch.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

#include "common/format.h"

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

bool ElementsOfShower(const Shower& s, OrbitElements& out) {
    if (std::isnan(s.qAu) || std::isnan(s.e) || std::isnan(s.iDeg) || std::isnan(s.omegaDeg) ||
        std::isnan(s.nodeDeg)) {
        if (!s.orbitFromRadiant) return false;
        // Worked out when asked for: the Earth's ephemeris for every row of a table would cost
        // each fit more than the fit itself.
        const MeteorOrbit o = OrbitFromGeocentric(s.raDeg, s.decDeg, s.vgKms, s.solLonDeg);
        if (!o.ok) return false;
        out = ElementsOfMeteor(o);
        return true;
    }
    out = OrbitElements{};
    out.aAu = s.aAu;
    out.e = s.e;
    out.qAu = s.qAu;
    out.iDeg = s.iDeg;
    out.omegaDeg = s.omegaDeg;
    out.nodeDeg = s.nodeDeg;
    return true;
}

namespace {

/// Degrees of solar longitude sol lies outside begin..end (both taken modulo 360, the
/// period running forward from begin); 0 inside.
double OutsideOf(double sol, double begin, double end) {
    const double span = eraAnp((end - begin) * ERFA_DD2R) * ERFA_DR2D;
    const double from = eraAnp((sol - begin) * ERFA_DD2R) * ERFA_DR2D;
    if (from <= span) return 0.0;
    return std::min(360.0 - from, from - span);
}

/// Sun-centred ecliptic longitude and latitude (J2000) of a J2000 radiant seen when the Sun
/// stands at solLonDeg, degrees.
void SunCentred(double ecm[3][3], double raDeg, double decDeg, double solLonDeg, double& lambdaDeg,
                double& betaDeg) {
    double u[3], v[3];
    eraS2c(raDeg * ERFA_DD2R, decDeg * ERFA_DD2R, u);
    eraRxp(ecm, u, v);
    double lon = 0.0, lat = 0.0;
    eraC2s(v, &lon, &lat);
    lambdaDeg = eraAnp(lon - solLonDeg * ERFA_DD2R) * ERFA_DR2D;
    betaDeg = lat * ERFA_DR2D;
}

double Arc(double lon1Deg, double lat1Deg, double lon2Deg, double lat2Deg) {
    return eraSeps(lon1Deg * ERFA_DD2R, lat1Deg * ERFA_DD2R, lon2Deg * ERFA_DD2R,
                   lat2Deg * ERFA_DD2R) *
           ERFA_DR2D;
}

/// "+1.25", "-0.50": two decimals with the sign always written.
std::string Signed(double v) {
    return (v < 0.0 ? "-" : "+") + Format("%.2f", std::fabs(v));
}

/// How far from the shower's mean a member is, in units of its radius and V_g tolerance.
double Score(const ShowerCandidate& c) {
    const double r = c.radiantDistDeg / std::max(c.radiusDeg, 1e-9);
    const double side = c.dvgKms < 0.0 ? -c.vgLowKms : c.vgHighKms;
    const double v = c.dvgKms / std::max(side, 1e-9);
    return r * r + v * v;
}

/// The meteor as every candidate is compared with it: its orbit, its radiant relative to the
/// Sun and the spreads of its radiant and V_g from the draws (0 without them).
struct MeteorSeen {
    const MeteorOrbit& orbit;
    double ecm[3][3];
    double lambdaDeg = 0.0, betaDeg = 0.0;
    double sigmaRadDeg = 0.0, sigmaVgKms = 0.0;
};

/// The shower's period widened by the settings' margin (or the window around its maximum
/// without a period), and how far outside it the meteor's solar longitude lies.
void PeriodOf(const Shower& s, const MeteorOrbit& meteor, const AssociationSettings& settings,
              ShowerCandidate& c) {
    c.dSolLonDeg = std::remainder(meteor.solLonDeg - s.solLonDeg, 360.0);
    const double begin = s.HasPeriod() ? s.solLonBeginDeg - settings.periodMarginDeg
                                       : s.solLonDeg - settings.solLonWindowDeg;
    const double end = s.HasPeriod() ? s.solLonEndDeg + settings.periodMarginDeg
                                     : s.solLonDeg + settings.solLonWindowDeg;
    c.periodBeginDeg = eraAnp(begin * ERFA_DD2R) * ERFA_DR2D;
    c.periodEndDeg = eraAnp(end * ERFA_DD2R) * ERFA_DR2D;
    c.outsidePeriodDeg = s.HasPeriod()
                             ? OutsideOf(meteor.solLonDeg, begin, end)
                             : std::max(0.0, std::fabs(c.dSolLonDeg) - settings.solLonWindowDeg);
    c.inSolLon = c.outsidePeriodDeg == 0.0;
}

/// The shower's radiant moved to the meteor's solar longitude, and its distance from the
/// meteor's. Without a drift the radiant keeps where it stands relative to the Sun
/// (lambda - lambda_sun and beta of the maximum); with one it drifts linearly.
void RadiantOf(const Shower& s, MeteorSeen& m, const AssociationSettings& settings,
               ShowerCandidate& c) {
    const MeteorOrbit& meteor = m.orbit;
    c.sunCentred = !s.HasDrift();
    if (c.sunCentred) {
        double lambda = 0.0, beta = 0.0;
        SunCentred(m.ecm, s.raDeg, s.decDeg, s.solLonDeg, lambda, beta);
        c.radiantDistDeg = Arc(m.lambdaDeg, m.betaDeg, lambda, beta);
        double v[3], u[3];
        eraS2c((lambda + meteor.solLonDeg) * ERFA_DD2R, beta * ERFA_DD2R, v);
        eraTrxp(m.ecm, v, u);
        double ra = 0.0, dec = 0.0;
        eraC2s(u, &ra, &dec);
        c.raDriftedDeg = eraAnp(ra) * ERFA_DR2D;
        c.decDriftedDeg = dec * ERFA_DR2D;
    } else {
        c.raDriftedDeg =
            eraAnp((s.raDeg + s.dRaPerDegSolLon * c.dSolLonDeg) * ERFA_DD2R) * ERFA_DR2D;
        c.decDriftedDeg =
            std::max(-90.0, std::min(90.0, s.decDeg + s.dDecPerDegSolLon * c.dSolLonDeg));
        c.radiantDistDeg = Arc(meteor.raGeoDeg, meteor.decGeoDeg, c.raDriftedDeg, c.decDriftedDeg);
    }
    const double dispersion = std::isnan(s.radiusDeg) ? settings.dispersionDeg : s.radiusDeg;
    c.radiusDeg = std::sqrt(dispersion * dispersion + 4.0 * m.sigmaRadDeg * m.sigmaRadDeg);
    c.inRadiant = c.radiantDistDeg <= c.radiusDeg;
}

/// The shower's V_g at the meteor's solar longitude and the window the meteor's may lie in
/// (lower by the deceleration allowed).
void VelocityOf(const Shower& s, const MeteorSeen& m, const AssociationSettings& settings,
                ShowerCandidate& c) {
    c.vgShowerKms = std::max(0.0, s.vgKms + s.dVgPerDegSolLon * c.dSolLonDeg);
    c.dvgKms = m.orbit.vgKms - c.vgShowerKms;
    c.dvgPct = c.vgShowerKms > 0.0 ? 100.0 * c.dvgKms / c.vgShowerKms : 0.0;
    const double vgSpread =
        std::isnan(s.vgSpreadKms) ? settings.vgFraction * c.vgShowerKms : s.vgSpreadKms;
    c.vgToleranceKms = std::sqrt(vgSpread * vgSpread + 4.0 * m.sigmaVgKms * m.sigmaVgKms);
    c.vgLowKms = -c.vgToleranceKms - settings.vgDecelerationKms;
    c.vgHighKms = c.vgToleranceKms;
    c.inVg = c.dvgKms >= c.vgLowKms && c.dvgKms <= c.vgHighKms;
}

/// Of several members the one nearest in units of its own radius and tolerance; -1 for none.
int MemberOf(const std::vector<ShowerCandidate>& all) {
    int member = -1;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (all[k].member &&
            (member < 0 || Score(all[k]) < Score(all[static_cast<std::size_t>(member)])))
            member = static_cast<int>(k);
    return member;
}

/// The nearest maxListed (at least one) candidates kept. The member may lie beyond them only
/// if nearer non-members fill them; it is kept in the list then, as its last entry.
void KeepListed(std::vector<ShowerCandidate>& all, int& member, std::size_t maxListed) {
    maxListed = std::max<std::size_t>(1, maxListed);
    if (all.size() <= maxListed) return;
    if (member >= static_cast<int>(maxListed)) {
        all[maxListed - 1] = all[static_cast<std::size_t>(member)];
        member = static_cast<int>(maxListed) - 1;
    }
    all.resize(maxListed);
}

}  // namespace

ShowerAssociation AssociateShower(const MeteorOrbit& meteor, const OrbitSpread* spread,
                                  const ShowerTable& table, const AssociationSettings& settings,
                                  std::size_t maxListed) {
    ShowerAssociation out;
    if (!meteor.ok) return out;
    const bool haveSpread = spread != nullptr && spread->used >= 2;
    MeteorSeen seen{meteor,
                    {},
                    0.0,
                    0.0,
                    haveSpread ? spread->radiantDeg : 0.0,
                    haveSpread ? spread->vgKms : 0.0};
    eraEcm06(ERFA_DJ00, 0.0, seen.ecm);
    SunCentred(seen.ecm, meteor.raGeoDeg, meteor.decGeoDeg, meteor.solLonDeg, seen.lambdaDeg,
               seen.betaDeg);
    std::vector<ShowerCandidate> all;
    for (std::size_t k = 0; k < table.showers.size(); ++k) {
        const Shower& s = table.showers[k];
        ShowerCandidate c;
        c.index = k;
        PeriodOf(s, meteor, settings, c);
        if (c.outsidePeriodDeg > kListedBeyondPeriodDeg) continue;
        RadiantOf(s, seen, settings, c);
        VelocityOf(s, seen, settings, c);
        c.member = c.inSolLon && c.inRadiant && c.inVg;
        all.push_back(c);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const ShowerCandidate& a, const ShowerCandidate& b) {
                         return a.radiantDistDeg < b.radiantDistDeg;
                     });
    int member = MemberOf(all);
    KeepListed(all, member, maxListed);
    // The D criteria, secondary numbers, only for the showers listed.
    const OrbitElements me = ElementsOfMeteor(meteor);
    for (ShowerCandidate& c : all) {
        OrbitElements se;
        if (ElementsOfShower(table.showers[c.index], se)) {
            c.dSH = DSouthworthHawkins(me, se);
            c.dD = DDrummond(me, se);
            c.dH = DJopek(me, se);
        }
    }
    out.nearest = std::move(all);
    out.memberIndex = member;
    return out;
}

std::vector<std::string> ReasonKeys(const ShowerCandidate& c) {
    std::vector<std::string> keys;
    if (!c.inSolLon) keys.push_back("outside_period");
    if (!c.inRadiant) keys.push_back("radiant_too_far");
    if (!c.inVg) keys.push_back("vg_off");
    return keys;
}

std::string ReasonText(const ShowerCandidate& c) {
    if (c.member) return "member";
    std::vector<std::string> parts;
    if (!c.inSolLon)
        parts.push_back(Format("outside its period %.1f-%.1f by %.2f deg", c.periodBeginDeg,
                               c.periodEndDeg, c.outsidePeriodDeg));
    if (!c.inRadiant)
        parts.push_back(Format("radiant too far (%.2f > %.2f deg)", c.radiantDistDeg, c.radiusDeg));
    if (!c.inVg)
        parts.push_back("V_g off (" + Signed(c.dvgKms) + " km/s, allowed " + Signed(c.vgLowKms) +
                        ".." + Signed(c.vgHighKms) + ")");
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
    return text;
}

}  // namespace melvo
