// melvo-fit batch over 100 seeded synthetic tables (the forward simulator of the tests, each
// table with its month's station lists beside it), the default fit ("1. N scans", 200 scans)
// and the automatic fit, at --jobs 1, 2 and every core (0 below), the whole command as a user
// runs it:
//   bench_batch --benchmark_filter=Batch
// and one whole `melvo-fit fit` of the sample table beside the program at --threads 1 and 2,
// start-up and exit included (compare bench/numpy_batch.py on two cores):
//   taskset -c 0,1 bench_batch --benchmark_filter=FitSample
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/synthtables.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTables = 100;

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

/// The tables in a folder of their own, made once; list.txt names them.
const fs::path& BatchFolder() {
    static const fs::path folder = [] {
        const fs::path d =
            fs::temp_directory_path() / ("melvo_bench_batch_" + std::to_string(getpid()));
        fs::create_directories(d);
        std::string list;
        int k = 0;
        for (const melvo::clitest::SynthEvent& e :
             melvo::clitest::SynthEvents(kTables, 2026, 0.0003)) {
            char month[16];
            std::snprintf(month, sizeof month, "%.4d%.2d", e.year, e.month);
            const std::string name = "ev" + std::to_string(k++);
            fs::create_directories(d / name);
            Write(d / name / (std::string("Source") + month + ".txt"), e.sourcesText);
            Write(d / name / (std::string("Observer") + month + ".txt"), e.observersText);
            Write(d / name / (name + ".tbl"), e.tableText);
            list += name + "/" + name + ".tbl\r\n";
        }
        Write(d / "list.txt", list);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(BatchFolder(), ec);
        });
        return d;
    }();
    return folder;
}

/// The batch at --jobs state.range(0) (0: every core) with the fit options given.
void RunBatch(benchmark::State& state, const std::string& fit) {
    const fs::path& d = BatchFolder();
    const int jobs = static_cast<int>(state.range(0));
    std::string cmd = "cd '" + d.string() + "' && '" + std::string(MELVO_BIN_DIR) +
                      "/melvo-fit' batch --list list.txt --csv out.csv" + fit;
    if (jobs > 0) cmd += " --jobs " + std::to_string(jobs);
    cmd += " < /dev/null > /dev/null 2> err.txt";
    for (auto _ : state) {
        const int raw = std::system(cmd.c_str());
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
            state.SkipWithError("melvo-fit batch failed (see err.txt)");
            break;
        }
    }
    state.counters["tables/s"] =
        benchmark::Counter(static_cast<double>(kTables) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["jobs"] =
        jobs > 0 ? jobs : static_cast<double>(std::thread::hardware_concurrency());
}

/// The default fit: one batch of 200 scans.
void BM_Batch100Tables(benchmark::State& state) {
    RunBatch(state, "");
}
BENCHMARK(BM_Batch100Tables)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

/// The automatic fit with its default 200 Monte Carlo draws, one thread per table.
void BM_Batch100TablesAuto(benchmark::State& state) {
    RunBatch(state, " --auto");
}
BENCHMARK(BM_Batch100TablesAuto)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

/// The default fit of the sample table, the whole process at --threads state.range(0),
/// started without a shell.
void BM_FitSample(benchmark::State& state) {
    const std::string bin = MELVO_BIN_DIR, threads = std::to_string(state.range(0));
    const std::vector<std::string> args = {bin + "/melvo-fit",
                                           "fit",
                                           "--sources",
                                           bin + "/source200608.txt",
                                           "--observers",
                                           bin + "/observer200608.txt",
                                           "--threads",
                                           threads,
                                           bin + "/echo_20060801_2108_23.tbl"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("melvo-fit fit failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_FitSample)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
