/*
 * Runs the automatic Earth fit on simulated meteor events whose truth is known and condenses the
 * errors into figures per kind of event. EvaluateKind simulates each event, fits it three times
 * under different settings and hands each result to a FitTally, which compares it with the truth;
 * the ideal estimator can be scored beside them. The tallies gather in a KindFigures, which
 * PrintFigures turns into text and a test can check directly. Coverage is kept by index, so the
 * list of names and the error and sigma arrays in FitTally::Add must share one order.
 */
#pragma once
// The figures of the automatic Earth fit on realistic events (meteorpop.h): per kind of
// event, recovery (within 3.5 km, 1 degree and 2.5 % of the speed at the mirror point),
// median and 90th-percentile errors, two-sigma coverage of every reported quantity with and
// without the timing error stated, outliers named rightly and wrongly, time per event; and
// the ideal estimator's recovery on the same events.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "meteorpop.h"
#include "search/earthfit.h"

namespace melvo::test {

// Nearest rank without interpolation: for ten values q = 0.9 gives 0.9 * 9 + 0.5 = 8.6, so index
// 8, the ninth smallest, and q = 0.5 gives index 5, the upper of the two middle ones. The vector
// is taken by value, so sorting leaves the caller's order alone. An empty one gives 0, which reads
// like a perfect error; look at the event count beside it.
inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Takes the angle from unit vectors, so azimuths need no folding and a steep trail's azimuth error
// weighs little. The third component is minus the sine, so a positive theta points downward.
inline double DirAngleDeg(double phi1, double th1, double phi2, double th2) {
    const double r = std::numbers::pi / 180.0;
    const double a[3] = {std::cos(th1 * r) * std::cos(phi1 * r),
                         std::cos(th1 * r) * std::sin(phi1 * r), -std::sin(th1 * r)};
    const double b[3] = {std::cos(th2 * r) * std::cos(phi2 * r),
                         std::cos(th2 * r) * std::sin(phi2 * r), -std::sin(th2 * r)};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    // The arc tangent of cross over dot product keeps its digits near 0 and 180 degrees, where an
    // arc cosine of the dot product loses them.
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                      a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) /
           r;
}

/// The quantities whose two-sigma coverage is counted.
inline const std::vector<std::string>& CoverageNames() {
    static const std::vector<std::string> n{"lon",      "lat",       "height", "azimuth", "dip",
                                            "v_mirror", "v_initial", "v_inf",  "decel"};
    return n;
}

// Every added event enters n, pos, dir, vel and seconds, found or not, so failures weigh in the
// rates and quantiles.
struct FitTally {
    int n = 0, recovered = 0;
    std::vector<double> pos, dir, vel;
    std::vector<int> covered = std::vector<int>(CoverageNames().size(), 0);
    /// The same count over the events where the decelerating motion was chosen.
    std::vector<int> coveredDecel = std::vector<int>(CoverageNames().size(), 0);
    int outlierEvents = 0, outlierNamed = 0, falseNames = 0, cleanEvents = 0, decelChosen = 0;
    std::vector<double> seconds;

    // The speed error is a fraction of the true speed, so 0.025 is 2.5 %. All three limits are
    // strict and must hold together; the ideal estimator is judged by this same function.
    static bool Recovered(double p, double d, double v) { return p < 3.5 && d < 1.0 && v < 0.025; }

    void Add(const earthfit::EarthFitResult& r, const EarthSimData& sim, double sec) {
        ++n;
        seconds.push_back(sec);
        const bool hasOutlier = !sim.outlierLabel.empty();
        outlierEvents += hasOutlier ? 1 : 0;
        cleanEvents += hasOutlier ? 0 : 1;
        // A fit without an answer gets errors far outside the limits (1000 km, 180 degrees, 100
        // %), which push the quantiles up instead of vanishing from them. It also counts as
        // uncovered in every quantity, because n has already grown.
        if (!r.found) {
            pos.push_back(1e3);
            dir.push_back(180);
            vel.push_back(1);
            return;
        }
        // A wrong label counts as a false name even when the event does hold an outlier, so
        // falseNames is not confined to the clean events.
        if (r.outlier.found) {
            if (r.outlier.label == sim.outlierLabel)
                ++outlierNamed;
            else
                ++falseNames;
        }
        decelChosen += r.kinematics.model == earthfit::KinematicModel::Decelerating ? 1 : 0;
        const earthfit::Trail& t = r.best;
        const double p = std::hypot(t.xKm - sim.xKm, t.yKm - sim.yKm, t.zKm - sim.zKm);
        const double d = DirAngleDeg(t.phiDeg, t.thetaDeg, sim.phiDeg, sim.thetaDeg);
        const double v = std::fabs(t.velKms - sim.velKms) / sim.velKms;
        pos.push_back(p);
        dir.push_back(d);
        vel.push_back(v);
        recovered += Recovered(p, d, v) ? 1 : 0;
        const earthfit::Spreads& u = r.sigma;
        const earthfit::Kinematics& k = r.kinematics;
        // The difference is folded before its size is taken: azimuths of 179 and -179 degrees lie
        // 2 degrees apart but subtract to 358.
        const double dphi = std::fabs(fit::FoldAzimuth(t.phiDeg - sim.phiDeg));
        // Entry i belongs to CoverageNames()[i] and to sig[i] below. A new quantity must be added
        // at the same place in all three, and the 9 in the sizes and the loop raised.
        const double err[9] = {std::fabs(t.lonDeg - sim.lonDeg),
                               std::fabs(t.latDeg - sim.latDeg),
                               std::fabs(t.zKm - sim.zKm),
                               dphi,
                               std::fabs(t.thetaDeg - sim.thetaDeg),
                               std::fabs(k.mirrorSpeedKms - sim.velKms),
                               std::fabs(k.initialSpeedKms - sim.initialSpeedKms),
                               std::fabs(k.infinitySpeedKms - sim.infinitySpeedKms),
                               std::fabs(k.decelKms2 - sim.decelKms2)};
        const double sig[9] = {u.lonDeg,
                               u.latDeg,
                               u.zKm,
                               u.phiDeg,
                               u.thetaDeg,
                               k.mirrorSpeedSigmaKms,
                               k.initialSpeedSigmaKms,
                               k.infinitySpeedSigmaKms,
                               k.decelSigmaKms2};
        const bool decel = r.kinematics.model == earthfit::KinematicModel::Decelerating;
        for (std::size_t i = 0; i < 9; ++i) {
            // Without a covariance nothing counts as covered. The 1e-12 forgives rounding where
            // the sigma is zero; a NaN error or sigma fails the comparison and counts as a miss.
            const int in = r.hasCovariance && err[i] <= 2.0 * sig[i] + 1e-12 ? 1 : 0;
            covered[i] += in;
            coveredDecel[i] += decel ? in : 0;
        }
    }
    double Coverage(std::size_t i) const { return n > 0 ? static_cast<double>(covered[i]) / n : 0; }
    // The worst covered quantity decides; with no events the result is 0, not 1, because Coverage
    // then returns 0.
    double MinCoverage() const {
        double m = 1.0;
        for (std::size_t i = 0; i < covered.size(); ++i) m = std::min(m, Coverage(i));
        return m;
    }
};

// The ideal figures treat failures differently from FitTally: idealN counts each attempt, but
// idealPos holds only the successful ones, so its median leaves failures out.
struct KindFigures {
    EventKind kind;
    FitTally noSigma, withSigma;
    FitTally old;  ///< constant speed, the written resolution as sigma, every echo kept
    int idealN = 0, idealRecovered = 0;
    std::vector<double> idealPos;
};

/// Fits every event without and with the true timing error stated (and the ideal estimator
/// when asked), threads as given.
inline KindFigures EvaluateKind(EventKind kind, const std::vector<PopEvent>& events, bool ideal,
                                int threads, int draws) {
    KindFigures f{kind, {}, {}, {}, 0, 0, {}};
    for (const PopEvent& pe : events) {
        const EarthSimData sim = SimulateEarth(pe.ev);
        // One settings object serves all three fits, and each change carries over to the next.
        // This first fit keeps the default sigmaSec, so the timing error is not stated to it.
        earthfit::EarthFitSettings s;
        s.heightKm = pe.chooserKm;
        s.threads = threads;
        s.draws = draws;
        // The clock is read around the fit alone, after the simulation; being steady, it is not
        // upset by changes of the system time.
        const auto t0 = std::chrono::steady_clock::now();
        const earthfit::EarthFitResult a =
            earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        const double sec =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        f.noSigma.Add(a, sim, sec);
        // Rounding to a step r spreads evenly over it, with standard deviation r / sqrt(12), and
        // adds to the noise in quadrature: 1 ms noise and 1 ms resolution give hypot(1, 0.289) =
        // 1.04 ms.
        s.sigmaSec = std::hypot(pe.ev.noiseSec, pe.ev.resolutionSec / std::sqrt(12.0));
        // Draws are made in the first fit only; this zero also holds for the third. The two
        // printed times therefore measure different work whenever draws is not 0.
        s.draws = 0;
        const auto t1 = std::chrono::steady_clock::now();
        const earthfit::EarthFitResult b =
            earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        f.withSigma.Add(
            b, sim, std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
        // Here the noise is left out of the stated sigma: a 1 ms resolution gives 0.29 ms, the
        // figure in the label PrintFigures uses. The 0.0 passed below as the time is a filler that
        // is not printed.
        s.sigmaSec = pe.ev.resolutionSec / std::sqrt(12.0);
        s.deceleration = false;
        s.keepOutliers = true;
        f.old.Add(earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), sim, 0.0);
        if (ideal) {
            const IdealEstimate e = IdealFit(pe.ev, sim);
            ++f.idealN;
            if (e.ok) {
                // The ideal estimate comes as longitude and latitude, while the truth is compared
                // in kilometres. LonLat2xy fills g.x and g.y relative to the first source, so the
                // event must have at least one source and the simulation must use that same
                // origin.
                Ulonlat::Tgeopos g;
                g.lon = e.lonDeg;
                g.lat = e.latDeg;
                Ulonlat::Tgeopos o;
                o.lon = pe.ev.sources.front().lon;
                o.lat = pe.ev.sources.front().lat;
                Ulonlat::LonLat2xy(g, o);
                const double p = std::hypot(g.x - sim.xKm, g.y - sim.yKm, e.zKm - sim.zKm);
                const double d = DirAngleDeg(e.phiDeg, e.thetaDeg, sim.phiDeg, sim.thetaDeg);
                const double v = std::fabs(e.velKms - sim.velKms) / sim.velKms;
                f.idealPos.push_back(p);
                f.idealRecovered += FitTally::Recovered(p, d, v) ? 1 : 0;
            }
        }
    }
    return f;
}

inline void PrintFigures(const KindFigures& f) {
    std::printf("\n%s\n", KindName(f.kind));
    // Used for the two tallies that carry real times; the old fit gets a shorter line of its own
    // below.
    auto row = [](const char* what, const FitTally& t) {
        std::printf(
            "  %-14s recovered %3d/%-3d  pos med %6.2f p90 %7.2f km  dir med %5.2f p90 %6.2f deg"
            "  dv med %5.2f p90 %6.2f %%\n",
            what, t.recovered, t.n, Quantile(t.pos, 0.5), Quantile(t.pos, 0.9),
            Quantile(t.dir, 0.5), Quantile(t.dir, 0.9), 100 * Quantile(t.vel, 0.5),
            100 * Quantile(t.vel, 0.9));
        std::printf("  %-14s 2-sigma coverage:", "");
        for (std::size_t i = 0; i < CoverageNames().size(); ++i)
            std::printf(" %s %.2f", CoverageNames()[i].c_str(), t.Coverage(i));
        std::printf(
            "\n  %-14s outliers named %d/%d, false names %d in %d clean, decelerating %d,"
            " time med %.3f s p90 %.3f s max %.3f s\n",
            "", t.outlierNamed, t.outlierEvents, t.falseNames, t.cleanEvents, t.decelChosen,
            Quantile(t.seconds, 0.5), Quantile(t.seconds, 0.9),
            t.seconds.empty() ? 0.0 : *std::max_element(t.seconds.begin(), t.seconds.end()));
        // With only one motion chosen throughout, the split would repeat the coverage above. The
        // return leaves the lambda only, so the remaining rows still print.
        if (t.decelChosen == 0 || t.decelChosen == t.n) return;
        // Where the coverage falls short: the events of each chosen motion apart.
        std::printf("  %-14s covered (decelerating chosen / constant chosen):", "");
        // The slash separates two counts and is not a fraction: 10 covered events, 4 of them with
        // the decelerating motion, print as 4/6.
        for (std::size_t i = 0; i < CoverageNames().size(); ++i)
            std::printf(" %s %d/%d", CoverageNames()[i].c_str(), t.coveredDecel[i],
                        t.covered[i] - t.coveredDecel[i]);
        std::printf("\n");
    };
    row("no sigma", f.noSigma);
    row("sigma stated", f.withSigma);
    std::printf(
        "  %-14s recovered %3d/%-3d  pos med %6.2f km (constant speed, 0.29 ms, outliers kept)\n",
        "old fit", f.old.recovered, f.old.n, Quantile(f.old.pos, 0.5));
    if (f.idealN > 0)
        std::printf("  %-14s recovered %3d/%-3d  pos med %6.2f km\n", "ideal", f.idealRecovered,
                    f.idealN, Quantile(f.idealPos, 0.5));
}

}  // namespace melvo::test
