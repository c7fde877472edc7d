#include "sky/fittedorbit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>

#include "common/format.h"

namespace melvo {

TrailSample SampleOfFlatTrail(const FlatTrail& trail, const Ulonlat::Tgeopos& origin) {
    Ulonlat::Tgeopos under;
    under.x = trail.xKm;
    under.y = trail.yKm;
    Ulonlat::XY2LonLat(under, origin);
    TrailSample s;
    s.site.lonDeg = under.lon;
    s.site.latDeg = under.lat;
    s.site.heightKm = trail.zKm;
    s.phiDeg = trail.phiDeg;
    s.thetaDeg = trail.thetaDeg;
    s.speedKms = trail.velKms;
    return s;
}

std::vector<TrailSample> DrawsOfCovariance(const TrailSample& best, const fit::Covariance& c, int n,
                                           std::uint64_t seed) {
    const std::size_t names = c.names.size();
    if (n <= 0 || c.matrix.size() != names * names) return {};
    // The drawn quantities: where each is in the matrix, and where it goes in a sample.
    struct Quantity {
        const char* name;
        double TrailSample::*top;
        double MeteorSite::*site;
    };
    const Quantity known[] = {{"lon_deg", nullptr, &MeteorSite::lonDeg},
                              {"lat_deg", nullptr, &MeteorSite::latDeg},
                              {"z_km", nullptr, &MeteorSite::heightKm},
                              {"phi_deg", &TrailSample::phiDeg, nullptr},
                              {"theta_deg", &TrailSample::thetaDeg, nullptr},
                              {"vel_kms", &TrailSample::speedKms, nullptr}};
    std::vector<std::size_t> at;
    std::vector<const Quantity*> what;
    for (const Quantity& q : known)
        for (std::size_t k = 0; k < names; ++k)
            if (c.names[k] == q.name && c.At(k, k) > 0.0 && std::isfinite(c.At(k, k))) {
                at.push_back(k);
                what.push_back(&q);
            }
    const int m = static_cast<int>(at.size());
    if (m == 0) return {};
    Eigen::MatrixXd cov(m, m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            cov(i, j) = c.At(at[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(j)]);
    // A symmetric square root (negative eigenvalues of round-off taken as zero), so a
    // covariance that is only semi-definite is drawn all the same.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(0.5 * (cov + cov.transpose()));
    if (es.info() != Eigen::Success) return {};
    const Eigen::MatrixXd root = es.eigenvectors() *
                                 es.eigenvalues().cwiseMax(0.0).cwiseSqrt().asDiagonal() *
                                 es.eigenvectors().transpose();
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<TrailSample> out;
    out.reserve(static_cast<std::size_t>(n));
    Eigen::VectorXd z(m);
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < m; ++i) z(i) = normal(rng);
        const Eigen::VectorXd d = root * z;
        TrailSample s = best;
        for (int i = 0; i < m; ++i) {
            const Quantity& q = *what[static_cast<std::size_t>(i)];
            if (q.top != nullptr)
                s.*q.top += d(i);
            else
                s.site.*q.site += d(i);
        }
        out.push_back(s);
    }
    return out;
}

FittedOrbit ReduceFittedTrail(const TrailSample& best, const std::vector<TrailSample>& draws,
                              const EventTime& t, const ShowerTable* showers,
                              const AssociationSettings& settings, int threads,
                              const std::atomic<bool>* stop) {
    std::optional<OrbitSpread> spread;
    if (draws.size() >= 2) {
        const OrbitSpread s = SpreadOfSamples(draws, t, threads, stop);
        if (s.used >= 2) spread = s;
    }
    return CompareWithShowers(OrbitFromTrail(best, t), spread, showers, settings);
}

FittedOrbit OrbitOfAnswer(const FlatTrail& drawn, const Ulonlat::Tgeopos& origin,
                          const fit::FitOutcome* answer, const EventTime& t,
                          const ShowerTable* showers, const AssociationSettings& settings,
                          int threads, const std::atomic<bool>* stop) {
    if (answer == nullptr || !answer->FromFit())
        return ReduceFittedTrail(SampleOfFlatTrail(drawn, origin), {}, t, showers, settings,
                                 threads);
    const fit::FitOutcome& a = *answer;
    // The orbit takes the speed before the atmosphere slowed the meteor; each draw's speed
    // moves with the trail's, scaled so that the orbit speed keeps its own one-sigma.
    const double speed = a.OrbitSpeedKms();
    const double speedSigma = a.OrbitSpeedSigmaKms();
    const double trailSigma = a.sigma ? a.sigma->velKms : 0.0;
    const double scale = trailSigma > 0.0 && speedSigma > 0.0 ? speedSigma / trailSigma : 1.0;
    const auto sample = [&](const fit::Trail& tr) {
        TrailSample s =
            a.OnEarth()
                ? TrailSample{MeteorSite{tr.lonDeg, tr.latDeg, tr.zKm}, tr.phiDeg, tr.thetaDeg,
                              tr.velKms}
                : SampleOfFlatTrail(
                      FlatTrail{tr.xKm, tr.yKm, tr.zKm, tr.phiDeg, tr.thetaDeg, tr.velKms}, origin);
        s.speedKms = speed + (tr.velKms - a.trail.velKms) * scale;
        return s;
    };
    const TrailSample best = sample(a.trail);
    std::vector<TrailSample> draws;
    for (const fit::Trail& tr : a.draws)
        if (tr.valid) draws.push_back(sample(tr));
    if (draws.size() < 2 && a.covariance) {
        // Without draws the covariance's own samples, through the same reduction; the speed's
        // variance there is the trail's, scaled as the draws' are.
        fit::Covariance c = *a.covariance;
        const std::size_t v = c.Find("vel_kms");
        if (v < c.names.size() && scale != 1.0)
            for (std::size_t k = 0; k < c.names.size(); ++k) {
                c.matrix[v * c.names.size() + k] *= scale;
                c.matrix[k * c.names.size() + v] *= scale;
            }
        draws = DrawsOfCovariance(best, c, kCovarianceDraws);
    }
    return ReduceFittedTrail(best, draws, t, showers, settings, threads, stop);
}

FittedOrbit CompareWithShowers(const MeteorOrbit& orbit, const std::optional<OrbitSpread>& spread,
                               const ShowerTable* showers, const AssociationSettings& settings) {
    FittedOrbit f;
    f.orbit = orbit;
    f.spread = spread;
    if (showers != nullptr) {
        f.showerTable = showers->title;
        f.showers = AssociateShower(f.orbit, f.spread ? &*f.spread : nullptr, *showers, settings);
    }
    return f;
}

namespace {

std::string PlusMinus(double v, const char* fmt, const std::optional<OrbitSpread>& s,
                      double OrbitSpread::*member) {
    std::string text = Format(fmt, v);
    if (s) text += " +-" + Format(fmt, (*s).*member);
    return text;
}

std::string DText(double d) {
    return std::isnan(d) ? std::string("    -") : Format("%5.3f", d);
}

}  // namespace

namespace {

/// Text as lines of at most kLineWidth characters where its words allow, the first
/// beginning with head, the rest indented as wide as head.
std::vector<std::string> Wrapped(const std::string& head, const std::string& text) {
    std::vector<std::string> lines;
    std::string line = head;
    bool empty = true;
    std::size_t k = 0;
    while (k < text.size()) {
        const std::size_t end = std::min(text.find(' ', k), text.size());
        const std::string word = text.substr(k, end - k);
        k = end + 1;
        if (word.empty()) continue;
        if (!empty && line.size() + 1 + word.size() > kOrbitLineWidth) {
            lines.push_back(line);
            line = std::string(head.size(), ' ');
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    lines.push_back(line);
    return lines;
}

const std::string kIndent(10, ' ');

}  // namespace

std::vector<std::string> NearestShowerLines(const ShowerAssociation& a, const ShowerTable& table) {
    std::vector<std::string> lines;
    lines.push_back("nearest showers of " + table.title + ":");
    if (a.nearest.empty()) {
        lines.push_back("  none near its activity period");
        return lines;
    }
    lines.push_back("  J2000 radiant arc (drifted or Sun-centred), dV_g");
    for (const ShowerCandidate& c : a.nearest) {
        const Shower& s = table.showers[c.index];
        lines.push_back(Format("  %-4s%4d %-22.22s %6.2f deg  dVg %6.1f %%", s.code, s.iauNo,
                               s.name, c.radiantDistDeg, c.dvgPct));
        lines.push_back(
            Format("%sD_SH %s  D_D %s  D_H %s", kIndent, DText(c.dSH), DText(c.dD), DText(c.dH)));
        const std::vector<std::string> why =
            Wrapped(kIndent, ReasonText(c) + (c.sunCentred ? "; Sun-centred" : ""));
        lines.insert(lines.end(), why.begin(), why.end());
    }
    return lines;
}

std::vector<std::string> FittedOrbitLines(const FittedOrbit& f, const ShowerTable* showers) {
    std::vector<std::string> lines;
    const auto add = [&](const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
    };
    const MeteorOrbit& o = f.orbit;
    if (!o.ok) {
        add(Wrapped("orbit     ", "none: " + o.message));
        return lines;
    }
    const auto& s = f.spread;
    if (o.dubiousYear) add(Wrapped("warning   ", o.message));
    lines.push_back(Format("apparent  RA %.4f  Dec %.4f deg of date", o.raDateDeg, o.decDateDeg));
    lines.push_back(Format("%saz %.4f  alt %.4f deg", kIndent, o.azDeg, o.altDeg));
    lines.push_back(
        Format("inertial  RA %.4f  Dec %.4f deg of date", o.raInfDateDeg, o.decInfDateDeg));
    lines.push_back(Format("%sV_inf %.3f km/s", kIndent, o.vInfKms));
    lines.push_back("geocentric RA " + PlusMinus(o.raGeoDeg, "%.4f", s, &OrbitSpread::raGeoDeg) +
                    "  Dec " + PlusMinus(o.decGeoDeg, "%.4f", s, &OrbitSpread::decGeoDeg) + " deg");
    lines.push_back(kIndent + "J2000; V_g " + PlusMinus(o.vgKms, "%.3f", s, &OrbitSpread::vgKms) +
                    " km/s");
    lines.push_back(kIndent + "lambda_g " +
                    PlusMinus(o.lambdaGDeg, "%.4f", s, &OrbitSpread::lambdaGDeg) +
                    " deg (J2000 ecliptic)");
    lines.push_back(kIndent + "beta_g " + PlusMinus(o.betaGDeg, "%.4f", s, &OrbitSpread::betaGDeg) +
                    " deg");
    lines.push_back(Format("%ssolar longitude %.4f deg", kIndent, o.solLonDeg));
    if (s)
        lines.push_back(
            Format("%sradiant spread %.3f deg (RMS of %d draws)", kIndent, s->radiantDeg, s->used));
    lines.push_back("orbit     a " + PlusMinus(o.aAu, "%.4f", s, &OrbitSpread::aAu) + " au  e " +
                    PlusMinus(o.e, "%.5f", s, &OrbitSpread::e));
    lines.push_back(kIndent + "q " + PlusMinus(o.qAu, "%.5f", s, &OrbitSpread::qAu) + " au  Q " +
                    (std::isfinite(o.bigQAu)
                         ? PlusMinus(o.bigQAu, "%.3f", s, &OrbitSpread::bigQAu) + " au"
                         : std::string("none (unbound)")));
    lines.push_back(kIndent + "i " + PlusMinus(o.iDeg, "%.4f", s, &OrbitSpread::iDeg) + "  omega " +
                    PlusMinus(o.omegaDeg, "%.4f", s, &OrbitSpread::omegaDeg) + " deg");
    lines.push_back(kIndent + "node " + PlusMinus(o.nodeDeg, "%.4f", s, &OrbitSpread::nodeDeg) +
                    " deg  T_J " + PlusMinus(o.tj, "%.3f", s, &OrbitSpread::tj));
    if (showers == nullptr) {
        lines.push_back("shower    not compared: no shower table");
        return lines;
    }
    const ShowerCandidate* m = f.Member();
    if (m != nullptr) {
        const Shower& sh = showers->showers[m->index];
        add(Wrapped("shower    ",
                    Format("%s (%d, %s) of %s", sh.code, sh.iauNo, sh.name, showers->title)));
    } else {
        add(Wrapped("shower    ", "sporadic (" + showers->title + ")"));
    }
    add(NearestShowerLines(f.showers, *showers));
    return lines;
}

}  // namespace melvo
