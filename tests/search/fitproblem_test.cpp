// The scans' residual at a trail (the zansa every fit's answer reports beside its own
// objective) on synthetic meteors from an independent forward simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "search/autofit_events.h"
#include "search/autofit_problem.h"

namespace {

using melvo::test::SimData;
using melvo::test::SimEvent;

/// The noise-free events and a network of thirty observers.
std::vector<SimEvent> NoiseFreeEventsAndALargeNetwork() {
    std::vector<SimEvent> events = melvo::test::NoiseFreeEvents();
    events.push_back(melvo::test::LargeNetworkEvent());
    return events;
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

}  // namespace
