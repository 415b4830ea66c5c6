#include "app/ReadingCadence.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace corvalo {

int ReadingCadence::joinWindow(int periodMs) const {
    return std::min(periodMs / 2, kCpuReadingSlackMs - std::abs(step_));
}

bool ReadingCadence::tickTakesReading(int msUntilReading, int periodMs) const {
    return msUntilReading >= 0 && msUntilReading <= joinWindow(periodMs);
}

bool ReadingCadence::readingWaitsForTick(int msToTick, int periodMs) const {
    return msToTick >= 0 && msToTick <= joinWindow(periodMs);
}

int ReadingCadence::nextInterval(int msToTick, int periodMs) {
    step_ = 0;
    if (msToTick < 0 || periodMs <= 0)
        return kCpuReadingMs;
    // Readings and ticks can only meet every gcd(500, period) ms: how far the next reading
    // lies from the nearest such moment, which the ticks pass through at msToTick from now.
    const int lattice = std::gcd(kCpuReadingMs, periodMs);
    int offset = ((msToTick - kCpuReadingMs) % lattice + lattice) % lattice;
    if (offset > lattice / 2)
        offset -= lattice;
    // Near enough, a tick takes it as it is; else it moves toward one.
    if (std::abs(offset) > joinWindow(periodMs))
        step_ = std::clamp(offset, -kCpuReadingSlackMs, kCpuReadingSlackMs);
    return kCpuReadingMs + step_;
}

} // namespace corvalo
