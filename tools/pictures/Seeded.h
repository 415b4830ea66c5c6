#pragma once

#include <cstdint>

namespace corvalo::pictures {

// A tiny generator of our own (splitmix64) instead of <random>: the standard distributions
// differ between library vendors, and the pictures must come out the same everywhere.
class Seeded {
public:
    explicit Seeded(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [lo, hi).
    double uniform(double lo, double hi) {
        const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
        return lo + (hi - lo) * unit;
    }

    // Uniform whole number in [lo, hi].
    int between(int lo, int hi) {
        const auto span = static_cast<std::uint64_t>(hi - lo + 1);
        return lo + static_cast<int>(next() % span);
    }

    bool chance(double probability) { return uniform(0.0, 1.0) < probability; }

private:
    std::uint64_t state_;
};

} // namespace corvalo::pictures
