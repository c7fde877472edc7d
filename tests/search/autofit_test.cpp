// The automatic fit on synthetic meteors from an independent forward simulator. The Monte
// Carlo runs with 40 draws here (200 in the program) to keep the suite quick.
#include "search/autofit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "search/autofit_events.h"

namespace {

using melvo::autofit::AutoFitFlag;
using melvo::autofit::AutoFitResult;
using melvo::autofit::AutoFitSettings;
using melvo::test::SimData;
using melvo::test::SimEvent;

constexpr double kRad = std::numbers::pi / 180.0;
constexpr int kTestDraws = 40;

/// Angle between the directions of travel (phi1, theta1) and (phi2, theta2), degrees.
double DirectionAngleDeg(double phi1, double th1, double phi2, double th2) {
    const double a[3] = {std::cos(th1 * kRad) * std::cos(phi1 * kRad),
                         std::cos(th1 * kRad) * std::sin(phi1 * kRad), -std::sin(th1 * kRad)};
    const double b[3] = {std::cos(th2 * kRad) * std::cos(phi2 * kRad),
                         std::cos(th2 * kRad) * std::sin(phi2 * kRad), -std::sin(th2 * kRad)};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    const double s = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return std::atan2(s, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / kRad;
}

AutoFitSettings SettingsFor(const SimData& sim, int draws) {
    AutoFitSettings s;
    s.heightKm = sim.z;
    s.draws = draws;
    return s;
}

/// The noise-free events and a network of thirty observers.
std::vector<SimEvent> NoiseFreeEventsAndALargeNetwork() {
    std::vector<SimEvent> events = melvo::test::NoiseFreeEvents();
    events.push_back(melvo::test::LargeNetworkEvent());
    return events;
}

double TruthResidual(const SimData& sim) {
    const auto b = melvo::autofit::BuildFitProblem(sim.stations, sim.combs, sim.sel);
    return melvo::autofit::EvaluateTrail(b, sim.x, sim.y, sim.z, sim.phi).zansa;
}

// The program's closed-form specular positions against the simulator's numerical minima:
// at the true trail the residual vanishes and the implied speed is the true one.
TEST(AutoFitResidual, VanishesAtTheSimulatedTrail) {
    for (const SimEvent& ev : NoiseFreeEventsAndALargeNetwork()) {
        SCOPED_TRACE(ev.name);
        const SimData sim = melvo::test::Simulate(ev);
        const auto b = melvo::autofit::BuildFitProblem(sim.stations, sim.combs, sim.sel);
        const auto r = melvo::autofit::EvaluateTrail(b, sim.x, sim.y, sim.z, sim.phi);
        ASSERT_TRUE(r.valid);
        EXPECT_NEAR(r.theta, ev.dipDeg, 1e-4);  // the numerical minimum is good to about 1e-6 km
        EXPECT_LT(r.zansa, 1e-12);
        EXPECT_NEAR(r.vel, ev.velKms, 1e-6 * ev.velKms);
        // A trail turned by a degree no longer fits.
        const auto off = melvo::autofit::EvaluateTrail(b, sim.x, sim.y, sim.z, sim.phi + 1);
        EXPECT_GT(off.zansa, 1e3 * r.zansa + 1e-12);
    }
}

// Every noise-free event comes back from a cold start: within 3 km, 1 degree and 2 % where
// the echoes determine the trail; otherwise at a residual no larger than the truth's, and
// flagged.
TEST(AutoFit, RecoversNoiseFreeEventsFromColdStart) {
    for (const SimEvent& ev : NoiseFreeEventsAndALargeNetwork()) {
        SCOPED_TRACE(ev.name);
        const SimData sim = melvo::test::Simulate(ev);
        const AutoFitResult r =
            melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, SettingsFor(sim, 0));
        ASSERT_TRUE(r.found) << r.message;
        EXPECT_FALSE(r.HasFlag(AutoFitFlag::DipZeroEdge));
        const bool underdetermined = r.nEchoes - 1 < r.nParameters;
        EXPECT_EQ(r.HasFlag(AutoFitFlag::FewerEchoesThanParameters), underdetermined);
        if (underdetermined) {
            EXPECT_LE(r.best.zansa, TruthResidual(sim) + 1e-15);
            continue;
        }
        EXPECT_NEAR(r.best.x, sim.x, 3.0);
        EXPECT_NEAR(r.best.y, sim.y, 3.0);
        EXPECT_DOUBLE_EQ(r.best.z, sim.z);
        EXPECT_LT(DirectionAngleDeg(r.best.phi, r.best.theta, sim.phi, sim.theta), 1.0);
        EXPECT_NEAR(r.best.vel, sim.vel, 0.02 * sim.vel);
        EXPECT_GE(r.best.phi, -180.0);
        EXPECT_LT(r.best.phi, 180.0);
    }
}

// With the height freed and the chooser left at 90 km, the height comes back too.
TEST(AutoFit, FreeHeightRecoversTheHeight) {
    const auto events = melvo::test::NoiseFreeEvents();
    for (const char* name :
         {"two_src_steep_fast", "two_src_shallow_slow", "tokyo_vertical_north"}) {
        SCOPED_TRACE(name);
        const SimEvent& ev = *std::find_if(events.begin(), events.end(),
                                           [&](const SimEvent& e) { return e.name == name; });
        const SimData sim = melvo::test::Simulate(ev);
        AutoFitSettings s = SettingsFor(sim, 0);
        s.heightKm = 90.0;
        s.freeHeight = true;
        const AutoFitResult r = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.nParameters, 5);
        EXPECT_NEAR(r.best.z, sim.z, 3.0);
        EXPECT_NEAR(r.best.x, sim.x, 3.0);
        EXPECT_NEAR(r.best.y, sim.y, 3.0);
        EXPECT_LT(DirectionAngleDeg(r.best.phi, r.best.theta, sim.phi, sim.theta), 1.0);
        EXPECT_NEAR(r.best.vel, sim.vel, 0.02 * sim.vel);
    }
}

// Over noisy events (5, 10 and 20 ms) the one-sigma spreads cover the truth in about two
// thirds of the cases, for each quantity and overall.
TEST(AutoFitMonteCarlo, OneSigmaSpreadsCoverTheTruthAboutTwoThirdsOfTheTime) {
    const double noiseSec[] = {0.005, 0.010, 0.020};
    int events = 0, covered[5] = {0, 0, 0, 0, 0};
    for (int level = 0; level < 3; ++level) {
        for (SimEvent ev : melvo::test::NoiseFreeEvents()) {
            ev.noiseSec = noiseSec[level];
            ev.noiseSeed = 101 + static_cast<unsigned>(level);
            const SimData sim = melvo::test::Simulate(ev);
            AutoFitSettings s = SettingsFor(sim, kTestDraws);
            s.sigmaSec = ev.noiseSec;
            s.seed = 7;
            const AutoFitResult r = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
            ASSERT_TRUE(r.found) << ev.name;
            if (r.HasFlag(AutoFitFlag::FewerEchoesThanParameters)) continue;
            ASSERT_TRUE(r.hasUncertainty) << ev.name;
            const auto& u = r.uncertainty;
            EXPECT_EQ(u.draws + u.failed, kTestDraws);
            ++events;
            covered[0] += std::fabs(r.best.x - sim.x) <= u.xKm;
            covered[1] += std::fabs(r.best.y - sim.y) <= u.yKm;
            covered[2] += std::fabs(std::remainder(r.best.phi - sim.phi, 360.0)) <= u.phiDeg;
            covered[3] += std::fabs(r.best.theta - sim.theta) <= u.thetaDeg;
            covered[4] += std::fabs(r.best.vel - sim.vel) <= u.velKms;
        }
    }
    ASSERT_GE(events, 24);
    int all = 0;
    for (int q = 0; q < 5; ++q) {
        const double f = static_cast<double>(covered[q]) / events;
        EXPECT_GE(f, 0.4) << "quantity " << q;
        EXPECT_LE(f, 0.9) << "quantity " << q;
        all += covered[q];
    }
    const double pooled = static_cast<double>(all) / (5.0 * events);
    EXPECT_GE(pooled, 0.5);
    EXPECT_LE(pooled, 0.8);
}

// The same seed gives the same answer on one thread and on four; another seed other spreads.
TEST(AutoFitMonteCarlo, ResultsDoNotDependOnThreadsAndFollowTheSeed) {
    SimEvent ev = melvo::test::NoiseFreeEvents()[2];
    ev.noiseSec = 0.010;
    const SimData sim = melvo::test::Simulate(ev);
    AutoFitSettings s = SettingsFor(sim, 24);
    s.threads = 1;
    const AutoFitResult one = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
    s.threads = 4;
    const AutoFitResult four = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
    s.seed = 2;
    const AutoFitResult other = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
    ASSERT_TRUE(one.found && one.hasUncertainty);
    EXPECT_EQ(one.best.x, four.best.x);
    EXPECT_EQ(one.best.y, four.best.y);
    EXPECT_EQ(one.best.phi, four.best.phi);
    EXPECT_EQ(one.best.zansa, four.best.zansa);
    EXPECT_EQ(one.uncertainty.xKm, four.uncertainty.xKm);
    EXPECT_EQ(one.uncertainty.phiDeg, four.uncertainty.phiDeg);
    EXPECT_EQ(one.uncertainty.radiantDeg, four.uncertainty.radiantDeg);
    EXPECT_EQ(one.best.zansa, other.best.zansa);
    EXPECT_NE(one.uncertainty.xKm, other.uncertainty.xKm);
}

// The flags a user needs, on cases built to raise them and on one that raises none.
TEST(AutoFitFlags, RaisedWhereTheDataCannotCarryTheFit) {
    struct Case {
        const char* name;
        SimEvent ev;
        AutoFitFlag flag;
        bool expected;
    };
    const auto events = melvo::test::NoiseFreeEvents();
    auto byName = [&](const char* n) {
        return *std::find_if(events.begin(), events.end(),
                             [&](const SimEvent& e) { return e.name == n; });
    };
    SimEvent rising = byName("two_src_far_east");
    rising.dipDeg = -15.0;  // the echoes of a rising trail fit no descending one
    SimEvent steepNoisy = byName("tokyo_vertical_north");
    steepNoisy.noiseSec = 0.010;
    SimEvent wellNoisy = byName("three_src_ten_obs_280km");
    wellNoisy.noiseSec = 0.010;
    const Case cases[] = {
        {"four echoes", byName("kofu_4obs_overhead"), AutoFitFlag::FewerEchoesThanParameters, true},
        {"rising trail", rising, AutoFitFlag::DipZeroEdge, true},
        {"steep trail, one source", steepNoisy, AutoFitFlag::IllConditioned, true},
        {"thirty echoes: no edge", wellNoisy, AutoFitFlag::DipZeroEdge, false},
        {"thirty echoes: well conditioned", wellNoisy, AutoFitFlag::IllConditioned, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimData sim = melvo::test::Simulate(c.ev);
        const AutoFitResult r = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel,
                                                           SettingsFor(sim, kTestDraws));
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.HasFlag(c.flag), c.expected);
    }
}

// Inputs the fit cannot work on end with a message, and a stop request ends it early.
TEST(AutoFit, RefusesDegenerateInputAndStopsWhenAsked) {
    const SimData sim = melvo::test::Simulate(melvo::test::NoiseFreeEvents()[1]);
    UryuseiNew::CombSelection one = sim.sel;
    for (int k = 2; k <= one.n; ++k) one.checked[k] = false;
    const AutoFitResult single =
        melvo::autofit::RunAutoFit(sim.stations, sim.combs, one, SettingsFor(sim, 0));
    EXPECT_FALSE(single.found);
    EXPECT_FALSE(single.message.empty());

    AutoFitSettings high = SettingsFor(sim, 0);
    high.heightKm = 250.0;
    const AutoFitResult out = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, high);
    EXPECT_FALSE(out.found);
    EXPECT_FALSE(out.message.empty());

    // An observer taken out of use: its combinations are left out, the rest still fit.
    SimData gone = sim;
    gone.stations.observerList[2].inUse = false;
    const AutoFitResult partial =
        melvo::autofit::RunAutoFit(gone.stations, gone.combs, gone.sel, SettingsFor(sim, 0));
    EXPECT_EQ(partial.nLeftOut, 1);
    EXPECT_EQ(partial.nEchoes, sim.sel.n - 1);
    EXPECT_TRUE(partial.found);

    melvo::autofit::AutoFitControl control;
    control.stop = true;
    const AutoFitResult stopped = melvo::autofit::RunAutoFit(
        sim.stations, sim.combs, sim.sel, SettingsFor(sim, kTestDraws), &control);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.found);
}

}  // namespace
