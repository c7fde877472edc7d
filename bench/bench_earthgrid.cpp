// The coarse grid of the automatic Earth fit, per evaluation: each azimuth in turn through
// detail::Evaluate (as the grid was evaluated before) against every azimuth of a mirror
// point at once (detail::EvaluateAzimuths, the same doubles), side by side in one run, on
// the sample-sized network and on one of 32 observers, the latter at most 8, 4 and 2 lanes
// (8 where the processor has AVX-512, 4 where it has AVX):
//   taskset -c 0 bench_earthgrid
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "networksim.h"
#include "search/earthfit_grid.h"

namespace {

using namespace melvo::earthfit;
using namespace melvo::earthfit::detail;

struct GridBench {
    Problem p;
    std::vector<Frame> frames;
    GridAzimuths az;
};

const GridBench& Bench(int observers) {
    static GridBench made[2];
    GridBench& g = made[observers > 10 ? 1 : 0];
    if (!g.frames.empty()) return g;
    melvo::test::EarthEvent ev;
    ev.lonDeg = 137.3;
    ev.latDeg = 36.0;
    ev.heightKm = 96;
    ev.phiDeg = 40;
    ev.dipDeg = 30;
    ev.velKms = 40;
    const EarthFitInput in = melvo::benchsim::NetworkInput(
        ev, {melvo::test::kFukui, melvo::test::kNagoya, melvo::test::kTsu}, observers, 137.6, 36.0,
        250.0, static_cast<std::uint64_t>(observers));
    g.p = MakeProblem(in, EarthFitSettings{});
    for (int ix = 0; ix < 20; ++ix)
        for (int iy = 0; iy < 20; ++iy)
            g.frames.push_back(MakeFrame(g.p, 135.5 + 0.2 * ix, 34.5 + 0.15 * iy, 90.0));
    g.az = GridAzimuths::Steps(-180.0, 10.0, 36);
    return g;
}

void BM_CoarseGridEachAzimuth(benchmark::State& state) {
    const GridBench& g = Bench(static_cast<int>(state.range(0)));
    double sum = 0;
    for (auto _ : state) {
        for (const Frame& f : g.frames)
            for (int k = 0; k < g.az.Count(); ++k) {
                const double v =
                    Evaluate(g.p, f, g.az.phiDeg[static_cast<std::size_t>(k)], nullptr, nullptr);
                if (std::isfinite(v)) sum += v;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(g.frames.size()) * g.az.Count());
    state.counters["echoes"] = static_cast<double>(g.p.echoes.size());
    state.counters["ns/eval"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(g.frames.size()) *
            g.az.Count(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CoarseGridEachAzimuth)->Arg(10)->Arg(32)->ArgName("observers");

void BM_CoarseGridAllAzimuths(benchmark::State& state) {
    const GridBench& g = Bench(static_cast<int>(state.range(0)));
    std::vector<double> out(static_cast<std::size_t>(g.az.Count()));
    double sum = 0;
    for (auto _ : state) {
        for (const Frame& f : g.frames) {
            EvaluateAzimuths(g.p, f, g.az, out.data(), static_cast<int>(state.range(1)));
            for (const double v : out)
                if (std::isfinite(v)) sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(g.frames.size()) * g.az.Count());
    state.counters["echoes"] = static_cast<double>(g.p.echoes.size());
    state.counters["ns/eval"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(g.frames.size()) *
            g.az.Count(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CoarseGridAllAzimuths)
    ->ArgsProduct({{10, 32}, {8, 4, 2}})
    ->ArgNames({"observers", "lanes"});

}  // namespace

BENCHMARK_MAIN();
