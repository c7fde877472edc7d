// Every report melvo-fit writes to standard output arrives or the command fails: a full
// device, a file that cannot grow, a closed output and a reader that went away, from the outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "cli/runfit.h"

using namespace melvo::clitest;

namespace {

/// The bytes a file that cannot grow holds already: the limit lies just beyond them, far
/// beyond every work file the fit writes.
constexpr rlim_t kFilled = 1 << 20;
constexpr rlim_t kRoomLeft = 50;

/// Where the child's standard output goes.
enum class Sink { File, DevFull, FileThatCannotGrow, Closed, PipeWithoutReader };

const char* SinkName(Sink s) {
    switch (s) {
        case Sink::File:
            return "a file";
        case Sink::DevFull:
            return "/dev/full";
        case Sink::FileThatCannotGrow:
            return "a file on a disk that fills (RLIMIT_FSIZE)";
        case Sink::Closed:
            return "closed (>&-)";
        case Sink::PipeWithoutReader:
            return "a pipe whose reader is gone";
    }
    return "";
}

/// melvo-fit with args in cwd, standard output to sink (its bytes in out for a file),
/// standard error captured; fork and exec so that the output can be closed or a pipe's reader
/// gone before the program starts, with no timing involved.
RunResult RunTo(Sink sink, const std::vector<std::string>& args, const fs::path& cwd) {
    const fs::path outPath = cwd / "stdout.bin", errPath = cwd / "stderr.txt";
    int pipeEnds[2] = {-1, -1};
    if (sink == Sink::FileThatCannotGrow) {
        std::ofstream fill(outPath, std::ios::binary);
        fill << std::string(kFilled, '#');
    }
    if (sink == Sink::PipeWithoutReader) {
        if (pipe(pipeEnds) != 0) return {};
        close(pipeEnds[0]);
    }
    const std::string exe = (fs::path(MELVO_BIN_DIR) / "melvo-fit").string();
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        int out = -1;
        switch (sink) {
            case Sink::File:
                out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                break;
            case Sink::FileThatCannotGrow:
                out = open(outPath.c_str(), O_WRONLY | O_APPEND);
                break;
            case Sink::DevFull:
                out = open("/dev/full", O_WRONLY);
                break;
            case Sink::PipeWithoutReader:
                out = pipeEnds[1];
                break;
            case Sink::Closed:
                break;
        }
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
        } else {
            close(STDOUT_FILENO);
        }
        if (sink == Sink::FileThatCannotGrow) {
            // A report goes part of the way, as onto a disk that fills up; the signal the
            // limit sends is ignored across exec, so the writes fail with EFBIG.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kFilled + kRoomLeft, kFilled + kRoomLeft};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(exe.c_str(), cargv.data());
        _exit(127);
    }
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = fs::exists(outPath) ? ReadText(outPath) : "";
    r.err = ReadText(errPath);
    return r;
}

}  // namespace

TEST(MelvoFitStandardOutput, AReportThatCannotBeWrittenFailsTheCommandInOneLine) {
    const std::vector<std::string> fit = {
        "fit",     "--sources", "source200608.txt",         "--observers", "observer200608.txt",
        "--scans", "5",         "echo_20060801_2108_23.tbl"};
    std::vector<std::string> fitJson = fit;
    fitJson.insert(fitJson.begin() + 1, "--json");
    const std::vector<std::string> batch = {
        "batch",   "--sources", "source200608.txt",         "--observers", "observer200608.txt",
        "--scans", "5",         "echo_20060801_2108_23.tbl"};
    std::vector<std::string> batchJsonl = batch;
    batchJsonl.insert(batchJsonl.begin() + 1, {"--jsonl", "-"});
    const std::vector<std::string> radiant = {
        "radiant", "--lat", "35", "--lon", "139", "--time", "2006-08-01T21:08:23",
        "--radec", "20",    "-50"};
    const std::vector<std::string> orbit = {"orbit",   "--lat",  "35",
                                            "--lon",   "139",    "--height-km",
                                            "95",      "--time", "2006-08-01T21:08:23",
                                            "--speed", "60",     "--direction",
                                            "10",      "30"};
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
        {"fit", fit},
        {"fit --json", fitJson},
        {"batch (CSV)", batch},
        {"batch --jsonl -", batchJsonl},
        {"radiant", radiant},
        {"orbit", orbit},
        {"--help", {"--help"}},
        {"--version", {"--version"}},
        {"merge (of one shard)", {"merge", "--csv", "-", "part.csv"}}};
    const TempDir dir;
    CopySamples(dir.path());
    const RunResult part = RunMelvoFit(
        {"batch", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--scans",
         "5", "--shard", "1/1", "--csv", "part.csv", "echo_20060801_2108_23.tbl"},
        dir.path());
    ASSERT_EQ(part.status, 0) << part.err;
    for (const auto& [name, args] : commands) {
        SCOPED_TRACE(name);
        const RunResult good = RunTo(Sink::File, args, dir.path());
        ASSERT_EQ(good.status, 0) << good.err;
        ASSERT_GT(good.out.size(), 20u);
        for (const Sink sink :
             {Sink::DevFull, Sink::FileThatCannotGrow, Sink::Closed, Sink::PipeWithoutReader}) {
            SCOPED_TRACE(SinkName(sink));
            const RunResult r = RunTo(sink, args, dir.path());
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.err.rfind("melvo-fit: cannot write to standard output: ", 0), 0u) << r.err;
            if (sink == Sink::FileThatCannotGrow) {
                EXPECT_EQ(r.out.size(), kFilled + kRoomLeft);
            }
        }
    }
}

// A closed output is known before the work: a batch of a night does not run for nothing, and no
// file the program opens takes the output's place and receives the report.
TEST(MelvoFitStandardOutput, AClosedOutputStopsTheCommandBeforeItsWork) {
    const TempDir dir;
    CopySamples(dir.path());
    const RunResult r =
        RunTo(Sink::Closed,
              {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt",
               "--workdir", "work", "echo_20060801_2108_23.tbl"},
              dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("standard output: it is closed"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "work"));
}

// A summary to a file and the other to the output: the file is written whole although the
// output fails, and the command fails.
TEST(MelvoFitStandardOutput, TheOtherSummaryIsStillWritten) {
    const TempDir dir;
    CopySamples(dir.path());
    const RunResult r =
        RunTo(Sink::DevFull,
              {"batch", "--sources", "source200608.txt", "--observers", "observer200608.txt",
               "--scans", "5", "--csv", "-", "--jsonl", "night.jsonl", "echo_20060801_2108_23.tbl"},
              dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
    const std::string jsonl = ReadText(dir / "night.jsonl");
    EXPECT_NE(jsonl.find("\"memo9\""), std::string::npos) << jsonl;
}

// A real full disk: a 16 kB tmpfs, filled, in a mount namespace of the command's own so that
// nothing stays mounted (needs root; skipped elsewhere, where the file size limit above stands
// in for it).
TEST(MelvoFitStandardOutput, ABatchOntoAFullTmpfsFails) {
    const TempDir dir;
    CopySamples(dir.path());
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    const std::string exe = (fs::path(MELVO_BIN_DIR) / "melvo-fit").string();
    const std::string script =
        "mount -t tmpfs -o size=16k tmpfs " + ShellQuote(disk.string()) + " || exit 77; " +
        "head -c 100000 /dev/zero > " + ShellQuote((disk / "fill").string()) + " 2> /dev/null; " +
        "cd " + ShellQuote(dir.path().string()) + " && " + ShellQuote(exe) +
        " batch --sources source200608.txt --observers observer200608.txt --scans 5" +
        " echo_20060801_2108_23.tbl > " + ShellQuote((disk / "night.csv").string()) +
        " 2> err.txt; echo $? > status.txt; wc -c < " + ShellQuote((disk / "night.csv").string()) +
        " > size.txt";
    const int raw =
        std::system(("unshare -m sh -c " + ShellQuote(script) + " > /dev/null 2>&1").c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0 || !fs::exists(dir / "status.txt"))
        GTEST_SKIP() << "no mount namespace of its own here (root only)";
    EXPECT_EQ(ReadText(dir / "status.txt"), "1\n");
    EXPECT_EQ(ReadText(dir / "size.txt"), "0\n");
    EXPECT_EQ(ReadText(dir / "err.txt"),
              "melvo-fit: cannot write to standard output: No space left on device\n");
}
