// The automatic fit on the real Earth against truth from independent forward simulators:
// Earth geometry (tests/search/earthsim.h) and the flat km frame (forwardsim.h). The Monte
// Carlo is off or short here to keep the suite quick; the population figures come from
// bench/bench_earthfit.cpp.
#include "search/earthfit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "search/autofit_events.h"
#include "search/earthsim.h"

namespace {

using melvo::earthfit::EarthFitFlag;
using melvo::earthfit::EarthFitResult;
using melvo::earthfit::EarthFitSettings;
using melvo::earthfit::Geometry;
using melvo::test::EarthEvent;
using melvo::test::EarthSimData;

constexpr double kRad = std::numbers::pi / 180.0;

double DirectionAngleDeg(double phi1, double th1, double phi2, double th2) {
    const double a[3] = {std::cos(th1 * kRad) * std::cos(phi1 * kRad),
                         std::cos(th1 * kRad) * std::sin(phi1 * kRad), -std::sin(th1 * kRad)};
    const double b[3] = {std::cos(th2 * kRad) * std::cos(phi2 * kRad),
                         std::cos(th2 * kRad) * std::sin(phi2 * kRad), -std::sin(th2 * kRad)};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                      a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) /
           kRad;
}

/// Errors of a fitted trail against the truth.
struct Errors {
    double posKm, dirDeg, velFrac, zKm;
};

Errors ErrorsOf(const melvo::earthfit::Trail& t, const EarthSimData& s) {
    return {std::hypot(t.xKm - s.xKm, t.yKm - s.yKm, t.zKm - s.zKm),
            DirectionAngleDeg(t.phiDeg, t.thetaDeg, s.phiDeg, s.thetaDeg),
            std::fabs(t.velKms - s.velKms) / s.velKms, std::fabs(t.zKm - s.zKm)};
}

bool Recovered(const Errors& e) {
    return e.posKm < 3.5 && e.dirDeg < 1.0 && e.velFrac < 0.025;
}

EarthFitSettings SettingsFor(double heightKm) {
    EarthFitSettings s;
    s.heightKm = heightKm;
    s.draws = 0;
    return s;
}

// Seeded curved events with 7..18 echoes, written to 1 ms as a table is.
const std::vector<EarthEvent>& CurvedEvents() {
    static const std::vector<EarthEvent> events = melvo::test::EarthPopulation(8, 11, 7, 18);
    return events;
}

EarthFitResult Fit(const EarthSimData& sim, const EarthFitSettings& s) {
    return melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A hand-made table: two sources, two observers, three combinations (one unchecked, one
// naming a source not in use), so that every rule of the input shows.
TEST(EarthFitInput, BuildsTheProblemFromTheTables) {
    Ulonlat::Stations st;
    auto station = [](const char* name, double lon, double lat, double x, double y) {
        Ulonlat::Tgeopos g;
        g.name = name;
        g.lon = lon;
        g.lat = lat;
        g.x = x;
        g.y = y;
        g.inUse = true;
        return g;
    };
    st.sourceList[1] = station("FUKUI", 136.2, 36.1, 0, 0);
    st.sourceList[2] = station("TOKYO", 139.7, 35.7, 315, -42);
    st.sourceList[2].inUse = false;
    st.observerList[1] = station("GIFU", 136.7, 35.4, 45, -71);
    st.observerList[2] = station("KOFU", 138.6, 35.7, 212, -45);
    st.nSource = 2;
    st.nObserver = 2;
    UryuseiNew::SRcombTables combs;
    auto comb = [](int src, int obs, double t, double range, const char* id) {
        UryuseiNew::TSRcomb c;
        c.src = src;
        c.obs = obs;
        c.techo = t;
        c.range = range;
        c.ID = id;
        return c;
    };
    combs.srComb[1] = comb(1, 2, 0.0, 512.5, " FUKUI-KOFU  ");
    combs.srComb[2] = comb(1, 1, 0.25, -800, " FUKUI-GIFU");
    combs.srComb[3] = comb(2, 1, 0.5, -800, " TOKYO-GIFU");
    combs.nSRcomb = 3;
    UryuseiNew::CombSelection sel;
    sel.n = 3;
    sel.checked[1] = sel.checked[2] = sel.checked[3] = true;

    const auto in = melvo::earthfit::BuildEarthFitInput(st, combs, sel);
    ASSERT_EQ(in.sources.size(), 1u);  // the source not in use has no slot
    ASSERT_EQ(in.observers.size(), 2u);
    ASSERT_EQ(in.echoes.size(), 2u);
    EXPECT_EQ(in.nLeftOut, 1);
    EXPECT_EQ(in.echoes[0].label, "FUKUI-KOFU");
    EXPECT_EQ(in.echoes[0].comb, 1);
    EXPECT_DOUBLE_EQ(in.echoes[0].rangeKm, 512.5);
    EXPECT_LT(in.echoes[1].rangeKm, 0);
    EXPECT_EQ(in.echoes[1].obs, 0);
    EXPECT_EQ(in.refSrc, 0);
    EXPECT_EQ(in.refObs, 1);
    EXPECT_DOUBLE_EQ(in.resolutionSec, 0.01);
    EXPECT_TRUE(in.silentPairs.empty());  // both pairs of stations in use are named
    EXPECT_EQ(in.origin.name, "FUKUI");

    // Unchecking a combination does not make its pair silent; removing it does.
    combs.nSRcomb = 1;
    sel.n = 1;
    const auto fewer = melvo::earthfit::BuildEarthFitInput(st, combs, sel);
    ASSERT_EQ(fewer.silentPairs.size(), 1u);
    EXPECT_EQ(fewer.silentPairs[0], std::make_pair(0, 0));
    const EarthFitResult r = melvo::earthfit::RunEarthFit(fewer, EarthFitSettings{});
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(r.message.empty());
}

TEST(EarthFitInput, TimingErrorFromTheWrittenResolution) {
    struct Case {
        std::vector<double> times;
        double resolution;
    };
    const Case cases[] = {
        {{0.0, 0.125, 1.5}, 0.001},    {{0.0, 0.1, 2.3}, 0.1},   {{0.0, 3.0, -2.0}, 1.0},
        {{0.0, 0.0625}, 1e-4},         {{0.0, 1.0 / 3.0}, 1e-6}, {{}, 0.0},
        {{0.0, 0.012 - 0.005}, 0.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(melvo::earthfit::InferTimeResolution(c.times), c.resolution);
    melvo::earthfit::EarthFitInput in;
    EarthFitSettings s;
    in.resolutionSec = 0.001;
    EXPECT_NEAR(melvo::earthfit::EffectiveSigmaSec(in, s), 0.000289, 1e-6);
    in.resolutionSec = 0.0;
    EXPECT_NEAR(melvo::earthfit::EffectiveSigmaSec(in, s), 0.000289, 1e-6);
    s.sigmaSec = 0.004;
    EXPECT_DOUBLE_EQ(melvo::earthfit::EffectiveSigmaSec(in, s), 0.004);
}

// Noise-free (1 ms written) curved events come back from a cold start, and every echo row
// agrees with itself and with the data.
TEST(EarthFit, RecoversNoiseFreeCurvedEvents) {
    std::vector<double> pos;
    for (const EarthEvent& ev : CurvedEvents()) {
        SCOPED_TRACE(ev.name);
        const EarthSimData sim = melvo::test::SimulateEarth(ev);
        const EarthFitResult r = Fit(sim, SettingsFor(sim.zKm));
        ASSERT_TRUE(r.found) << r.message;
        const Errors e = ErrorsOf(r.best, sim);
        EXPECT_TRUE(Recovered(e)) << e.posKm << " km " << e.dirDeg << " deg " << e.velFrac;
        pos.push_back(e.posKm);
        EXPECT_EQ(r.dof, r.nEchoes + 1 - 6);
        EXPECT_FALSE(r.HasFlag(EarthFitFlag::TimingWorseThanStated));
        EXPECT_FALSE(r.HasFlag(EarthFitFlag::OutlierEcho));
        ASSERT_EQ(static_cast<int>(r.echoes.size()), r.nEchoes);
        double chi2 = 0;
        for (const auto& row : r.echoes) {
            EXPECT_NEAR(row.modelSec + row.residualSec, row.observedSec, 1e-12);
            EXPECT_LT(std::fabs(row.residualSec), 4 * row.sigmaSec) << row.label;
            // Every echo's specular point lies in the simulated echoing stretch.
            EXPECT_GT(row.zKm, ev.bottomKm - 2.0);
            EXPECT_LT(row.zKm, ev.topKm + 2.0);
            EXPECT_FALSE(row.ranged);
            chi2 += (row.residualSec / row.sigmaSec) * (row.residualSec / row.sigmaSec);
        }
        EXPECT_LE(chi2, r.chi2 + 1e-9);  // the rest of chi2 is the height prior and walls
        EXPECT_GT(r.sigmaPosteriorSec, 0.0);
    }
    EXPECT_LT(Median(pos), 1.0);
}

// The flat km frame recovers physical events simulated in it (every pair echoes, times
// written to 1 ms); on events beyond the physical limits the fit does not pass quietly: a
// wall holds the trail, or chi2 says the times do not fit.
TEST(EarthFit, RecoversNoiseFreeFlatEventsInTheFlatFrame) {
    int recovered = 0;
    const std::vector<melvo::test::SimData> events = melvo::test::FlatPopulation(10, 5);
    for (const melvo::test::SimData& sim : events) {
        EarthFitSettings s = SettingsFor(sim.z);
        s.geometry = Geometry::Flat;
        const EarthFitResult r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        ASSERT_TRUE(r.found) << r.message;
        EXPECT_EQ(r.geometry, Geometry::Flat);
        // The global search ends at least as low as the truth, and the error stays within
        // the spreads the times allow (1 ms written).
        const auto in = melvo::earthfit::BuildEarthFitInput(sim.stations, sim.combs, sim.sel);
        const auto truth = melvo::earthfit::EvaluateEarthTrail(in, s, sim.x, sim.y, sim.z, sim.phi);
        EXPECT_LE(r.chi2, truth.chi2 + 1e-6);
        ASSERT_TRUE(r.hasCovariance);
        const double pos = std::hypot(r.best.xKm - sim.x, r.best.yKm - sim.y, r.best.zKm - sim.z);
        const double dir = DirectionAngleDeg(r.best.phiDeg, r.best.thetaDeg, sim.phi, sim.theta);
        const double dv = std::fabs(r.best.velKms - sim.vel);
        EXPECT_LT(pos, 4.0 * std::hypot(r.sigma.xKm, r.sigma.yKm, r.sigma.zKm));
        EXPECT_LT(dir, 4.0 * r.sigma.radiantDeg);
        EXPECT_LT(dv, 4.0 * r.sigma.velKms);
        recovered += pos < 3.5 && dir < 1.0 && dv / sim.vel < 0.025 ? 1 : 0;
    }
    EXPECT_GE(recovered, static_cast<int>(events.size()) - 2);
    int unphysical = 0;
    for (const melvo::test::SimEvent& ev : melvo::test::NoiseFreeEvents()) {
        SCOPED_TRACE(ev.name);
        melvo::test::SimData sim = melvo::test::Simulate(ev);
        melvo::test::RoundTimes(sim, 0.001);
        if (melvo::test::Physical(sim)) continue;
        EarthFitSettings s = SettingsFor(sim.z);
        s.geometry = Geometry::Flat;
        const EarthFitResult r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        if (!r.found || r.dof <= 0) continue;
        ++unphysical;
        EXPECT_TRUE(r.HasFlag(EarthFitFlag::WallActive) ||
                    r.HasFlag(EarthFitFlag::TimingWorseThanStated));
    }
    EXPECT_GE(unphysical, 3);
}

// The flat frame on events of the curved Earth is biased by kilometres and degrees; the
// Earth geometry is not.
TEST(EarthFit, FlatFrameIsBiasedOnCurvedEvents) {
    std::vector<double> earthPos, flatPos, earthDir, flatDir;
    for (const EarthEvent& ev : CurvedEvents()) {
        const EarthSimData sim = melvo::test::SimulateEarth(ev);
        EarthFitSettings s = SettingsFor(sim.zKm);
        const Errors e = ErrorsOf(Fit(sim, s).best, sim);
        s.geometry = Geometry::Flat;
        const Errors f = ErrorsOf(Fit(sim, s).best, sim);
        earthPos.push_back(e.posKm);
        flatPos.push_back(f.posKm);
        earthDir.push_back(e.dirDeg);
        flatDir.push_back(f.dirDeg);
    }
    EXPECT_GT(Median(flatPos), 3.0);
    EXPECT_GT(Median(flatPos), 5.0 * Median(earthPos));
    EXPECT_GT(Median(flatDir), 0.5);
    EXPECT_GT(Median(flatDir), 5.0 * Median(earthDir));
}

// With the chooser 5 km above the truth, the free height with its prior still recovers the
// trails; the height held at the wrong value does not.
TEST(EarthFit, HeightPriorToleratesAChooserFiveKmOff) {
    int freeOk = 0, heldOk = 0;
    std::vector<double> dz;
    for (const EarthEvent& ev : CurvedEvents()) {
        const EarthSimData sim = melvo::test::SimulateEarth(ev);
        EarthFitSettings s = SettingsFor(sim.zKm + 5.0);
        const EarthFitResult r = Fit(sim, s);
        freeOk += Recovered(ErrorsOf(r.best, sim)) ? 1 : 0;
        dz.push_back(std::fabs(r.best.zKm - sim.zKm));
        s.fixedHeight = true;
        const EarthFitResult held = Fit(sim, s);
        EXPECT_DOUBLE_EQ(held.best.zKm, sim.zKm + 5.0);
        EXPECT_EQ(held.nParameters, 5);
        heldOk += Recovered(ErrorsOf(held.best, sim)) ? 1 : 0;
    }
    const int n = static_cast<int>(CurvedEvents().size());
    EXPECT_GE(freeOk, n - 1);
    EXPECT_LE(heldOk, n / 4);
    EXPECT_LT(Median(dz), 1.5);
}

// Two-sigma intervals from the covariance cover the truth in about 95 % of noisy events
// (stated sigma = true sigma).
TEST(EarthFit, TwoSigmaCoverageOnNoisyEvents) {
    const std::vector<EarthEvent> events = melvo::test::EarthPopulation(30, 17, 7, 18, 0.005);
    int n = 0, covered = 0, fits = 0;
    for (const EarthEvent& ev : events) {
        const EarthSimData sim = melvo::test::SimulateEarth(ev);
        EarthFitSettings s = SettingsFor(sim.zKm);
        s.sigmaSec = 0.005;
        s.outlierSearch = false;
        const EarthFitResult r = Fit(sim, s);
        if (!r.found || !r.hasCovariance) continue;
        ++fits;
        const auto& u = r.sigma;
        const double dphi = std::remainder(r.best.phiDeg - sim.phiDeg, 360.0);
        const double dev[6][2] = {{r.best.xKm - sim.xKm, u.xKm},
                                  {r.best.yKm - sim.yKm, u.yKm},
                                  {r.best.zKm - sim.zKm, u.zKm},
                                  {dphi, u.phiDeg},
                                  {r.best.thetaDeg - sim.thetaDeg, u.thetaDeg},
                                  {r.best.velKms - sim.velKms, u.velKms}};
        for (const auto& d : dev) {
            ++n;
            covered += std::fabs(d[0]) < 2 * d[1] ? 1 : 0;
        }
    }
    EXPECT_GE(fits, 28);
    const double coverage = static_cast<double>(covered) / n;
    EXPECT_GT(coverage, 0.88);
    EXPECT_LT(coverage, 0.995);
}

EarthEvent RichEvent() {
    EarthEvent ev;
    ev.name = "rich";
    ev.sources = {melvo::test::kFukui, melvo::test::kNagoya};
    ev.observers = {melvo::test::kKanazawa,  melvo::test::kToyama,    melvo::test::kGifu,
                    melvo::test::kMatsumoto, melvo::test::kHamamatsu, melvo::test::kTsu,
                    melvo::test::kKyoto,     melvo::test::kShizuoka};
    ev.lonDeg = 137.0;
    ev.latDeg = 35.9;
    ev.heightKm = 96;
    ev.phiDeg = 60;
    ev.dipDeg = 20;
    ev.velKms = 35;
    ev.noiseSec = 0.002;
    ev.topKm = 125;
    ev.bottomKm = 70;
    return ev;
}

// The Monte Carlo with the same sigma agrees with the covariance, and its draws are kept.
TEST(EarthFit, MonteCarloAgreesWithTheCovariance) {
    const EarthSimData sim = melvo::test::SimulateEarth(RichEvent());
    ASSERT_GE(sim.nEchoes, 10);
    EarthFitSettings s = SettingsFor(sim.zKm);
    s.sigmaSec = 0.002;
    s.draws = 100;
    const EarthFitResult r = Fit(sim, s);
    ASSERT_TRUE(r.found && r.hasCovariance);
    ASSERT_EQ(r.draws.size(), 100u);
    EXPECT_EQ(r.drawsFailed, 0);
    const double pairs[5][2] = {{r.monteCarlo.zKm, r.sigma.zKm},
                                {r.monteCarlo.phiDeg, r.sigma.phiDeg},
                                {r.monteCarlo.thetaDeg, r.sigma.thetaDeg},
                                {r.monteCarlo.velKms, r.sigma.velKms},
                                {r.monteCarlo.radiantDeg, r.sigma.radiantDeg}};
    for (const auto& p : pairs) {
        EXPECT_GT(p[0], 0.7 * p[1]);
        EXPECT_LT(p[0], 1.4 * p[1]);
    }
    // The covariance is named, symmetric and holds the spreads on its diagonal.
    const auto& c = r.covariance;
    ASSERT_EQ(c.names.size(), 7u);
    ASSERT_EQ(c.matrix.size(), 49u);
    EXPECT_EQ(c.names[2], "z_km");
    EXPECT_EQ(c.names[5], "vel_kms");
    for (std::size_t i = 0; i < 7; ++i)
        for (std::size_t j = 0; j < 7; ++j)
            EXPECT_NEAR(c.At(i, j), c.At(j, i), 1e-9 * (1 + std::fabs(c.At(i, j))));
    EXPECT_NEAR(std::sqrt(c.At(2, 2)), r.sigma.zKm, 1e-12);
    EXPECT_NEAR(std::sqrt(c.At(5, 5)), r.sigma.velKms, 1e-12);
    EXPECT_LT(ErrorsOf(r.best, sim).posKm, 3 * std::hypot(r.sigma.xKm, r.sigma.yKm, r.sigma.zKm));
}

// One echo 40 ms late is named and left out of the answer, which is then closer to the
// truth than the fit with it; --keep-outliers keeps it in.
TEST(EarthFit, NamesAndRemovesAnOutlierEcho) {
    EarthEvent ev = RichEvent();
    ev.outlierEcho = 4;
    ev.outlierSec = 0.040;
    const EarthSimData sim = melvo::test::SimulateEarth(ev);
    EarthFitSettings s = SettingsFor(sim.zKm);
    for (const double sigma : {0.002, 0.0}) {
        SCOPED_TRACE(sigma);
        s.sigmaSec = sigma;
        s.keepOutliers = false;
        const EarthFitResult r = Fit(sim, s);
        ASSERT_TRUE(r.found);
        EXPECT_TRUE(r.HasFlag(EarthFitFlag::OutlierEcho));
        ASSERT_TRUE(r.outlier.found);
        ASSERT_TRUE(r.outlierRemoved);
        EXPECT_EQ(r.outlier.label, sim.outlierLabel);
        const auto& row = r.echoes[static_cast<std::size_t>(r.outlier.echo)];
        EXPECT_EQ(row.label, sim.outlierLabel);
        EXPECT_EQ(row.sigmaSec, 0.0);  // in the table, not in the fit
        EXPECT_NEAR(row.residualSec, 0.040, 0.01);
        // In the units of the fit with it: an estimated sigma is itself inflated by the echo.
        EXPECT_GT(r.outlier.deltaChi2, sigma > 0 ? 100.0 : 5.0);
        EXPECT_LT(r.best.chi2, r.withOutlier.chi2);
        EXPECT_LT(ErrorsOf(r.best, sim).posKm, ErrorsOf(r.withOutlier, sim).posKm);
        EXPECT_TRUE(Recovered(ErrorsOf(r.best, sim)));
        EXPECT_EQ(static_cast<int>(r.echoes.size()), r.nEchoes);

        s.keepOutliers = true;
        const EarthFitResult kept = Fit(sim, s);
        ASSERT_TRUE(kept.outlier.found);
        EXPECT_FALSE(kept.outlierRemoved);
        EXPECT_EQ(kept.outlier.label, sim.outlierLabel);
        // The test runs in the decelerating motion where it was fitted: one parameter more.
        const int extra =
            (kept.outlier.without.dragC != 0.0 ? 1 : 0) - (kept.best.dragC != 0.0 ? 1 : 0);
        EXPECT_EQ(kept.outlier.dofWithout, kept.dof - 1 - extra);
        EXPECT_LT(kept.outlier.without.chi2, kept.chi2);
        EXPECT_LT(ErrorsOf(kept.outlier.without, sim).posKm, ErrorsOf(kept.best, sim).posKm);
        EXPECT_GT(kept.echoes[static_cast<std::size_t>(kept.outlier.echo)].sigmaSec, 0.0);
    }

    // The same event without the late echo names none.
    ev.outlierEcho = -1;
    s.keepOutliers = false;
    for (const double sigma : {0.002, 0.0}) {
        s.sigmaSec = sigma;
        const EarthFitResult clean = Fit(melvo::test::SimulateEarth(ev), s);
        EXPECT_FALSE(clean.outlier.found);
        EXPECT_FALSE(clean.outlierRemoved);
        EXPECT_FALSE(clean.HasFlag(EarthFitFlag::OutlierEcho));
    }
}

// Five echoes with the height held: as many data as parameters, and two distinct trails
// fit them exactly.
TEST(EarthFit, FlagsAnAmbiguousExactlyDeterminedEvent) {
    const EarthEvent ev = melvo::test::EarthPopulation(1, 23, 5, 5).front();
    const EarthSimData sim = melvo::test::SimulateEarth(ev);
    ASSERT_EQ(sim.nEchoes, 5);
    EarthFitSettings s = SettingsFor(sim.zKm);
    s.fixedHeight = true;
    const EarthFitResult r = Fit(sim, s);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.dof, 0);
    EXPECT_TRUE(r.HasFlag(EarthFitFlag::Ambiguous));
    ASSERT_FALSE(r.alternatives.empty());
    EXPECT_LE(r.alternatives.size(), 5u);
    double nearest = ErrorsOf(r.best, sim).posKm;
    for (const auto& a : r.alternatives) {
        EXPECT_GE(a.deltaChi2, 0.0);
        EXPECT_LT(a.deltaChi2, 4.0);
        EXPECT_GT(std::hypot(a.trail.xKm - r.best.xKm, a.trail.yKm - r.best.yKm), 20.0);
        nearest = std::min(nearest, ErrorsOf(a.trail, sim).posKm);
    }
    EXPECT_LT(nearest, 3.5);  // the truth is one of the trails offered
}

// Ranges on every third echo pin the height down where the chooser is 5 km off.
TEST(EarthFit, RangesDetermineTheHeight) {
    std::vector<double> dzTimes, dzRanged, szTimes, szRanged;
    for (EarthEvent ev : CurvedEvents()) {
        SCOPED_TRACE(ev.name);
        ev.noiseSec = 0.002;
        EarthFitSettings s = SettingsFor(ev.heightKm + 5.0);
        s.sigmaSec = 0.002;
        s.rangeSigmaKm = 0.5;
        s.outlierSearch = false;
        const EarthSimData plain = melvo::test::SimulateEarth(ev);
        const EarthFitResult a = Fit(plain, s);
        ev.rangedEvery = 3;
        ev.rangeNoiseKm = 0.5;
        const EarthSimData ranged = melvo::test::SimulateEarth(ev);
        const EarthFitResult b = Fit(ranged, s);
        ASSERT_TRUE(a.found && b.found);
        EXPECT_EQ(a.nRanged, 0);
        EXPECT_EQ(b.nRanged, (ranged.nEchoes + 2) / 3);
        EXPECT_EQ(b.dof + b.nParameters, a.dof + a.nParameters + b.nRanged);
        int flagged = 0;
        for (const auto& row : b.echoes) {
            flagged += row.ranged ? 1 : 0;
            if (row.ranged) {
                EXPECT_LT(std::fabs(row.rangeKm - row.modelRangeKm), 2.5);
            }
        }
        EXPECT_EQ(flagged, b.nRanged);
        dzTimes.push_back(std::fabs(a.best.zKm - plain.zKm));
        dzRanged.push_back(std::fabs(b.best.zKm - ranged.zKm));
        szTimes.push_back(a.sigma.zKm);
        szRanged.push_back(b.sigma.zKm);
    }
    EXPECT_LT(Median(dzRanged), 0.7 * Median(dzTimes));
    EXPECT_LT(Median(szRanged), 0.7 * Median(szTimes));
    EXPECT_LT(Median(szRanged), 1.0);
}

// A stated sigma ten times too small shows in chi2 and in the a-posteriori sigma.
TEST(EarthFit, TimingWorseThanStatedIsFlagged) {
    EarthEvent ev = RichEvent();
    ev.noiseSec = 0.005;
    const EarthSimData sim = melvo::test::SimulateEarth(ev);
    EarthFitSettings s = SettingsFor(sim.zKm);
    s.sigmaSec = 0.0005;
    const EarthFitResult tight = Fit(sim, s);
    ASSERT_TRUE(tight.found);
    EXPECT_TRUE(tight.HasFlag(EarthFitFlag::TimingWorseThanStated));
    EXPECT_GT(tight.sigmaPosteriorSec, 0.0025);
    EXPECT_LT(tight.sigmaPosteriorSec, 0.010);
    s.sigmaSec = 0.005;
    const EarthFitResult fair = Fit(sim, s);
    EXPECT_FALSE(fair.HasFlag(EarthFitFlag::TimingWorseThanStated));
    EXPECT_DOUBLE_EQ(fair.sigmaSec, 0.005);
}

// Threads share the work only: every figure is the same on one thread and on four.
TEST(EarthFit, SameResultOnAnyNumberOfThreads) {
    // A stated sigma; an estimated one on a decelerating meteor with an outlier (the
    // deceleration and outlier stages run too).
    EarthEvent slow = RichEvent();
    slow.motion = melvo::test::SimMotion::Drag;
    slow.decelKms2 = 2.0;
    slow.outlierEcho = 3;
    slow.outlierSec = 0.2;
    for (const auto& [ev, sigma] : {std::pair{RichEvent(), 0.002}, std::pair{slow, 0.0}}) {
        SCOPED_TRACE(sigma);
        const EarthSimData sim = melvo::test::SimulateEarth(ev);
        EarthFitSettings s = SettingsFor(sim.zKm);
        s.sigmaSec = sigma;
        s.draws = 16;
        s.threads = 1;
        const EarthFitResult a = Fit(sim, s);
        s.threads = 4;
        const EarthFitResult b = Fit(sim, s);
        ASSERT_TRUE(a.found && b.found);
        EXPECT_EQ(a.best.lonDeg, b.best.lonDeg);
        EXPECT_EQ(a.best.latDeg, b.best.latDeg);
        EXPECT_EQ(a.best.zKm, b.best.zKm);
        EXPECT_EQ(a.best.phiDeg, b.best.phiDeg);
        EXPECT_EQ(a.best.velKms, b.best.velKms);
        EXPECT_EQ(a.best.dragC, b.best.dragC);
        EXPECT_EQ(a.chi2, b.chi2);
        EXPECT_EQ(a.sigmaSec, b.sigmaSec);
        EXPECT_EQ(a.kinematics.decelSigmaKms2, b.kinematics.decelSigmaKms2);
        EXPECT_EQ(a.outlier.label, b.outlier.label);
        EXPECT_EQ(a.outlierRemoved, b.outlierRemoved);
        EXPECT_EQ(a.covariance.matrix, b.covariance.matrix);
        EXPECT_EQ(a.monteCarlo.radiantDeg, b.monteCarlo.radiantDeg);
        ASSERT_EQ(a.draws.size(), b.draws.size());
        for (std::size_t i = 0; i < a.draws.size(); ++i)
            EXPECT_EQ(a.draws[i].phiDeg, b.draws[i].phiDeg);
        EXPECT_EQ(a.flags, b.flags);
        if (sigma == 0.0) {
            EXPECT_EQ(a.kinematics.model, melvo::earthfit::KinematicModel::Decelerating);
            EXPECT_TRUE(a.outlierRemoved);
        }
    }
}

// A refinement starved of evaluations says so instead of passing its trail off as the fit.
TEST(EarthFit, FailedRefinementIsFlagged) {
    const EarthSimData sim = melvo::test::SimulateEarth(RichEvent());
    EarthFitSettings s = SettingsFor(sim.zKm);
    s.sigmaSec = 0.002;
    s.maxEvaluations = 2;
    const EarthFitResult r = Fit(sim, s);
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.HasFlag(EarthFitFlag::RefinementFailed));
    s.maxEvaluations = EarthFitSettings{}.maxEvaluations;
    EXPECT_FALSE(Fit(sim, s).HasFlag(EarthFitFlag::RefinementFailed));
}

// The objective of a given trail: the truth of a noise-free event fits, a trail turned by a
// degree does not; a mirror point under the ground defines no dip.
TEST(EarthFit, EvaluatesAGivenTrail) {
    EarthEvent ev = RichEvent();
    ev.noiseSec = 0.0;
    ev.resolutionSec = 0.0;
    const EarthSimData sim = melvo::test::SimulateEarth(ev);
    const auto in = melvo::earthfit::BuildEarthFitInput(sim.stations, sim.combs, sim.sel);
    EarthFitSettings s = SettingsFor(sim.zKm);
    s.sigmaSec = 0.001;
    const auto t =
        melvo::earthfit::EvaluateEarthTrail(in, s, sim.lonDeg, sim.latDeg, sim.zKm, sim.phiDeg);
    ASSERT_TRUE(t.valid);
    EXPECT_NEAR(t.thetaDeg, sim.thetaDeg, 1e-4);
    EXPECT_NEAR(t.velKms, sim.velKms, 1e-4);
    EXPECT_NEAR(t.xKm, sim.xKm, 1e-9);
    EXPECT_LT(t.chi2, 1e-6);
    const auto off = melvo::earthfit::EvaluateEarthTrail(in, s, sim.lonDeg, sim.latDeg, sim.zKm,
                                                         sim.phiDeg + 1.0);
    EXPECT_GT(off.chi2, 100.0);
    EXPECT_FALSE(
        melvo::earthfit::EvaluateEarthTrail(in, s, sim.lonDeg, sim.latDeg, -30.0, sim.phiDeg)
            .valid);
}

}  // namespace
