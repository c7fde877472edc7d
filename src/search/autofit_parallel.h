#pragma once
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

/// A parallel loop over indices for the automatic fit. Every index writes only its own
/// result slot, so the outcome does not depend on the number of threads or on timing.
namespace melvo::autofit {

/// Threads to use: requested when positive, else the machine's cores (at least one).
inline int ResolveThreads(int requested) {
    if (requested > 0) return requested;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? static_cast<int>(hw) : 1;
}

/// Runs body(i) for i = 0 .. n - 1 on up to threads threads (the caller's thread among
/// them). Indices not yet started are skipped once stop becomes true.
template <class Body>
void ParallelFor(int n, int threads, const std::atomic<bool>& stop, Body&& body) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= n) return;
            body(i);
        }
    };
    const int extra = std::min(threads, n) - 1;
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(std::max(extra, 0)));
    for (int t = 0; t < extra; ++t) pool.emplace_back(work);
    work();
    for (auto& th : pool) th.join();
}

}  // namespace melvo::autofit
