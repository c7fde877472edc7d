// The automatic fit at the speed of its arithmetic, for a side-by-side run against an older
// build (bench/side_by_side.sh builds this same file there and runs both in turn, pinned to
// two cores). Only interfaces that both builds have are used.
//   BM_AutoFitSample/threads      `melvo-fit fit --auto` of the sample table, the whole process
//   BM_AutoFitNetwork/obs/threads one RunEarthFit (200 draws) on a seeded network
//   BM_OrbitSpreads200            the Monte Carlo's orbit spreads: 200 draws reduced
//   BM_BatchAuto10Observers       `melvo-fit batch --auto --jobs 2` over 40 tables of ten
//                                 observers: tables/s
//   BM_DefaultFitSample/threads   `melvo-fit fit` (the default fitting run) of the sample table
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli/synthtables.h"
#include "networksim.h"
#include "search/earthfit.h"
#include "search/earthsim.h"
#include "sky/meteororbit.h"

namespace {

namespace fs = std::filesystem;
using melvo::test::EarthEvent;
using melvo::test::Place;

/// Runs the program with args (stdin, stdout and stderr to /dev/null); false when it failed.
bool Spawn(const std::vector<std::string>& args) {
    // The pointers aim into the strings of args, so args must stay alive and unchanged until the
    // spawn call has returned. The const_cast is there because the call takes char* entries.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // The spawned program finds the end of its arguments by this null entry; without it the call
    // would read past the array.
    argv.push_back(nullptr);
    // The actions run in the child before the program starts, so this process keeps its own
    // streams and the timings hold no terminal output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    // The order matters: posix_spawn returns 0 on success, and pid can be waited for only then.
    // WEXITSTATUS means something only after WIFEXITED, so a child killed by a signal counts as
    // failed. No PATH search is made, which is why argv[0] has to be a path.
    const bool ok = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0 &&
                    waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    return ok;
}

// Times whole runs of the program, process start and file reading included. The thread count comes
// from the benchmark's first Arg, so a benchmark that calls this must register one.
void RunSample(benchmark::State& state, bool autoFit) {
    const std::string bin = MELVO_BIN_DIR;
    std::vector<std::string> args = {bin + "/melvo-fit",
                                     "fit",
                                     "--sources",
                                     bin + "/source200608.txt",
                                     "--observers",
                                     bin + "/observer200608.txt",
                                     "--threads",
                                     std::to_string(state.range(0)),
                                     bin + "/echo_20060801_2108_23.tbl"};
    // Position 2 is just behind the subcommand, giving "melvo-fit fit --auto --sources ...".
    if (autoFit) args.insert(args.begin() + 2, "--auto");
    for (auto _ : state)
        if (!Spawn(args)) {
            // SkipWithError marks the run as failed but does not leave a range-based loop, hence
            // the break after it.
            state.SkipWithError("melvo-fit fit failed");
            break;
        }
}

void BM_AutoFitSample(benchmark::State& state) {
    RunSample(state, true);
}
// Real time is needed because the work happens in a child process: the CPU time of this process
// would show little more than the spawning and waiting.
BENCHMARK(BM_AutoFitSample)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

void BM_DefaultFitSample(benchmark::State& state) {
    RunSample(state, false);
}
BENCHMARK(BM_DefaultFitSample)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

/// A network of observers scattered over central Japan (seeded) within 300 km, with two
/// sources, and a meteor in its middle.
const melvo::earthfit::EarthFitInput& Network(int observers) {
    // Keeps each network after its first use, so runs that differ in thread count fit the same
    // input. References into a std::map stay valid when more entries are added, so returning one
    // is sound.
    static std::map<int, melvo::earthfit::EarthFitInput> made;
    auto it = made.find(observers);
    if (it != made.end()) return it->second;
    EarthEvent ev;
    ev.lonDeg = 137.3;
    ev.latDeg = 36.1;
    ev.heightKm = 97;
    ev.phiDeg = 50;
    ev.dipDeg = 30;
    ev.velKms = 42;
    ev.noiseSec = 0.002;
    // The observer count is also the seed: a given size yields the same network in both builds,
    // and different sizes yield different ones. The scatter is centred on 137.6, 36.0, a little
    // off the trail's point.
    return made[observers] = melvo::benchsim::NetworkInput(
               ev, {melvo::test::kFukui, melvo::test::kNagoya}, observers, 137.6, 36.0, 300.0,
               static_cast<std::uint64_t>(observers));
}

void BM_AutoFitNetwork(benchmark::State& state) {
    // Fetched before the loop, so building the network is not part of the measured time.
    const melvo::earthfit::EarthFitInput& in = Network(static_cast<int>(state.range(0)));
    melvo::earthfit::EarthFitSettings s;
    // The height given differs from the simulated 97 km, so the fit is not handed the true value;
    // sigmaSec equals the noise that Network puts on the echo times.
    s.heightKm = 95.0;
    s.sigmaSec = 0.002;
    s.threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        const auto r = melvo::earthfit::RunEarthFit(in, s);
        if (!r.found) {
            state.SkipWithError("no trail found");
            break;
        }
        // Uses a result of the fit, so that the compiler cannot drop the work as unused.
        benchmark::DoNotOptimize(r.best.chi2);
    }
    // Reported so that two builds can be seen to have fitted the same number of echoes.
    state.counters["echoes"] = static_cast<double>(in.echoes.size());
}
BENCHMARK(BM_AutoFitNetwork)
    ->ArgsProduct({{32}, {1, 2, 4, 8}})
    ->ArgNames({"observers", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);
// The large networks run a fixed single fit per combination, eight in total, instead of repeating
// until a minimum time is filled.
BENCHMARK(BM_AutoFitNetwork)
    ->ArgsProduct({{256, 1000}, {1, 2, 4, 8}})
    ->ArgNames({"observers", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_OrbitSpreads200(benchmark::State& state) {
    const melvo::EventTime t{2006, 8, 1, 21, 8, 23.0, 9.0, 0.0};
    // The fixed seed gives the same 200 draws in each run. Braced lists are evaluated left to
    // right, so the order of the Normal() calls below is fixed too, whatever the compiler.
    melvo::autofit::DrawRandom rng(5, 0);
    std::vector<melvo::TrailSample> draws;
    for (int k = 0; k < 200; ++k)
        draws.push_back({melvo::MeteorSite{135.07 + 0.01 * rng.Normal(),
                                           36.22 + 0.01 * rng.Normal(), 80.0 + rng.Normal()},
                         -113.1 + 0.5 * rng.Normal(), 34.8 + 0.5 * rng.Normal(),
                         41.5 + 0.5 * rng.Normal()});
    for (auto _ : state) {
        const melvo::OrbitSpread s = melvo::SpreadOfSamples(draws, t);
        // A spread needs at least two draws that reduced; with fewer there is nothing meaningful
        // to time.
        if (s.used < 2) {
            state.SkipWithError("the draws did not reduce");
            break;
        }
        benchmark::DoNotOptimize(s.radiantDeg);
    }
}
BENCHMARK(BM_OrbitSpreads200)->Unit(benchmark::kMicrosecond);

/// Tables of ten observers and one or two sources in a folder of their own, made once.
const fs::path& TenObserverTables(int count) {
    // The lambda runs on the first call only, so count has no effect on later calls. The process
    // id in the name keeps two benchmark processes out of each other's folder.
    static const fs::path folder = [count] {
        const fs::path d =
            fs::temp_directory_path() / ("melvo_bench_speed_" + std::to_string(getpid()));
        fs::create_directories(d);
        const std::vector<Place> obs{melvo::test::kTokyo,    melvo::test::kKofu,
                                     melvo::test::kNagano,   melvo::test::kKanazawa,
                                     melvo::test::kToyama,   melvo::test::kGifu,
                                     melvo::test::kShizuoka, melvo::test::kMatsumoto,
                                     melvo::test::kMaebashi, melvo::test::kUtsunomiya};
        melvo::autofit::DrawRandom rng(11, 0);
        std::string list;
        int made = 0;
        // Not every random trail is usable, so attempts and made tables are counted apart. The
        // bound ends the loop in any case: for 40 tables after at most 2000 attempts.
        for (int attempt = 0; made < count && attempt < 50 * count; ++attempt) {
            melvo::clitest::SynthEvent e;
            EarthEvent& ev = e.event;
            ev.name = "t" + std::to_string(attempt);
            ev.sources = {melvo::test::kFukui};
            // Odd attempts get a second source, which mixes one-source and two-source tables.
            if (attempt % 2 == 1) ev.sources.push_back(melvo::test::kNagoya);
            ev.observers = obs;
            ev.lonDeg = 137.0 + 1.5 * rng.Uniform();
            ev.latDeg = 35.4 + 1.2 * rng.Uniform();
            ev.heightKm = 88 + 14 * rng.Uniform();
            ev.phiDeg = -180 + 360 * rng.Uniform();
            ev.dipDeg = 15 + 50 * rng.Uniform();
            ev.velKms = 20 + 45 * rng.Uniform();
            ev.noiseSec = 0.0005;
            ev.noiseSeed = static_cast<std::uint64_t>(attempt) + 1;
            e.truth = melvo::test::SimulateEarth(ev);
            // A trail with fewer than 8 echoes is dropped before made advances, so the folders
            // stay numbered without gaps from ev0. The generator has moved on, so the next attempt
            // is a different trail.
            if (e.truth.nEchoes < 8) continue;
            e.sourcesText = melvo::clitest::StationListText(ev.sources, "sources");
            e.observersText = melvo::clitest::StationListText(ev.observers, "observers");
            e.tableText = melvo::clitest::EchoTableText(e);
            const std::string name = "ev" + std::to_string(made++);
            fs::create_directories(d / name);
            // Binary mode keeps the line ends as they are in the text. The temporary stream closes
            // at the end of the statement, so the file is complete before the program is started
            // on it.
            auto write = [](const fs::path& p, const std::string& text) {
                std::ofstream(p, std::ios::binary) << text;
            };
            // The station lists go beside each table because the batch command names none.
            write(d / name / "Source200608.txt", e.sourcesText);
            write(d / name / "Observer200608.txt", e.observersText);
            write(d / name / (name + ".tbl"), e.tableText);
            list += name + "/" + name + ".tbl\r\n";
        }
        std::ofstream(d / "list.txt", std::ios::binary) << list;
        // atexit takes a plain function, so the lambda cannot capture d and builds the same path
        // again. The error_code overload keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("melvo_bench_speed_" + std::to_string(getpid())), ec);
        });
        return d;
    }();
    return folder;
}

void BM_BatchAuto10Observers(benchmark::State& state) {
    constexpr int kTables = 40;
    const fs::path& d = TenObserverTables(kTables);
    // The list holds relative paths, hence the cd first; out.csv and err.txt then land in the
    // temporary folder as well. The quotes keep folder names with blanks in one piece.
    const std::string cmd = "cd '" + d.string() + "' && '" + std::string(MELVO_BIN_DIR) +
                            "/melvo-fit' batch --list list.txt --csv out.csv --auto --jobs 2"
                            " < /dev/null > /dev/null 2> err.txt";
    for (auto _ : state) {
        // std::system returns a wait status, not an exit code, so it is taken apart with the same
        // macros as in Spawn. The shell's start is part of the measured time.
        const int raw = std::system(cmd.c_str());
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
            state.SkipWithError("melvo-fit batch failed (see err.txt)");
            break;
        }
    }
    // kIsRate divides by the elapsed time: 3 iterations taking 2.4 s give 120 / 2.4 = 50 tables/s.
    state.counters["tables/s"] =
        benchmark::Counter(static_cast<double>(kTables) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchAuto10Observers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
