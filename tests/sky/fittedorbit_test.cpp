#include "sky/fittedorbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sky/tolerance.h"

using namespace melvo;
using melvo::testing::Vvd;
using melvo::testing::VvdRel;

namespace {

/// A trail over central Japan at the sample table's time.
const TrailSample kBest{MeteorSite{136.5, 35.66, 96.3}, -119.9, 34.1, 39.9};
const EventTime kJst{2006, 8, 1, 21, 8, 23.0, 9.0, 0.0};

/// The fit's covariance of lon, lat, z, phi, theta, vel, t0: the given standard deviations,
/// with phi and theta correlated by rho.
fit::Covariance CovarianceOf(const double sd[7], double rho) {
    fit::Covariance c;
    c.names = {"lon_deg", "lat_deg", "z_km", "phi_deg", "theta_deg", "vel_kms", "t0_s"};
    c.matrix.assign(49, 0.0);
    for (int k = 0; k < 7; ++k) c.matrix[static_cast<std::size_t>(k * 8)] = sd[k] * sd[k];
    c.matrix[3 * 7 + 4] = c.matrix[4 * 7 + 3] = rho * sd[3] * sd[4];
    return c;
}

}  // namespace

// Samples of the covariance have its variances and its correlation, about the best trail;
// what the covariance leaves out (a held height) stays as it is.
TEST(CovarianceDraws, SamplesHaveTheCovariance) {
    const double sd[7] = {0.002, 0.001, 0.0, 0.4, 0.2, 0.5, 1e-4};
    const fit::Covariance c = CovarianceOf(sd, 0.8);
    const std::vector<TrailSample> draws = DrawsOfCovariance(kBest, c, 4000);
    ASSERT_EQ(draws.size(), 4000u);
    double m[6] = {}, s2[6] = {}, sPhiTheta = 0.0;
    const auto values = [](const TrailSample& t, double v[6]) {
        v[0] = t.site.lonDeg;
        v[1] = t.site.latDeg;
        v[2] = t.site.heightKm;
        v[3] = t.phiDeg;
        v[4] = t.thetaDeg;
        v[5] = t.speedKms;
    };
    for (const TrailSample& t : draws) {
        double v[6];
        values(t, v);
        for (int k = 0; k < 6; ++k) m[k] += v[k] / 4000.0;
    }
    double b[6];
    values(kBest, b);
    for (int k = 0; k < 6; ++k)
        Vvd(m[k], b[k], 4.0 * sd[k] / std::sqrt(4000.0) + 1e-12, "DrawsOfCovariance", "mean");
    for (const TrailSample& t : draws) {
        double v[6];
        values(t, v);
        for (int k = 0; k < 6; ++k) s2[k] += (v[k] - m[k]) * (v[k] - m[k]) / 3999.0;
        sPhiTheta += (v[3] - m[3]) * (v[4] - m[4]) / 3999.0;
    }
    for (int k : {0, 1, 3, 4, 5})
        VvdRel(std::sqrt(s2[k]), sd[k], 0.05, "DrawsOfCovariance", "standard deviation");
    for (const TrailSample& t : draws)
        ASSERT_EQ(t.site.heightKm, kBest.site.heightKm) << "the held height is not drawn";
    Vvd(sPhiTheta / std::sqrt(s2[3] * s2[4]), 0.8, 0.03, "DrawsOfCovariance", "correlation");

    // The same seed, the same samples; a covariance that is not a square of its names, none.
    const std::vector<TrailSample> again = DrawsOfCovariance(kBest, c, 4000);
    EXPECT_EQ(again[123].phiDeg, draws[123].phiDeg);
    fit::Covariance bad = c;
    bad.matrix.pop_back();
    EXPECT_TRUE(DrawsOfCovariance(kBest, bad, 10).empty());
}

// The answer's orbit: a fit's own mirror point with its draws as the spread, the covariance
// when the fit kept no draws, v_inf as the speed with its own one-sigma; the scans' answer is
// the drawn solution with no spread.
TEST(AnswerOrbit, SpreadsComeFromTheFitThatIsTheAnswer) {
    fit::FitOutcome fit;
    fit.model = fit::Model::EarthFit;
    fit.trail = {true,  kBest.site.lonDeg, kBest.site.latDeg, kBest.site.heightKm, 31.8,
                 -31.7, kBest.phiDeg,      kBest.thetaDeg,    kBest.speedKms,      0.0,
                 0.0};
    fit.kinematics.mirrorSpeedKms = fit.kinematics.initialSpeedKms =
        fit.kinematics.infinitySpeedKms = kBest.speedKms;
    fit.kinematics.mirrorSpeedSigmaKms = fit.kinematics.initialSpeedSigmaKms =
        fit.kinematics.infinitySpeedSigmaKms = 0.5;
    const FlatTrail shown{31.8, -31.7, 96.3, -119.9, 34.1, 39.9};
    Ulonlat::Tgeopos origin;
    origin.lon = 136.2;
    origin.lat = 35.95;
    const double sd[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.0};
    fit.covariance = CovarianceOf(sd, 0.0);
    fit.sigma = fit::Spreads{};
    fit.sigma->velKms = 0.5;
    const AssociationSettings settings;

    // No draws kept: the covariance's speed spread, carried through the reduction (V_g moves
    // V_inf / V_g times as much as the speed).
    const FittedOrbit cov = OrbitOfAnswer(shown, origin, &fit, kJst, nullptr, settings);
    ASSERT_TRUE(cov.orbit.ok) << cov.orbit.message;
    ASSERT_TRUE(cov.spread.has_value());
    VvdRel(cov.spread->vgKms, 0.5 * cov.orbit.vInfKms / cov.orbit.vgKms, 0.1, "OrbitOfAnswer",
           "sigma V_g from the covariance");
    // The fit's own mirror point, not the km frame's.
    Vvd(cov.orbit.time.utcHour, 12, 0, "OrbitOfAnswer", "UTC hour");
    const MeteorOrbit own = OrbitFromTrail(kBest, kJst);
    Vvd(cov.orbit.raGeoDeg, own.raGeoDeg, 1e-9, "OrbitOfAnswer", "RA_g at the fit's point");

    // A decelerating meteor: the orbit takes v_inf, and its one-sigma (twice the trail
    // speed's here) widens V_g's spread by as much.
    fit::FitOutcome slowing = fit;
    slowing.kinematics.decelerating = true;
    slowing.kinematics.infinitySpeedKms = kBest.speedKms + 1.5;
    slowing.kinematics.infinitySpeedSigmaKms = 1.0;
    const FittedOrbit fast = OrbitOfAnswer(shown, origin, &slowing, kJst, nullptr, settings);
    ASSERT_TRUE(fast.orbit.ok && fast.spread.has_value());
    TrailSample atInfinity = kBest;
    atInfinity.speedKms += 1.5;
    Vvd(fast.orbit.vgKms, OrbitFromTrail(atInfinity, kJst).vgKms, 1e-9, "OrbitOfAnswer",
        "V_g from v_inf");
    VvdRel(fast.spread->vgKms, 1.0 * fast.orbit.vInfKms / fast.orbit.vgKms, 0.1, "OrbitOfAnswer",
           "sigma V_g from sigma v_inf");

    // Draws kept: they give the spread (here none in speed at all).
    for (int k = 0; k < 5; ++k) {
        fit::Trail t = fit.trail;
        t.phiDeg += 0.1 * (k - 2);
        fit.draws.push_back(t);
    }
    const FittedOrbit mc = OrbitOfAnswer(shown, origin, &fit, kJst, nullptr, settings);
    ASSERT_TRUE(mc.spread.has_value());
    EXPECT_EQ(mc.spread->used, 5);
    EXPECT_LT(mc.spread->vgKms, 0.05);
    EXPECT_GT(mc.spread->radiantDeg, 0.01);

    // The scans' answer (or none): the drawn solution in the km frame, no spreads.
    fit::FitOutcome scans = fit;
    scans.model = fit::Model::Scans;
    const fit::FitOutcome* answers[] = {&scans, nullptr};
    for (const fit::FitOutcome* answer : answers) {
        const FittedOrbit drawn = OrbitOfAnswer(shown, origin, answer, kJst, nullptr, settings);
        EXPECT_FALSE(drawn.spread.has_value());
        Vvd(drawn.orbit.raGeoDeg, OrbitFromTrail(SampleOfFlatTrail(shown, origin), kJst).raGeoDeg,
            1e-12, "OrbitOfAnswer", "RA_g of the drawn solution");
    }
}
