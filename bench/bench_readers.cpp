// Timing of the readers over long inputs: a station list of n lines (all but ten stations
// only counted) and a numeric text of n lines, side by side, with the fitted growth, so that
// a reader gone quadratic (a line number counted from the start per number) shows at once.
#include <benchmark/benchmark.h>

#include <string>

#include "common/format.h"
#include "common/textfile.h"
#include "data/stations.h"

namespace {

std::string StationText(int lines) {
    std::string text = "lon lat name\r\n";
    for (int k = 0; k < lines; ++k)
        text += melvo::Format("%.4f %.4f ST%d\r\n", 135.0 + 1e-4 * k, 35.0 + 1e-4 * k, k);
    return text;
}

void BM_StationList(benchmark::State& state) {
    const std::string text = StationText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ulonlat::StationTable list;
        const Ulonlat::StationFileResult r = Ulonlat::ReadStationList(text, "s.txt", list);
        benchmark::DoNotOptimize(r.dropped);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StationList)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

void BM_NumbersPerLine(benchmark::State& state) {
    std::string text;
    for (int k = 0; k < state.range(0); ++k) text += melvo::Format("%d %.3f\n", k, 0.001 * k);
    for (auto _ : state) {
        auto in = melvo::TextFileReader::FromText(text, "n.txt");
        double sum = 0.0;
        while (!in.Eof()) {
            sum += in.ReadReal();
            sum += in.LineNumber();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NumbersPerLine)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
