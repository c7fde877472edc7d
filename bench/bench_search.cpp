// Timing of the XY scan's residual and of the scans built on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "model/caltecho.h"
#include "search/fitrun.h"
#include "search/scanresidual.h"
#include "search/xyscan.h"

namespace {

/// One source and ten observers around it, ten combinations whose echo times come from a
/// straight trail (travelling 240 degrees, dip 35, 40 km/s).
struct Event {
    Ulonlat::Stations st;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;
    UryuseiNew::ModelTables model;

    Event() {
        st.nSource = 1;
        st.sourceList[1].x = 0;
        st.sourceList[1].y = 0;
        st.sourceList[1].inUse = true;
        st.nObserver = 10;
        for (int k = 1; k <= 10; ++k) {
            const double a = k * 0.61, r = 120 + 15 * k;
            st.observerList[k].x = r * std::cos(a);
            st.observerList[k].y = r * std::sin(a);
            st.observerList[k].inUse = true;
        }
        combs.nSRcomb = 10;
        sel.n = 10;
        for (int k = 1; k <= 10; ++k) {
            auto& c = combs.srComb[k];
            c.num = k;
            c.src = 1;
            c.obs = k;
            c.obsX = st.observerList[k].x;
            c.obsY = st.observerList[k].y;
            sel.checked[k] = true;
        }
        // Echo times from the trail's specular positions, made relative to the first pair.
        UryuseiNew::CalTecho({30, -30, 95, 0}, 240, 35, st, combs, sel, false, model, "Form1",
                             nullptr);
        const double q1 = model.elMn[1];
        for (int k = 1; k <= 10; ++k) combs.srComb[k].techo = (model.elMn[k] - q1) / 40.0;
    }
};

void BM_PointEvaluation(benchmark::State& state) {
    Event e;
    const melvo::ScanModel m = melvo::PrepareScanModel(e.combs, e.st, e.sel);
    double cp = 0, sp = 0;
    UryuseiNew::PhiCosSin(-120, cp, sp);
    double x = 30;
    for (auto _ : state) {
        melvo::ScanPoint p;
        benchmark::DoNotOptimize(melvo::EvaluateScanPoint(m, cp, sp, x, -30, 95, p));
        benchmark::DoNotOptimize(p);
        x += 1e-9;
    }
}
BENCHMARK(BM_PointEvaluation);

void BM_DefaultScan(benchmark::State& state) {
    Event e;
    auto store = std::make_unique<melvo::ScanStore>();
    melvo::FitSink sink;
    const melvo::ScanModel m = melvo::PrepareScanModel(e.combs, e.st, e.sel);
    melvo::FitSwitches sw;
    sw.successiveScan = false;
    for (auto _ : state) {
        melvo::FitTexts t;
        t.centrePhi = "-100";
        benchmark::DoNotOptimize(melvo::RunScan(melvo::ScanRole::Normal, t, sw, m, *store, sink));
    }
    state.counters["points"] = 11 * 11 * 11;
}
BENCHMARK(BM_DefaultScan)->Unit(benchmark::kMicrosecond);

void BM_DefaultBatch(benchmark::State& state) {
    Event e;
    auto store = std::make_unique<melvo::ScanStore>();
    melvo::FitSink sink;
    melvo::FitSwitches sw;
    sw.silentMode = true;
    for (auto _ : state) {
        melvo::FitTexts t;
        t.centrePhi = "-100";
        melvo::FitData d{e.st, e.combs, e.sel, e.model, *store, "Form1", "Form1"};
        benchmark::DoNotOptimize(melvo::RunBatch(t, sw, d, sink));
    }
}
BENCHMARK(BM_DefaultBatch)->Unit(benchmark::kMillisecond);

void BM_DefaultContour(benchmark::State& state) {
    Event e;
    auto store = std::make_unique<melvo::ScanStore>();
    melvo::FitSink sink;
    const melvo::ScanModel m = melvo::PrepareScanModel(e.combs, e.st, e.sel);
    melvo::FitSwitches sw;
    for (auto _ : state) {
        melvo::FitTexts t;
        t.centrePhi = "-120";
        t.contourHalfCountPhi = "15";
        benchmark::DoNotOptimize(melvo::RunScan(melvo::ScanRole::Contour, t, sw, m, *store, sink));
    }
    state.counters["points"] = 61 * 61 * 31;
}
BENCHMARK(BM_DefaultContour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
