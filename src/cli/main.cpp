#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli/fitcommand.h"
#include "cli/fitfiles.h"
#include "cli/options.h"
#include "cli/report.h"
#include "common/errors.h"
#include "common/interruptcleanup.h"

namespace {

namespace fs = std::filesystem;
using namespace melvo::cli;

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

/// A work folder of the command's own under the system's temporary folder, removed with
/// everything in it when the command ends, also by Ctrl-C or SIGTERM.
class TempWorkDir {
  public:
    TempWorkDir() {
        std::random_device rd;
        std::error_code ec;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path p = fs::temp_directory_path() /
                               ("melvo-fit-" + std::to_string(rd()) + std::to_string(attempt));
            if (fs::create_directory(p, ec)) {
                path_ = p.string();
                removedOnInterrupt_ = std::make_unique<melvo::InterruptCleanupPath>(path_);
                return;
            }
        }
        throw melvo::EInOutError("cannot create a work folder in " +
                                 fs::temp_directory_path().string());
    }
    ~TempWorkDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<melvo::InterruptCleanupPath> removedOnInterrupt_;
};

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

/// The folder the program lies in, where the shipped shower table is.
std::string ProgramFolder(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path().string();
    return fs::absolute(fs::path(argv0), ec).parent_path().string();
}

int RunFit(const FitOptions& o, const std::string& programFolder) {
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
    const FitReport report =
        RunFitCommand(o, session, progress, LoadShowers(o.showers, programFolder));
    std::cout << (o.json ? FitJson(o, report) : FitText(o, report));
    std::cout.flush();
    WriteFitFiles(o, session, report.contourMap.get());
    return kExitOk;
}

int RunRadiantCommand(const RadiantOptions& o) {
    const RadiantResult r = RunRadiant(o);
    std::cout << (o.json ? RadiantJson(o, r) : RadiantText(o, r));
    return kExitOk;
}

int RunOrbitCommand(const OrbitOptions& o, const std::string& programFolder) {
    const OrbitResult r = RunOrbit(o, LoadShowers(o.showers, programFolder));
    if (!r.fitted.orbit.ok) throw InputError(r.fitted.orbit.message);
    std::cout << (o.json ? OrbitJson(o, r) : OrbitText(o, r));
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    melvo::InstallInterruptCleanup();
    const std::vector<std::string> args(argv + 1, argv + argc);
    Command cmd;
    try {
        cmd = ParseCommandLine(args);
    } catch (const UsageError& e) {
        std::cerr << "melvo-fit: " << e.what() << " (melvo-fit --help)\n";
        return kExitUsage;
    }
    try {
        switch (cmd.kind) {
            case Command::Kind::Help:
                std::cout << HelpText();
                return kExitOk;
            case Command::Kind::Fit:
                return RunFit(cmd.fit, ProgramFolder(argv[0]));
            case Command::Kind::Orbit:
                return RunOrbitCommand(cmd.orbit, ProgramFolder(argv[0]));
            case Command::Kind::Radiant:
                return RunRadiantCommand(cmd.radiant);
        }
    } catch (const std::exception& e) {
        std::cerr << "melvo-fit: " << e.what() << "\n";
        return kExitBadInput;
    }
    return kExitOk;
}
