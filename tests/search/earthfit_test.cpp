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

TEST(EarthFit, RecoversNoiseFreeCurvedEvents) {
    int recovered = 0;
    for (const EarthEvent& ev : CurvedEvents()) {
        SCOPED_TRACE(ev.name);
        const EarthSimData sim = melvo::test::SimulateEarth(ev);
        const EarthFitResult r =
            melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, SettingsFor(sim.zKm));
        ASSERT_TRUE(r.found) << r.message;
        const Errors e = ErrorsOf(r.best, sim);
        std::printf("%s n=%d pos %.3f dir %.3f vel %.4f z %.3f chi2 %.2f dof %d\n", ev.name.c_str(),
                    r.nEchoes, e.posKm, e.dirDeg, e.velFrac, e.zKm, r.chi2, r.dof);
        recovered += Recovered(e) ? 1 : 0;
    }
    EXPECT_GE(recovered, 7);
}

}  // namespace
