// The scans on threads: a batch of 200 scans and the contour scan on 1, 2 and every core,
// and the point evaluation, of one point and of two at once, on one core. The event is the
// sample table's network (three sources, ten observers, sixteen echoes) read from the files
// beside the program, so the figures are those of `melvo-fit fit` on the sample.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/reportrole.h"
#include "search/fitrun.h"
#include "search/scanpool.h"
#include "search/scanresidual.h"
#include "search/xyscan.h"
#include "session/session.h"
#include "wavefront/wavefrontdefaults.h"

namespace {

/// The sample's session after start-up, the station lists, the table, "calculate" and the
/// search height of 80 km, as melvo-fit leaves it before its batches.
struct SampleSession {
    std::unique_ptr<melvo::session::Session> s;
    melvo::FitTexts start;

    SampleSession() {
        const std::string dir = std::string(MELVO_SOURCE_DIR) + "/samples/";
        workDir = std::string("/tmp/melvo_bench_scanthreads_") + std::to_string(::getpid());
        std::filesystem::create_directories(workDir);
        s = std::make_unique<melvo::session::Session>(melvo::session::WorkFiles::In(workDir));
        melvo::FitSink sink;
        s->StartUp(80, sink);
        s->ReadStations(dir + "source200608.txt", dir + "observer200608.txt", sink);
        s->LoadTable(dir + "echo_20060801_2108_23.tbl");
        s->WriteCombinationFile();
        s->ReadCombinationFile(sink);
        s->Calculate(
            melvo::wavefront::CalculateSources(melvo::wavefront::kAutoDrawAtStart, 0,
                                               melvo::wavefront::kSourceChooserItems, s->Stations(),
                                               melvo::wavefront::kSourceEnabledAtStart),
            sink);
        s->SetSearchHeight(80, sink);
        start = s->Fields();
    }
    ~SampleSession() {
        std::error_code ec;
        std::filesystem::remove_all(workDir, ec);
    }
    std::string workDir;
};

SampleSession& Sample() {
    static SampleSession sample;
    return sample;
}

int ThreadsArg(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
    const int all = melvo::ScanThreadsFor(0);
    b->Arg(1)->Arg(2);
    if (all > 2) b->Arg(all);
    b->ArgName("threads");
}

// "1. N scans" with N = 200 from the start melvo-fit makes, silently as melvo-fit runs it.
void BM_Batch200(benchmark::State& state) {
    SampleSession& e = Sample();
    {
        melvo::FitSwitches sw = e.s->Switches();
        sw.threads = ThreadsArg(state);
        e.s->SetSwitches(sw);
    }
    melvo::FitSink sink;
    for (auto _ : state) {
        e.s->SetFields(e.start);
        e.s->EditField(&melvo::FitTexts::batchScans, "200");
        benchmark::DoNotOptimize(e.s->RunBatch(sink));
    }
    state.counters["scans"] = 200;
}
BENCHMARK(BM_Batch200)->Apply(ThreadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// "2. contour" with the window's contour fields (61 x 61 points, one azimuth) and with 31
// azimuths (61 x 61 x 31 points), writing its two tables.
void BM_Contour(benchmark::State& state) {
    SampleSession& e = Sample();
    {
        melvo::FitSwitches sw = e.s->Switches();
        sw.threads = ThreadsArg(state);
        e.s->SetSwitches(sw);
    }
    melvo::FitSink sink;
    const bool wide = state.range(1) != 0;
    long long points = 0;
    for (auto _ : state) {
        e.s->SetFields(e.start);
        if (wide) e.s->EditField(&melvo::FitTexts::contourHalfCountPhi, "15");
        points = e.s->Scan(melvo::ScanRole::Contour, sink).points;
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_Contour)
    ->ArgsProduct({{1, 2, static_cast<long>(melvo::ScanThreadsFor(0))}, {0, 1}})
    ->ArgNames({"threads", "azimuths31"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One point evaluation with the working tables of the thread, at the sample's best point.
void BM_PointEvaluationSample(benchmark::State& state) {
    SampleSession& e = Sample();
    const melvo::ScanModel m =
        melvo::PrepareScanModel(e.s->Combinations(), e.s->Stations(), e.s->Selection());
    melvo::ScanScratch scratch;
    scratch.Fit(m);
    double cp = 0, sp = 0;
    UryuseiNew::PhiCosSin(-113.121, cp, sp);
    double x = -100.002;
    for (auto _ : state) {
        melvo::ScanPoint p;
        benchmark::DoNotOptimize(melvo::EvaluateScanPoint(m, scratch, cp, sp, x, 30.264, 80, p));
        benchmark::DoNotOptimize(p);
        x += 1e-9;
    }
}
BENCHMARK(BM_PointEvaluationSample);

// Two neighbouring points of a scan's row (0.001 km apart) evaluated at once, as the scans
// hand them out: the time is that of the two.
void BM_PointPairEvaluationSample(benchmark::State& state) {
    SampleSession& e = Sample();
    const melvo::ScanModel m =
        melvo::PrepareScanModel(e.s->Combinations(), e.s->Stations(), e.s->Selection());
    melvo::ScanScratch scratch;
    scratch.Fit(m);
    melvo::ScanTrial a, b;
    UryuseiNew::PhiCosSin(-113.121, a.cp, a.sp);
    b.cp = a.cp;
    b.sp = a.sp;
    a.x = b.x = -100.002;
    a.y = 30.264;
    b.y = 30.265;
    a.z = b.z = 80;
    for (auto _ : state) {
        melvo::ScanPoint pa, pb;
        bool va = false, vb = false;
        melvo::EvaluateScanPoints(m, scratch, a, b, pa, pb, va, vb);
        benchmark::DoNotOptimize(va);
        benchmark::DoNotOptimize(vb);
        benchmark::DoNotOptimize(pa);
        benchmark::DoNotOptimize(pb);
        a.x += 1e-9;
        b.x = a.x;
    }
}
BENCHMARK(BM_PointPairEvaluationSample);

}  // namespace

BENCHMARK_MAIN();
