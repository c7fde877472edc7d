#pragma once
#include <string>

namespace melvo {

/// Makes SIGINT and SIGTERM remove the registered paths before the program ends. The signals
/// are blocked in the calling thread and in every thread it starts later, and one watcher
/// thread waits for them; the removal thus runs as ordinary code, not in a signal handler,
/// and may take locks and walk folders. After the removal the signal's default action ends
/// the program, so the caller's shell sees it as killed by that signal. Call it once, first
/// thing in main, before any other thread exists; later calls do nothing.
void InstallInterruptCleanup();

/// A file or folder (with everything in it) removed on SIGINT or SIGTERM while the object
/// lives. Without InstallInterruptCleanup it is only recorded. The destructor does not
/// remove the path: that stays its owner's work.
class InterruptCleanupPath {
  public:
    explicit InterruptCleanupPath(std::string path);
    ~InterruptCleanupPath();
    InterruptCleanupPath(const InterruptCleanupPath&) = delete;
    InterruptCleanupPath& operator=(const InterruptCleanupPath&) = delete;

  private:
    int id_;
};

}  // namespace melvo
