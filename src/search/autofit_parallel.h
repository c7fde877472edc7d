#pragma once
#include <atomic>
#include <thread>

#include "search/scanpool.h"

/// A parallel loop over indices for the automatic fit. Every index writes only its own
/// result slot, so the outcome does not depend on the number of threads or on timing.
namespace melvo::autofit {

/// Threads to use: requested when positive, else every usable core; at most the usable
/// cores (see ScanThreadsFor).
inline int ResolveThreads(int requested) {
    return ScanThreadsFor(requested);
}

/// Runs body(i) for i = 0 .. n - 1 on up to threads threads (the caller's thread among
/// them), on the program's pool of scan threads (RunChunks: its workers sleep between runs,
/// and a loop inside another runs on its thread alone). Indices not yet started are skipped
/// once stop becomes true.
template <class Body>
void ParallelFor(int n, int threads, const std::atomic<bool>& stop, Body&& body) {
    auto each = [&](int i) { body(i); };
    RunChunks(n, threads, &stop, each);
}

}  // namespace melvo::autofit
