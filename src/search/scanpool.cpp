#include "search/scanpool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "common/parse.h"

namespace melvo {

namespace {

/// How long an idle worker keeps looking for the next run before it sleeps: the scans of a
/// batch follow each other within microseconds, and waking a sleeping thread costs more;
/// briefly, so that waiting burns little of a machine that has other work.
constexpr auto kIdleSpin = std::chrono::microseconds(50);

/// True on a thread while it takes chunks of a run: a run it starts itself goes on it alone.
thread_local bool insideRun = false;

bool RunAlone(int chunks, const std::atomic<bool>* stop, const ChunkBody& body) {
    for (int c = 0; c < chunks; ++c) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        body(c);
    }
    return true;
}

/// Moves the calling thread off cpu, to another of the cores in allowed, and gives it all of
/// allowed back (it stays where it is until the system moves it). A worker woken by a run's
/// caller is often queued on the caller's own core, behind it, while another core of the
/// process stands idle (seen on virtual machines): the two then share one core for the whole
/// run, which the system's balancing ends only after a few milliseconds.
void MoveOff(int cpu, const cpu_set_t& allowed) {
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) return;
    cpu_set_t others = allowed;
    CPU_CLR(cpu, &others);
    if (CPU_COUNT(&others) == 0) return;
    if (pthread_setaffinity_np(pthread_self(), sizeof others, &others) != 0) return;
    pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}

/// Marks the thread as inside a run for as long as it lives.
struct InsideRun {
    InsideRun() { insideRun = true; }
    ~InsideRun() { insideRun = false; }
};

/// The workers of the pool. A run is open while its caller takes chunks; a worker called on
/// a run joins it only while it is open, and the caller, once it has taken the last chunk,
/// closes the run and waits only for the workers that joined. A worker that the system has
/// not run by then (a busy machine) is not waited for: the caller has done its share.
class ScanPool {
  public:
    ~ScanPool() { StopWorkers(); }

    bool Run(int chunks, int threads, const std::atomic<bool>* stop, const ChunkBody& body) {
        std::unique_lock<std::mutex> use(use_, std::try_to_lock);
        if (!use.owns_lock()) return RunAlone(chunks, stop, body);
        const InsideRun inside;
        if (static_cast<int>(workers_.size()) != threads - 1) {
            StopWorkers();
            StartWorkers(threads - 1);
        }
        body_ = &body;
        chunks_ = chunks;
        stop_ = stop;
        next_.store(0, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        failed_.store(false, std::memory_order_relaxed);
        error_ = nullptr;
        callerCpu_.store(sched_getcpu(), std::memory_order_relaxed);  // -1 where not known
        // Only as many workers as there are chunks besides the caller's are called on.
        const int helpers = std::min(threads, chunks) - 1;
        {
            std::lock_guard<std::mutex> lock(m_);
            called_ = helpers;
            open_ = true;
            run_.fetch_add(1, std::memory_order_release);
            if (sleepers_ > 0) wake_.notify_all();
        }
        TakeChunks();
        {
            std::unique_lock<std::mutex> lock(m_);
            open_ = false;
            left_.wait(lock, [&] { return active_ == 0; });
        }
        body_ = nullptr;
        if (error_) std::rethrow_exception(error_);
        return done_.load(std::memory_order_relaxed) == chunks;
    }

  private:
    void StartWorkers(int n) {
        quit_.store(false, std::memory_order_relaxed);
        CPU_ZERO(&allowed_);
        if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) CPU_ZERO(&allowed_);
        // The runs so far are behind them, whenever the threads get going.
        const unsigned seen = run_.load(std::memory_order_relaxed);
        for (int i = 0; i < n; ++i) workers_.emplace_back([this, i, seen] { Work(i, seen); });
    }

    void StopWorkers() {
        if (workers_.empty()) return;
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_.store(true, std::memory_order_relaxed);
            wake_.notify_all();
        }
        for (auto& t : workers_) t.join();
        workers_.clear();
    }

    /// Worker index, which has seen runs up to seen: waits (briefly looking, then asleep) for a run
    /// it is called on, joins it while it is open, takes chunks, leaves.
    void Work(int index, unsigned seen) {
        const InsideRun inside;
        bool justWorked = false;
        for (;;) {
            if (justWorked) {
                // The next run of a batch usually follows at once.
                const auto idleSince = std::chrono::steady_clock::now();
                for (int spins = 1; run_.load(std::memory_order_acquire) == seen &&
                                    !quit_.load(std::memory_order_relaxed);
                     ++spins) {
                    if (spins % 16 == 0 && std::chrono::steady_clock::now() - idleSince > kIdleSpin)
                        break;
                    std::this_thread::yield();
                }
            }
            bool join = false;
            {
                std::unique_lock<std::mutex> lock(m_);
                const auto called = [&] {
                    return quit_.load(std::memory_order_relaxed) ||
                           (run_.load(std::memory_order_relaxed) != seen && open_ &&
                            index < called_);
                };
                if (!called()) {
                    ++sleepers_;
                    wake_.wait(lock, called);
                    --sleepers_;
                    // Woken on the caller's core, queued behind it: off to another core first,
                    // and into the run only if it is still open then.
                    const int cpu = callerCpu_.load(std::memory_order_relaxed);
                    if (!quit_.load(std::memory_order_relaxed) && sched_getcpu() == cpu) {
                        lock.unlock();
                        MoveOff(cpu, allowed_);
                        lock.lock();
                        if (!called()) continue;
                    }
                }
                if (quit_.load(std::memory_order_relaxed)) return;
                seen = run_.load(std::memory_order_relaxed);
                join = true;
                ++active_;
            }
            justWorked = join;
            TakeChunks();
            std::lock_guard<std::mutex> lock(m_);
            if (--active_ == 0 && !open_) left_.notify_one();
        }
    }

    void TakeChunks() {
        for (;;) {
            if (failed_.load(std::memory_order_relaxed)) return;
            if (stop_ && stop_->load(std::memory_order_relaxed)) return;
            const int c = next_.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks_) return;
            try {
                (*body_)(c);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex_);
                if (!error_) error_ = std::current_exception();
                failed_.store(true, std::memory_order_relaxed);
                return;
            }
            done_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::mutex use_;  ///< one run at a time
    std::mutex m_;    ///< the run's state below and the sleeping workers
    std::condition_variable wake_, left_;
    std::vector<std::thread> workers_;
    std::atomic<unsigned> run_{0};  ///< runs so far; changed under m_
    int called_ = 0;                ///< workers 0 .. called_ - 1 are called on the run
    bool open_ = false;             ///< workers may still join the run
    int active_ = 0;                ///< workers that joined the run and have not left it
    int sleepers_ = 0;
    std::atomic<bool> quit_{false};
    // The current run; written before the run opens, read by the workers that join it.
    const ChunkBody* body_ = nullptr;
    int chunks_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
    std::atomic<int> next_{0}, done_{0};
    std::atomic<bool> failed_{false};
    std::atomic<int> callerCpu_{-1};  ///< the core the run's caller started it on
    cpu_set_t allowed_{};             ///< the cores the workers may run on
    std::mutex errorMutex_;
    std::exception_ptr error_;
};

ScanPool& Pool() {
    static ScanPool pool;
    return pool;
}

}  // namespace

int UsableCores() {
    // Taken once: a process is pinned (taskset, a container's CPU set) before it starts.
    static const int cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        const unsigned hw = std::thread::hardware_concurrency();
        return hw > 0 ? static_cast<int>(hw) : 1;
    }();
    return cores;
}

int ScanThreadsFor(int requested) {
    // More threads than the cores the process may run on only queue behind each other, and a
    // run waits for a worker that the system has set aside mid-chunk.
    const int cores = std::min(UsableCores(), kMaxScanThreads);
    return requested > 0 ? std::min(requested, cores) : cores;
}

int ScanThreadsFromEnvironment() {
    const char* text = std::getenv("MELVO_THREADS");
    int n = 0;
    if (!text || !TryStrToInt(text, n) || n < 1 || n > kMaxScanThreads) return 0;
    return n;
}

bool RunChunks(int chunks, int threads, const std::atomic<bool>* stop, ChunkBody body) {
    if (chunks <= 0) return true;
    // As asked (the callers have already fitted their counts to the cores).
    threads = std::min(threads, kMaxScanThreads);
    if (threads <= 1 || chunks == 1 || insideRun) return RunAlone(chunks, stop, body);
    return Pool().Run(chunks, threads, stop, body);
}

}  // namespace melvo
