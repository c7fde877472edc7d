#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>

/// Seeded random numbers for the Monte Carlo, written out here rather than taken from
/// <random> so that every machine and library draws the same sequence.
namespace melvo::autofit {

/// SplitMix64 step: turns a seed and an index into well-mixed 64-bit states.
constexpr std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

/// xoshiro256** with standard normal draws by the Box-Muller transform. One generator per
/// Monte Carlo draw, seeded from (seed, draw index), so that a draw's numbers do not depend on
/// which thread computes it or when.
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

}  // namespace melvo::autofit
