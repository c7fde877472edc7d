#include "search/scanpool.h"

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
        participants_ = std::min(threads, chunks);
        next_.store(0, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        failed_.store(false, std::memory_order_relaxed);
        error_ = nullptr;
        pending_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(m_);
            generation_.fetch_add(1, std::memory_order_release);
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
        // A worker waits for the run after the one current now, even when it starts late.
        const unsigned now = generation_.load(std::memory_order_relaxed);
        for (int i = 0; i < n; ++i) workers_.emplace_back([this, i, now] { Work(i, now); });
    }

    void StopWorkers() {
        if (workers_.empty()) return;
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_.store(true, std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);
            wake_.notify_all();
        }
        for (auto& t : workers_) t.join();
        workers_.clear();
    }

    void Work(int index, unsigned seen) {
        for (;;) {
            const auto idleSince = std::chrono::steady_clock::now();
            for (int spins = 1; generation_.load(std::memory_order_acquire) == seen; ++spins) {
                if (spins % 64 == 0 && std::chrono::steady_clock::now() - idleSince > kIdleSpin) {
                    std::unique_lock<std::mutex> lock(m_);
                    ++sleepers_;
                    wake_.wait(lock,
                               [&] { return generation_.load(std::memory_order_acquire) != seen; });
                    --sleepers_;
                    break;
                }
                std::this_thread::yield();
            }
            if (quit_.load(std::memory_order_relaxed)) return;
            seen = generation_.load(std::memory_order_acquire);
            if (index + 1 < participants_) TakeChunks();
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

    std::mutex use_;  ///< one run at a time
    std::mutex m_;    ///< sleeping workers
    std::condition_variable wake_;
    std::vector<std::thread> workers_;
    int sleepers_ = 0;
    std::atomic<bool> quit_{false};
    std::atomic<unsigned> generation_{0};
    // The current run; written before generation_ moves on, read by the workers after.
    const ChunkBody* body_ = nullptr;
    int chunks_ = 0;
    int participants_ = 0;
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
