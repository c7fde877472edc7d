// The automatic Earth fit on real meteors: the drag motion against a numerical integral, the
// tail quantiles and the timing error's estimate, and seeded realistic events (meteorpop.h:
// decelerating meteors, timing noise not told to the fit, outliers, several regions) against
// the truth. The full figures come from bench_realfit.
#include <gtest/gtest.h>

#include <cmath>

#include "realfit_eval.h"
#include "search/earthfit.h"
#include "search/earthfit_model.h"
#include "search/earthfit_stats.h"

namespace {

using melvo::earthfit::EarthFitResult;
using melvo::earthfit::EarthFitSettings;
using melvo::earthfit::KinematicModel;
using melvo::earthfit::SigmaSource;
using melvo::test::EventKind;

// The time along the trail against Simpson's rule on the integrand e^(c (e^(k s) - 1)), over
// gentle to strong drag, before and after the mirror point, steep and grazing trails.
TEST(DragMotion, PathMatchesTheNumericalIntegral) {
    struct Case {
        double q, c, k;
    };
    for (const Case& t :
         {Case{50, 0.02, 0.1}, Case{-80, 0.02, 0.1}, Case{30, 0.3, 0.12}, Case{120, 0.001, 0.03},
          Case{-200, 0.5, 0.14}, Case{40, 0.05, 1e-9}, Case{25, -0.01, 0.1},
          // Far along the trail: an accelerating one whose series' terms grow to e^58 before
          // they cancel, and gentle drag whose terms e^(n k q) overflow before they converge.
          Case{91.98, -0.006, 0.1}, Case{107, 0.001, 0.1}, Case{60, -0.02, 0.12}}) {
        const int n = 200000;
        const double h = t.q / n;
        double sum = 0;
        for (int i = 0; i <= n; ++i) {
            const double s = i * h;
            const double w = i == 0 || i == n ? 1 : (i % 2 ? 4 : 2);
            sum += w * std::exp(t.c * std::expm1(t.k * s));
        }
        const double simpson = sum * h / 3;
        EXPECT_NEAR(melvo::earthfit::detail::DragPath(t.q, t.c, t.k), simpson,
                    1e-9 * std::fabs(simpson))
            << t.q << " " << t.c << " " << t.k;
        // The speed ratio is the integrand's inverse.
        EXPECT_NEAR(melvo::earthfit::detail::DragSpeedRatio(t.q, t.c, t.k),
                    std::exp(-t.c * std::expm1(t.k * t.q)), 1e-14);
    }
    EXPECT_EQ(melvo::earthfit::detail::DragPath(37.5, 0.0, 0.1), 37.5);
    // Past the stop the path goes on linearly and stays finite.
    const double far = melvo::earthfit::detail::DragPath(400, 0.5, 0.14);
    EXPECT_TRUE(std::isfinite(far));
    EXPECT_GT(far, melvo::earthfit::detail::DragPath(300, 0.5, 0.14));
    const double gentleFar = melvo::earthfit::detail::DragPath(150, 0.001, 0.1);
    EXPECT_TRUE(std::isfinite(gentleFar));
    EXPECT_GT(gentleFar, melvo::earthfit::detail::DragPath(107, 0.001, 0.1));
}

TEST(FitStatistics, StudentQuantilesAndTheTimingEstimate) {
    namespace st = melvo::earthfit::stats;
    // Tables of Student's t: two-sided 95 % points.
    EXPECT_NEAR(st::StudentUpper(0.025, 1), 12.706, 1e-3);
    EXPECT_NEAR(st::StudentUpper(0.025, 2), 4.303, 1e-3);
    EXPECT_NEAR(st::StudentUpper(0.025, 10), 2.228, 1e-3);
    EXPECT_NEAR(st::StudentUpper(0.025, 0), 1.960, 1e-3);  // the normal
    EXPECT_NEAR(st::StudentUpper(0.005, 30), 2.750, 1e-3);
    EXPECT_NEAR(st::StudentWidening(1e9), 1.0, 1e-6);
    EXPECT_GT(st::StudentWidening(3), 1.5);
    // No degrees of freedom: the prior alone.
    const st::SigmaEstimate none = st::EstimateSigma(0.0, 0, 0.0003);
    EXPECT_NEAR(none.sigmaSec, st::kPriorSigmaSec, 1e-12);
    EXPECT_DOUBLE_EQ(none.weightSec, none.sigmaSec);
    EXPECT_DOUBLE_EQ(none.nu, st::kPriorDof);
    // Many: the residuals' own rms, the prior's pull gone.
    const st::SigmaEstimate many = st::EstimateSigma(1000 * 0.01 * 0.01, 1000, 0.0003);
    EXPECT_NEAR(many.sigmaSec, 0.01, 2e-4);
    EXPECT_NEAR(many.weightSec, 0.01, 1e-12);
    EXPECT_NEAR(many.sigmaSigmaSec, 0.01 / std::sqrt(2.0 * 1002), 1e-5);
    // The floor holds.
    EXPECT_DOUBLE_EQ(st::EstimateSigma(0.0, 50, 0.0003).weightSec, 0.0003);
}

// A steep, strongly decelerating meteor over a large network with little noise: the drag
// motion is chosen and its speeds and deceleration cover the truth; the constant-speed fit of
// the same event is kilometres off.
TEST(RealMeteors, DecelerationIsFittedWhereTheDataShowIt) {
    std::vector<melvo::test::PopEvent> events =
        melvo::test::RealisticPopulation(EventKind::Drag, 6, 21, {0.0, 12});
    int chosen = 0, better = 0;
    for (melvo::test::PopEvent& pe : events) {
        pe.ev.noiseSec = 0.001;
        pe.ev.decelKms2 = 2.5;
        const melvo::test::EarthSimData sim = melvo::test::SimulateEarth(pe.ev);
        EarthFitSettings s;
        s.heightKm = pe.chooserKm;
        s.draws = 0;
        const EarthFitResult r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        ASSERT_TRUE(r.found);
        s.deceleration = false;
        const EarthFitResult c = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        EXPECT_EQ(c.kinematics.model, KinematicModel::ConstantSpeed);
        EXPECT_EQ(c.kinematics.infinitySpeedKms, c.best.velKms);
        if (r.kinematics.model != KinematicModel::Decelerating) continue;
        ++chosen;
        const auto& k = r.kinematics;
        EXPECT_EQ(k.mirrorSpeedKms, r.best.velKms);
        EXPECT_GE(k.infinitySpeedKms, k.initialSpeedKms);
        EXPECT_GT(k.decelSigmaKms2, 0.0);
        // The simulated air's scale height is 6-8 km, the fit's 7: a tenth of the truth more.
        EXPECT_LT(std::fabs(k.decelKms2 - sim.decelKms2),
                  3 * k.decelSigmaKms2 + 0.1 * sim.decelKms2 + 0.1);
        EXPECT_LT(std::fabs(k.infinitySpeedKms - sim.infinitySpeedKms),
                  3 * k.infinitySpeedSigmaKms + 0.5);
        EXPECT_EQ(r.nParameters, c.nParameters + 1);
        auto pos = [&](const EarthFitResult& f) {
            return std::hypot(f.best.xKm - sim.xKm, f.best.yKm - sim.yKm, f.best.zKm - sim.zKm);
        };
        better += pos(r) < pos(c) ? 1 : 0;
    }
    EXPECT_GE(chosen, 4);
    EXPECT_GE(better, chosen - 1);
}

// Seeded realistic events of every kind, the timing error not told: recovery near the ideal
// estimator's, two-sigma coverage of every quantity (loose bounds for ten events a kind: at
// a true 0.85, five of ten or fewer happen once in a hundred), few false outliers, most true
// ones named.
TEST(RealMeteors, SeededEventsAgainstTheTruthAndTheIdealEstimator) {
    int cleanEvents = 0, falseNames = 0, outlierEvents = 0, named = 0;
    for (const EventKind kind : {EventKind::ConstantSmall, EventKind::ExpLag, EventKind::Drag}) {
        SCOPED_TRACE(melvo::test::KindName(kind));
        const auto events = melvo::test::RealisticPopulation(kind, 10, 5);
        const melvo::test::KindFigures f = melvo::test::EvaluateKind(kind, events, true, 2, 0);
        EXPECT_GE(f.noSigma.recovered, f.idealRecovered - 3);
        EXPECT_GE(f.noSigma.MinCoverage(), 0.5);

        cleanEvents += f.noSigma.cleanEvents;
        falseNames += f.noSigma.falseNames;
        outlierEvents += f.noSigma.outlierEvents;
        named += f.noSigma.outlierNamed;
    }
    EXPECT_LE(falseNames, cleanEvents / 10);
    // A 0.2 s echo among 20 ms noise in a small network is not always significant.
    EXPECT_GE(2 * named, outlierEvents);
}

// Decelerating meteors, the timing error not told: the events the test keeps at constant
// speed and the drag's own shape (the true scale height 6-8 km, the fit's 7) must not make
// the two-sigma intervals too narrow. At a true 0.9 over 24 events, 16 or fewer happen about
// once in a hundred; the spreads of the chosen motion alone gave 0.75-0.80 here.
TEST(RealMeteors, DragEventsCoverTheTruthWithTheModelsUncertainty) {
    const auto events = melvo::test::RealisticPopulation(EventKind::Drag, 24, 61);
    const melvo::test::KindFigures f =
        melvo::test::EvaluateKind(EventKind::Drag, events, false, 2, 0);
    for (std::size_t i = 0; i < melvo::test::CoverageNames().size(); ++i)
        EXPECT_GE(f.noSigma.covered[i], 17) << melvo::test::CoverageNames()[i];
}

// Gross outliers of 0.1-0.5 s early, midway and late in small networks (10-30 echoes) of
// constant-speed and decelerating meteors, the timing error (1-10 ms) not told: the outlier
// is named and left out, the answer near the truth; the same events without it name none (a
// decelerating meteor's late echoes included).
TEST(RealMeteors, AGrossOutlierIsLeftOutWithoutAStatedSigma) {
    const double offsets[] = {0.1, -0.2, 0.3, -0.5, 0.15, -0.4, 0.25, -0.1, 0.45, -0.3};
    int events = 0, named = 0, near = 0;
    for (const EventKind kind : {EventKind::ConstantSmall, EventKind::Drag}) {
        std::vector<melvo::test::PopEvent> pop =
            melvo::test::RealisticPopulation(kind, 10, 83, {0.0, 10});
        for (std::size_t i = 0; i < pop.size(); ++i) {
            melvo::test::PopEvent& pe = pop[i];
            SCOPED_TRACE(pe.ev.name);
            pe.ev.noiseSec = 0.001 * static_cast<double>(1 + i);
            EarthFitSettings s;
            s.heightKm = pe.chooserKm;
            s.draws = 0;
            s.threads = 2;
            const melvo::test::EarthSimData clean = melvo::test::SimulateEarth(pe.ev);
            const EarthFitResult c =
                melvo::earthfit::RunEarthFit(clean.stations, clean.combs, clean.sel, s);
            ASSERT_TRUE(c.found);
            EXPECT_FALSE(c.outlier.found) << c.outlier.label;
            pe.ev.outlierEcho = static_cast<int>((i % 3) * (clean.nEchoes - 1) / 2);
            pe.ev.outlierSec = offsets[i];
            const melvo::test::EarthSimData sim = melvo::test::SimulateEarth(pe.ev);
            const EarthFitResult r =
                melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
            ASSERT_TRUE(r.found);
            ++events;
            if (!r.outlier.found || r.outlier.label != sim.outlierLabel) continue;
            ++named;
            EXPECT_TRUE(r.outlierRemoved);
            EXPECT_TRUE(r.withOutlier.valid);
            // Near the truth by the answer's own spreads (three of them: a miss in a
            // hundred).
            const double pos =
                std::hypot(r.best.xKm - sim.xKm, r.best.yKm - sim.yKm, r.best.zKm - sim.zKm);
            const double dir =
                melvo::test::DirAngleDeg(r.best.phiDeg, r.best.thetaDeg, sim.phiDeg, sim.thetaDeg);
            const double dv = std::fabs(r.kinematics.mirrorSpeedKms - sim.velKms);
            near += pos < 3 * std::hypot(r.sigma.xKm, r.sigma.yKm, r.sigma.zKm) + 0.5 &&
                            dir < 3 * r.sigma.radiantDeg + 0.2 &&
                            dv < 3 * r.kinematics.mirrorSpeedSigmaKms + 0.2
                        ? 1
                        : 0;
        }
    }
    EXPECT_GE(events, 16);
    // Before the search was run again without each echo, and the test done in the answer's
    // own motion, 17 of these 20 were named.
    EXPECT_GE(named, events - 1);
    EXPECT_GE(near, named - 1);
}

// A table without a stated sigma and with no degrees of freedom: the prior's spreads.
TEST(RealMeteors, NoDegreesOfFreedomTakeTheSpreadsFromThePrior) {
    const auto events = melvo::test::EarthPopulation(1, 23, 5, 5);
    const melvo::test::EarthSimData sim = melvo::test::SimulateEarth(events.front());
    EarthFitSettings s;
    s.heightKm = sim.zKm;
    s.fixedHeight = true;
    s.draws = 0;
    const EarthFitResult r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.dof, 0);
    EXPECT_EQ(r.sigmaSource, SigmaSource::Prior);
    EXPECT_NEAR(r.sigmaSec, melvo::earthfit::stats::kPriorSigmaSec, 1e-12);
    s.sigmaSec = r.sigmaSec;
    const EarthFitResult stated = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
    EXPECT_EQ(stated.sigmaSource, SigmaSource::Stated);
    EXPECT_FALSE(stated.HasFlag(melvo::earthfit::EarthFitFlag::TimingWorseThanStated));
    // Same sigma, but the prior's few degrees of freedom widen the spreads as Student's t.
    ASSERT_TRUE(r.hasCovariance && stated.hasCovariance);
    EXPECT_NEAR(r.sigma.velKms / stated.sigma.velKms,
                melvo::earthfit::stats::StudentWidening(melvo::earthfit::stats::kPriorDof), 1e-6);
}

}  // namespace
