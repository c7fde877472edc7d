// Timing of the readers over long inputs: a station list of n lines (all but ten stations
// only counted) and a numeric text of n lines, side by side, with the fitted growth, so that
// a reader gone quadratic (a line number counted from the start per number) shows at once;
// then the shipped shower list that every melvo-fit fit reads, and the fixed-format texts
// that every scan of a batch writes into its fields.
#include <benchmark/benchmark.h>

#include <string>

#include "common/format.h"
#include "common/textfile.h"
#include "data/stations.h"
#include "sky/showertable.h"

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

void BM_ShippedShowerList(benchmark::State& state) {
    const std::string text =
        melvo::ReadWholeFile(std::string(MELVO_BIN_DIR) + "/showers_established.psv");
    for (auto _ : state) {
        melvo::ShowerTable table;
        std::string message;
        benchmark::DoNotOptimize(
            melvo::ParseShowerTable(text, "showers_established.psv", table, message));
    }
}
BENCHMARK(BM_ShippedShowerList)->Unit(benchmark::kMicrosecond);

// A scan's accepted point as the fields take it: "%8.3f" and "%15.7e".
void BM_FieldTexts(benchmark::State& state) {
    double x = -100.002;
    for (auto _ : state) {
        benchmark::DoNotOptimize(melvo::Format("%8.3f", x));
        benchmark::DoNotOptimize(melvo::Format("%15.7e", x * 3.2973e-5));
        x += 1e-3;
    }
}
BENCHMARK(BM_FieldTexts);

}  // namespace

BENCHMARK_MAIN();
