#pragma once
#include <atomic>
#include <type_traits>
#include <utility>

/// The threads the scans split their points over. A scan hands out chunks of its points;
/// every chunk writes only its own slots of an indexed table, and the scan then reads that
/// table in its fixed serial order, so what it prints and writes does not depend on the
/// number of threads or on timing.
namespace melvo {

/// Most threads a scan uses, whatever is asked.
inline constexpr int kMaxScanThreads = 64;

/// The cores this process may run on (its CPU affinity), at least one.
int UsableCores();

/// The threads a scan or fit runs on when asked for requested: requested when positive, else
/// every usable core; never more than the usable cores nor kMaxScanThreads.
int ScanThreadsFor(int requested);

/// The thread count the environment variable MELVO_THREADS asks for: its integer when it is
/// one from 1 to kMaxScanThreads, else 0 (every core).
int ScanThreadsFromEnvironment();

/// A chunk's work, called by reference (no copy, no allocation).
class ChunkBody {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ChunkBody>>>
    ChunkBody(F& f)  // NOLINT: implicit on purpose, so that a lambda is passed as it is
        : object_(&f), call_([](void* o, int chunk) { (*static_cast<F*>(o))(chunk); }) {}
    void operator()(int chunk) const { call_(object_, chunk); }

  private:
    void* object_;
    void (*call_)(void*, int);
};

/// Runs body(c) for every chunk c = 0 .. chunks - 1 on up to threads threads, the caller's
/// thread among them, on the program's pool of scan threads (started on first use, and more
/// of them when a run asks for more than there are). While another caller uses the pool, or with
/// threads 1, the caller runs every chunk itself in order. Chunks not yet started are skipped once
/// *stop (when given) is true; returns false then. An exception thrown by a chunk is raised again
/// here once every thread has left the run.
bool RunChunks(int chunks, int threads, const std::atomic<bool>* stop, ChunkBody body);

}  // namespace melvo
