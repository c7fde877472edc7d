#include "search/scanpool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/parse.h"

namespace melvo {

namespace {

/// How long an idle worker keeps looking for the next run before it sleeps: the scans of a
/// batch follow each other within microseconds, and waking a sleeping thread costs more.
constexpr auto kIdleSpin = std::chrono::microseconds(500);

bool RunAlone(int chunks, const std::atomic<bool>* stop, const ChunkBody& body) {
    for (int c = 0; c < chunks; ++c) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        body(c);
    }
    return true;
}

class ScanPool {
  public:
    ~ScanPool() { StopWorkers(); }

    bool Run(int chunks, int threads, const std::atomic<bool>* stop, const ChunkBody& body) {
        std::unique_lock<std::mutex> use(use_, std::try_to_lock);
        if (!use.owns_lock()) return RunAlone(chunks, stop, body);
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
        // Only as many workers as there are chunks besides the caller's are called on.
        const int helpers = std::min(threads, chunks) - 1;
        pending_.store(helpers, std::memory_order_relaxed);
        ++run_;
        {
            std::lock_guard<std::mutex> lock(m_);
            for (int i = 0; i < helpers; ++i) seats_[i].go.store(run_, std::memory_order_release);
            if (sleepers_ > 0) wake_.notify_all();
        }
        TakeChunks();
        while (pending_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
        body_ = nullptr;
        if (error_) std::rethrow_exception(error_);
        return done_.load(std::memory_order_relaxed) == chunks;
    }

  private:
    void StartWorkers(int n) {
        quit_.store(false, std::memory_order_relaxed);
        seats_ = std::make_unique<Seat[]>(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) workers_.emplace_back([this, i] { Work(i); });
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

    /// Worker index: waits on its seat for a run it is called on, takes chunks, reports back.
    void Work(int index) {
        std::atomic<unsigned>& go = seats_[index].go;
        unsigned seen = 0;
        const auto called = [&] {
            return go.load(std::memory_order_acquire) != seen ||
                   quit_.load(std::memory_order_relaxed);
        };
        for (;;) {
            const auto idleSince = std::chrono::steady_clock::now();
            for (int spins = 1; !called(); ++spins) {
                if (spins % 64 == 0 && std::chrono::steady_clock::now() - idleSince > kIdleSpin) {
                    std::unique_lock<std::mutex> lock(m_);
                    ++sleepers_;
                    wake_.wait(lock, called);
                    --sleepers_;
                    break;
                }
                std::this_thread::yield();
            }
            if (quit_.load(std::memory_order_relaxed)) return;
            seen = go.load(std::memory_order_acquire);
            TakeChunks();
            pending_.fetch_sub(1, std::memory_order_release);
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

    /// A worker's call to a run: the number of the run, on a cache line of its own.
    struct alignas(64) Seat {
        std::atomic<unsigned> go{0};
    };

    std::mutex use_;  ///< one run at a time
    std::mutex m_;    ///< sleeping workers
    std::condition_variable wake_;
    std::vector<std::thread> workers_;
    std::unique_ptr<Seat[]> seats_;
    unsigned run_ = 0;  ///< runs so far (the caller's count)
    int sleepers_ = 0;
    std::atomic<bool> quit_{false};
    // The current run; written before the seats are called, read by the workers after.
    const ChunkBody* body_ = nullptr;
    int chunks_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
    std::atomic<int> next_{0}, done_{0}, pending_{0};
    std::atomic<bool> failed_{false};
    std::mutex errorMutex_;
    std::exception_ptr error_;
};

ScanPool& Pool() {
    static ScanPool pool;
    return pool;
}

}  // namespace

int ScanThreadsFor(int requested) {
    if (requested > 0) return std::min(requested, kMaxScanThreads);
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? std::min(static_cast<int>(hw), kMaxScanThreads) : 1;
}

int ScanThreadsFromEnvironment() {
    const char* text = std::getenv("MELVO_THREADS");
    int n = 0;
    if (!text || !TryStrToInt(text, n) || n < 1 || n > kMaxScanThreads) return 0;
    return n;
}

bool RunChunks(int chunks, int threads, const std::atomic<bool>* stop, ChunkBody body) {
    if (chunks <= 0) return true;
    threads = ScanThreadsFor(threads);
    if (threads <= 1 || chunks == 1) return RunAlone(chunks, stop, body);
    return Pool().Run(chunks, threads, stop, body);
}

}  // namespace melvo
