#include "cli/workdir.h"

#include <filesystem>
#include <random>

#include "common/errors.h"

namespace melvo::cli {

namespace fs = std::filesystem;

TempWorkDir::TempWorkDir() {
    std::random_device rd;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = fs::temp_directory_path() /
                           ("melvo-fit-" + std::to_string(rd()) + std::to_string(attempt));
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            removedOnInterrupt_ = std::make_unique<InterruptCleanupPath>(path_);
            scratch_ = std::make_unique<ScratchFolder>(path_);
            return;
        }
    }
    throw EInOutError("cannot create a work folder in " + fs::temp_directory_path().string());
}

TempWorkDir::~TempWorkDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace melvo::cli
