#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace corvalo {

// The CPU reading period.
inline constexpr int kCpuReadingMs = 500;
// How far from its 500 ms a reading may be taken: as far as a coarse 500 ms timer may itself
// fire early or late, 5 % of it.
inline constexpr int kCpuReadingSlackMs = 25;

// When the CPU readings are taken against the sampling ticks. A reading and a tick close
// together are taken together, on the tick: one wake-up instead of two, and the tick plots
// the newest reading. A reading far from every tick is taken a little sooner or later, so
// that within a few the readings fall in step with the ticks; at periods that divide 500 ms
// or are multiples of it every reading then shares a tick. No interval between two readings
// departs from 500 ms by more than the slack, and each reading covers the time since the one
// before, as ever.
//
// The cadence holds when the next tick and the next reading fall, as the sampling timer and
// the reading timer run (each repeats at its interval from when it was due, as a precise
// timer does); the timers only wake the program, and each wake-up asks the cadence what to do.
class ReadingCadence {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<std::int64_t()>;
    static Clock steadyClock();

    explicit ReadingCadence(Clock clock = steadyClock());

    // The sampling timer was started, or restarted with a new period: ticks come every
    // `periodMs` from now. Whether a reading that waited for the tick this one replaces, which
    // may now come much later, is to be taken at once.
    bool ticksEvery(int periodMs);
    // A sampling tick: whether it takes the reading. A reading timer that does not run (it
    // stopped after a failed reading, or on closing) is never taken over.
    bool tick(bool readingTimerRuns);
    // The reading timer fired: whether the reading is taken now; else it waits for the tick
    // that is about to come.
    bool readingTimerFired();
    // A reading was taken, as tick(), readingTimerFired() or ticksEvery() said, or the first
    // one: the interval to start the reading timer with, or none where it runs on as it is.
    std::optional<int> readingTaken();

private:
    enum class Taker { None, Tick, ItsTimer };
    // How far off the next tick and the reading timer are: -1 where none comes.
    int msToTick(std::int64_t now) const;
    int msToReading(std::int64_t now) const;
    // How far a reading may move to share a tick: to the nearest one, and only by what the
    // step already taken leaves of the slack.
    int joinWindow() const;
    // The interval to the next reading from one taken with the next tick `msToTick` off.
    int nextInterval(int msToTick);

    Clock clock_;
    int periodMs_ = 0;
    std::int64_t tickAt_ = 0;
    std::optional<std::int64_t> readingAt_; // none before the first reading
    int intervalMs_ = kCpuReadingMs;        // the interval the reading timer repeats at
    bool waiting_ = false;                  // the reading timer fired and waits for the tick
    Taker taker_ = Taker::None;             // who takes the reading the caller takes next
    int step_ = 0;                          // how far the coming reading was moved off 500 ms
};

} // namespace corvalo
