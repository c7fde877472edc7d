// The automatic fit over a station box far larger than any network (a position typed in the
// wrong unit) stays defined: a box within the typed-length bound is gridded with its size
// clamped before it becomes an int and reports finite numbers; a box beyond it is a plain
// failure, never a NAN trail.
#include <gtest/gtest.h>

#include <cmath>

#include "search/autofit.h"
#include "search/autofit_events.h"

TEST(AutoFitLimits, AStationBoxBeyondAnyNetworkGivesFiniteNumbersOrAFailure) {
    const melvo::test::SimEvent ev = melvo::test::NoiseFreeEvents().front();
    for (const double farKm : {1e6, 1e12, 1e300}) {
        SCOPED_TRACE(farKm);
        melvo::test::SimData sim = melvo::test::Simulate(ev);
        // The last observer moved far away, in the tables the fit reads.
        const int far = sim.stations.nObserver;
        sim.stations.observerList[far].x = farKm;
        for (int k = 1; k <= sim.combs.nSRcomb; ++k)
            if (sim.combs.srComb[k].obs == far) sim.combs.srComb[k].obsX = farKm;
        melvo::autofit::AutoFitSettings s;
        s.heightKm = sim.z;
        s.draws = 0;
        const auto r = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
        if (farKm > 1e6) {
            EXPECT_FALSE(r.found);
            EXPECT_NE(r.message.find("farther than"), std::string::npos) << r.message;
            continue;
        }
        ASSERT_TRUE(r.found) << r.message;
        for (const double v :
             {r.best.x, r.best.y, r.best.z, r.best.phi, r.best.theta, r.best.zansa, r.best.vel})
            EXPECT_TRUE(std::isfinite(v)) << v;
    }
}
