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
earthfit::Covariance CovarianceOf(const double sd[7], double rho) {
    earthfit::Covariance c;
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
    const earthfit::Covariance c = CovarianceOf(sd, 0.8);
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
    earthfit::Covariance bad = c;
    bad.matrix.pop_back();
    EXPECT_TRUE(DrawsOfCovariance(kBest, bad, 10).empty());
}

// The drawn solution's spreads: the Monte Carlo draws while the fields show the fit's best,
// the covariance when the fit kept no draws, none when the fields show another trail.
TEST(DrawnSolution, SpreadsComeFromTheFitShownInTheFields) {
    earthfit::EarthFitResult fit;
    fit.found = true;
    fit.geometry = earthfit::Geometry::Earth;
    fit.best = {true,  kBest.site.lonDeg, kBest.site.latDeg, kBest.site.heightKm, 31.8,
                -31.7, kBest.phiDeg,      kBest.thetaDeg,    kBest.speedKms,      0.0,
                0.0};
    const FlatTrail shown{31.8, -31.7, 96.3, -119.9, 34.1, 39.9};
    Ulonlat::Tgeopos origin;
    origin.lon = 136.2;
    origin.lat = 35.95;
    const double sd[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.0};
    fit.covariance = CovarianceOf(sd, 0.0);
    fit.hasCovariance = true;
    const AssociationSettings settings;

    // No draws kept: the covariance's speed spread, carried through the reduction (V_g moves
    // V_inf / V_g times as much as the speed).
    const FittedOrbit cov =
        OrbitOfDrawnSolution(shown, origin, &fit, nullptr, kJst, nullptr, settings);
    ASSERT_TRUE(cov.orbit.ok) << cov.orbit.message;
    ASSERT_TRUE(cov.spread.has_value());
    VvdRel(cov.spread->vgKms, 0.5 * cov.orbit.vInfKms / cov.orbit.vgKms, 0.1,
           "OrbitOfDrawnSolution", "sigma V_g from the covariance");
    // The fit's own mirror point, not the km frame's.
    Vvd(cov.orbit.time.utcHour, 12, 0, "OrbitOfDrawnSolution", "UTC hour");
    const MeteorOrbit own = OrbitFromTrail(kBest, kJst);
    Vvd(cov.orbit.raGeoDeg, own.raGeoDeg, 1e-9, "OrbitOfDrawnSolution", "RA_g at the fit's point");

    // Draws kept: they give the spread (here none in speed at all).
    for (int k = 0; k < 5; ++k) {
        earthfit::Trail t = fit.best;
        t.phiDeg += 0.1 * (k - 2);
        fit.draws.push_back(t);
    }
    const FittedOrbit mc =
        OrbitOfDrawnSolution(shown, origin, &fit, nullptr, kJst, nullptr, settings);
    ASSERT_TRUE(mc.spread.has_value());
    EXPECT_EQ(mc.spread->used, 5);
    EXPECT_LT(mc.spread->vgKms, 0.05);
    EXPECT_GT(mc.spread->radiantDeg, 0.01);

    // Fields moved off the fit's best: no spreads.
    FlatTrail moved = shown;
    moved.xKm += 0.5;
    EXPECT_FALSE(OrbitOfDrawnSolution(moved, origin, &fit, nullptr, kJst, nullptr, settings)
                     .spread.has_value());
}
