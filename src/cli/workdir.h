#pragma once
#include <memory>
#include <string>

#include "common/filesave.h"
#include "common/interruptcleanup.h"

namespace melvo::cli {

/// A work folder of the command's own under the system's temporary folder, removed with
/// everything in it when the object goes, also by Ctrl-C or SIGTERM (InstallInterruptCleanup).
/// Its files are saved without syncs to the disk (ScratchFolder). Raises EInOutError when no
/// folder can be made there.
class TempWorkDir {
  public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<InterruptCleanupPath> removedOnInterrupt_;
    std::unique_ptr<ScratchFolder> scratch_;
};

}  // namespace melvo::cli
