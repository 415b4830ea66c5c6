#pragma once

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
class ReadingCadence {
public:
    // A tick of `periodMs` comes with the reading timer `msUntilReading` off (-1: stopped):
    // whether the tick takes the reading now.
    bool tickTakesReading(int msUntilReading, int periodMs) const;
    // The reading timer fired with the next tick `msToTick` off (-1: no tick comes): whether
    // the reading waits for that tick.
    bool readingWaitsForTick(int msToTick, int periodMs) const;
    // A reading was taken with the next tick `msToTick` off (0: on a tick; -1: none comes):
    // the interval to the next one.
    int nextInterval(int msToTick, int periodMs);

private:
    // How far a reading may move to share a tick: to the nearest one, and only by what the
    // step already taken leaves of the slack.
    int joinWindow(int periodMs) const;

    int step_ = 0; // how far the coming reading was moved off its 500 ms
};

} // namespace corvalo
