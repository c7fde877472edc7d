#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/version.h"
#include "cli/batchcommand.h"
#include "cli/fitcommand.h"
#include "cli/fitfiles.h"
#include "cli/mergecommand.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/stdoutput.h"
#include "cli/workdir.h"
#include "common/errors.h"
#include "common/filesave.h"
#include "common/format.h"
#include "common/interruptcleanup.h"
#include "common/paths.h"
#include "sky/showertable.h"

namespace {

namespace fs = std::filesystem;
using namespace melvo::cli;

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

/// "batch b/B  scan k/N" on standard error, rewritten in place; only on a terminal.
class TerminalProgress : public FitProgress {
  public:
    void Scan(int batch, int batches, int scan, int scans) override {
        std::fprintf(stderr, "\rbatch %d/%d  scan %d/%d ", batch, batches, scan, scans);
        std::fflush(stderr);
        shown_ = true;
    }
    void Done() override {
        if (shown_) std::fprintf(stderr, "\r%40s\r", "");
        std::fflush(stderr);
    }

  private:
    bool shown_ = false;
};

/// The folder the shipped shower table lies in: beside the program, else the installed data.
std::string ProgramFolder(const char* argv0) {
    std::string folder = melvo::RunningProgramFolder();
    if (folder.empty()) {
        std::error_code ec;
        folder = fs::absolute(fs::path(argv0), ec).parent_path().string();
    }
    return melvo::DataFolderHolding(folder, melvo::kDefaultShowersFile);
}

/// A report that cannot reach standard output fails the command before its work, not after it.
void RequireStandardOutput() {
    if (StandardOutputClosed()) WriteStandardOutput("");
}

int RunFit(const FitOptions& o, const std::string& programFolder) {
    RequireStandardOutput();
    // A missing map plugin fails the command before the fit, not after it.
    if (!o.mapPngPath.empty()) RequireMapPictures();
    // A list the user names is read first, so that its fault stops the command before the
    // fit; the shipped list loads beside the fit.
    std::future<std::optional<melvo::ShowerTable>> showers;
    if (o.showers.file.empty()) {
        showers = std::async(std::launch::async, [&o, &programFolder] {
            return LoadShowers(o.showers, programFolder);
        });
    } else {
        std::promise<std::optional<melvo::ShowerTable>> read;
        read.set_value(LoadShowers(o.showers, programFolder));
        showers = read.get_future();
    }
    std::string workDir = o.workDir;
    std::unique_ptr<TempWorkDir> temp;
    if (workDir.empty()) {
        temp = std::make_unique<TempWorkDir>();
        workDir = temp->path();
    } else {
        std::error_code ec;
        fs::create_directories(workDir, ec);
        if (!fs::is_directory(workDir))
            throw InputError("--workdir: cannot create the folder " + workDir);
    }
    TerminalProgress terminal;
    FitProgress* progress = isatty(STDERR_FILENO) ? &terminal : nullptr;
    melvo::session::Session session(melvo::session::WorkFiles::In(workDir));
    const FitReport report = RunFitCommand(o, session, progress, std::move(showers));
    WriteStandardOutput(o.json ? FitJson(o, report) : FitText(o, report));
    WriteFitFiles(o, session, report.contourMap.get(), &report);
    return kExitOk;
}

/// "batch 12/100  3.4 tables/s  0:25 left" on standard error, rewritten in place; only on a
/// terminal.
class TerminalBatchProgress : public BatchProgress {
  public:
    void Done(int done, int total) override {
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = s > 0 ? done / s : 0.0;
        const int left = rate > 0 ? static_cast<int>((total - done) / rate + 0.5) : 0;
        std::fprintf(stderr, "\rbatch %d/%d  %.1f tables/s  %d:%.2d left ", done, total, rate,
                     left / 60, left % 60);
        if (done == total) std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// The summary to path, whole or not at all; "-" standard output. The message of a summary
/// that could not be written, so that the other one is still tried.
std::optional<std::string> WriteSummary(const std::string& path, const std::string& text) {
    if (path.empty()) return std::nullopt;
    try {
        if (path == "-")
            WriteStandardOutput(text);
        else
            melvo::WriteFileAtomic(path, text);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

int RunBatch(const BatchOptions& o, const std::string& programFolder) {
    if (o.csvPath == "-" || o.jsonlPath == "-") RequireStandardOutput();
    TerminalBatchProgress terminal;
    BatchProgress* progress = isatty(STDERR_FILENO) ? &terminal : nullptr;
    BatchShard shard;
    const std::vector<BatchRow> rows =
        RunBatchCommand(o, LoadShowers(o.fit.showers, programFolder), progress, &shard);
    const bool part = o.shards > 0;
    std::vector<std::string> unwritten;
    for (const auto& [path, text] :
         {std::pair{o.csvPath, part ? BatchShardCsv(shard, rows) : BatchCsv(rows)},
          std::pair{o.jsonlPath, part ? BatchShardJsonl(shard, rows) : BatchJsonl(rows)}})
        if (auto message = WriteSummary(path, text)) unwritten.push_back(std::move(*message));
    int failed = 0;
    for (const BatchRow& r : rows)
        if (!r.Ok()) {
            ++failed;
            std::cerr << "melvo-fit: " << r.table << ": " << r.error << "\n";
        }
    if (failed > 0 && progress)
        std::cerr << melvo::Format("melvo-fit: %d of %d tables failed\n", failed,
                                   static_cast<int>(rows.size()));
    for (const std::string& m : unwritten) std::cerr << "melvo-fit: " << m << "\n";
    return failed > 0 || !unwritten.empty() ? kExitBadInput : kExitOk;
}

int RunRadiantCommand(const RadiantOptions& o) {
    RequireStandardOutput();
    const RadiantResult r = RunRadiant(o);
    WriteStandardOutput(o.json ? RadiantJson(o, r) : RadiantText(o, r));
    return kExitOk;
}

int RunOrbitCommand(const OrbitOptions& o, const std::string& programFolder) {
    RequireStandardOutput();
    const OrbitResult r = RunOrbit(o, LoadShowers(o.showers, programFolder));
    if (!r.fitted.orbit.ok) throw InputError(r.fitted.orbit.message);
    WriteStandardOutput(o.json ? OrbitJson(o, r) : OrbitText(o, r));
    return kExitOk;
}

/// The command's work, its errors one line on standard error.
int Run(const Command& cmd, const char* argv0) {
    try {
        switch (cmd.kind) {
            case Command::Kind::Help:
                WriteStandardOutput(HelpText());
                return kExitOk;
            case Command::Kind::Version: {
                const std::string qt = MapPluginQtVersion();
                WriteStandardOutput(
                    melvo::VersionText("melvo-fit", qt.empty() ? "(the map plugin cannot be loaded)"
                                                               : qt + " (in the map plugin)"));
                return kExitOk;
            }
            case Command::Kind::Merge:
                RunMergeCommand(cmd.merge);
                return kExitOk;
            case Command::Kind::Fit:
                return RunFit(cmd.fit, ProgramFolder(argv0));
            case Command::Kind::Batch:
                return RunBatch(cmd.batch, ProgramFolder(argv0));
            case Command::Kind::Orbit:
                return RunOrbitCommand(cmd.orbit, ProgramFolder(argv0));
            case Command::Kind::Radiant:
                return RunRadiantCommand(cmd.radiant);
        }
    } catch (const std::exception& e) {
        std::cerr << "melvo-fit: " << e.what() << "\n";
        return kExitBadInput;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    melvo::InstallInterruptCleanup();
    const std::vector<std::string> args(argv + 1, argv + argc);
    Command cmd;
    try {
        cmd = ParseCommandLine(args);
    } catch (const UsageError& e) {
        std::cerr << "melvo-fit: " << e.what() << " (melvo-fit --help)\n";
        return kExitUsage;
    }
    int status = Run(cmd, argv[0]);
    try {
        FinishStandardOutput();
    } catch (const std::exception& e) {
        std::cerr << "melvo-fit: " << e.what() << "\n";
        status = kExitBadInput;
    }
    return status;
}
