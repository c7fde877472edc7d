// One cold automatic fit and one Monte Carlo of 200 draws on a 10-observer event (three
// sources, 30 echoes, 10 ms timing noise), on 1 and 2 threads and on every core (argument 0).
#include <benchmark/benchmark.h>

#include "../tests/search/autofit_events.h"
#include "search/autofit.h"

namespace {

melvo::test::SimData TenObserverEvent() {
    for (melvo::test::SimEvent ev : melvo::test::NoiseFreeEvents()) {
        if (ev.name != "three_src_ten_obs_280km") continue;
        ev.noiseSec = 0.010;
        return melvo::test::Simulate(ev);
    }
    return {};
}

void BM_ColdAutoFit(benchmark::State& state) {
    const melvo::test::SimData sim = TenObserverEvent();
    melvo::autofit::AutoFitSettings s;
    s.heightKm = sim.z;
    s.draws = 0;
    s.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto r = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
        benchmark::DoNotOptimize(r.best.zansa);
    }
}
BENCHMARK(BM_ColdAutoFit)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonteCarlo200(benchmark::State& state) {
    const melvo::test::SimData sim = TenObserverEvent();
    melvo::autofit::AutoFitSettings s;
    s.heightKm = sim.z;
    s.draws = 0;
    const auto fit = melvo::autofit::RunAutoFit(sim.stations, sim.combs, sim.sel, s);
    const auto built = melvo::autofit::BuildFitProblem(sim.stations, sim.combs, sim.sel);
    s.draws = 200;
    s.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto u = melvo::autofit::MonteCarlo(built, fit.best, s);
        benchmark::DoNotOptimize(u.xKm);
    }
}
BENCHMARK(BM_MonteCarlo200)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
