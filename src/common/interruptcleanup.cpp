#include "common/interruptcleanup.h"

#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace melvo {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, std::string> paths;
    int nextId = 1;
    bool installed = false;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void WatchSignals(sigset_t set) {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    {
        Registry& r = TheRegistry();
        // Held to the end: no path is registered or released while the removal runs.
        r.mutex.lock();
        for (const auto& [id, path] : r.paths) {
            // Threads of the program may still be writing there: renamed first, nothing can
            // be made under the old name while the tree goes.
            std::error_code ec;
            const std::string removing = path + ".removing";
            std::filesystem::rename(path, removing, ec);
            std::filesystem::remove_all(ec ? path : removing, ec);
        }
    }
    // The default action of the signal ends the process as the signal would have.
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
}

}  // namespace

void InstallInterruptCleanup() {
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.installed) return;
        r.installed = true;
    }
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WatchSignals, set).detach();
}

InterruptCleanupPath::InterruptCleanupPath(std::string path) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    id_ = r.nextId++;
    r.paths.emplace(id_, std::move(path));
}

InterruptCleanupPath::~InterruptCleanupPath() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.paths.erase(id_);
}

}  // namespace melvo
