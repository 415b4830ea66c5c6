#include "app/ReadingCadence.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace corvalo {

namespace {

// When a timer repeating at `interval` that was due at `due` is due next, seen at `now`:
// an interval on, or an interval from now where that has passed already.
std::int64_t repeatAfter(std::int64_t due, int interval, std::int64_t now) {
    const std::int64_t next = due + interval;
    return next < now ? now + interval : std::min(next, now + interval);
}

} // namespace

ReadingCadence::Clock ReadingCadence::steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

ReadingCadence::ReadingCadence(Clock clock) : clock_(std::move(clock)) {}

int ReadingCadence::msToTick(std::int64_t now) const {
    // A tick overdue by less than a period is about to be handled; by more, ticks stopped.
    if (periodMs_ <= 0 || now - tickAt_ > periodMs_)
        return -1;
    return static_cast<int>(std::max<std::int64_t>(tickAt_ - now, 0));
}

int ReadingCadence::msToReading(std::int64_t now) const {
    if (!readingAt_)
        return -1;
    return static_cast<int>(std::max<std::int64_t>(*readingAt_ - now, 0));
}

int ReadingCadence::joinWindow() const {
    return std::min(periodMs_ / 2, kCpuReadingSlackMs - std::abs(step_));
}

bool ReadingCadence::ticksEvery(int periodMs) {
    periodMs_ = periodMs;
    tickAt_ = clock_() + periodMs;
    if (!std::exchange(waiting_, false))
        return false;
    taker_ = Taker::None;
    return true;
}

bool ReadingCadence::tick(bool readingTimerRuns) {
    const std::int64_t now = clock_();
    tickAt_ = repeatAfter(tickAt_, periodMs_, now);
    const bool waited = std::exchange(waiting_, false);
    if (!readingTimerRuns)
        return false;
    const int toReading = msToReading(now);
    if (!waited && (toReading < 0 || toReading > joinWindow()))
        return false;
    taker_ = Taker::Tick;
    return true;
}

bool ReadingCadence::readingTimerFired() {
    const std::int64_t now = clock_();
    readingAt_ = repeatAfter(readingAt_.value_or(now), intervalMs_, now);
    // A reading that waited already and fires again found no tick: it is taken now.
    const int toTick = msToTick(now);
    if (!std::exchange(waiting_, false) && toTick >= 0 && toTick <= joinWindow()) {
        waiting_ = true;
        return false;
    }
    taker_ = Taker::ItsTimer;
    return true;
}

std::optional<int> ReadingCadence::readingTaken() {
    const std::int64_t now = clock_();
    const Taker taker = std::exchange(taker_, Taker::None);
    waiting_ = false;
    // The first reading leaves its timer at the 500 ms it was started with.
    const int next =
        !readingAt_ ? kCpuReadingMs : nextInterval(taker == Taker::Tick ? 0 : msToTick(now));
    // A reading its own timer took at the interval that timer already has needs no restart:
    // the timer runs on in step.
    if (taker == Taker::ItsTimer && next == intervalMs_)
        return std::nullopt;
    intervalMs_ = next;
    readingAt_ = now + next;
    return next;
}

int ReadingCadence::nextInterval(int msToTick) {
    step_ = 0;
    if (msToTick < 0 || periodMs_ <= 0)
        return kCpuReadingMs;
    // Readings and ticks can only meet every gcd(500, period) ms: how far the next reading
    // lies from the nearest such moment, which the ticks pass through at msToTick from now.
    const int lattice = std::gcd(kCpuReadingMs, periodMs_);
    int offset = ((msToTick - kCpuReadingMs) % lattice + lattice) % lattice;
    if (offset > lattice / 2)
        offset -= lattice;
    // Near enough, a tick takes it as it is; else it moves toward one.
    if (std::abs(offset) > joinWindow())
        step_ = std::clamp(offset, -kCpuReadingSlackMs, kCpuReadingSlackMs);
    return kCpuReadingMs + step_;
}

} // namespace corvalo
