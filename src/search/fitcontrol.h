#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>

#include "common/angles.h"
#include "search/scanpool.h"

/// What every fit model shares, whatever it fits: the stop and progress control a front end
/// holds while the fit runs on another thread, the parallel loop over independent work units,
/// and the seeded random numbers of the Monte Carlo draws. Each unit writes only its own
/// result slot and each draw seeds its own generator, so no result depends on the number of
/// threads or on timing.
namespace melvo::fit {

/// The Monte Carlo's limits, for every front end: draws at the most, and the largest
/// echo-time error, s (far beyond any real timing error; the refits then mean nothing).
inline constexpr int kMaxDraws = 10000;
inline constexpr double kMaxSigmaSec = 10.0;
/// The smallest stated echo-time error, s: a microsecond, a thousandth of the millisecond the
/// tables are written in. Below it the weights 1/sigma^2 overflow (1e-320 gives infinity) and
/// the fit would blame the table for a typing slip.
inline constexpr double kMinSigmaSec = 1e-6;

/// Progress and stop request shared with a caller on another thread. done counts finished
/// work units out of total (coarse azimuths, candidate refinements, draws).
struct FitControl {
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> total{1};
};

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

/// SplitMix64 step: turns a seed and an index into well-mixed 64-bit states.
constexpr std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

/// xoshiro256** with standard normal draws by the Box-Muller transform, written out here
/// rather than taken from <random> so that every machine and library draws the same
/// sequence. One generator per Monte Carlo draw, seeded from (seed, draw index), so that a
/// draw's numbers do not depend on which thread computes it or when.
class DrawRandom {
  public:
    DrawRandom(std::uint64_t seed, std::uint64_t stream) {
        std::uint64_t sm = seed ^ (0xD1B54A32D192ED03ULL * (stream + 1));
        for (auto& w : s_) w = SplitMix64(sm);
    }
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    /// Uniform in (0, 1]: never 0, so that its logarithm is finite.
    double Uniform() { return (static_cast<double>(Next() >> 11) + 1.0) * 0x1.0p-53; }
    /// Standard normal (mean 0, sigma 1).
    double Normal() {
        if (haveSpare_) {
            haveSpare_ = false;
            return spare_;
        }
        const double r = std::sqrt(-2.0 * std::log(Uniform()));
        const double a = 2.0 * std::numbers::pi * Uniform();
        spare_ = r * std::sin(a);
        haveSpare_ = true;
        return r * std::cos(a);
    }

  private:
    static constexpr std::uint64_t Rotl(std::uint64_t x, int k) {
        return (x << k) | (x >> (64 - k));
    }
    std::uint64_t s_[4]{};
    double spare_ = 0.0;
    bool haveSpare_ = false;
};

/// Folds an azimuth into [-180, 180) degrees.
inline double FoldAzimuth(double phiDeg) {
    return FoldDegrees(phiDeg, Fold::WholeHalfOpen);
}

}  // namespace melvo::fit
