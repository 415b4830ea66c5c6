#pragma once

#include "app/ReadingCadence.h"
#include "graph/PlotModel.h"
#include "platform/Platform.h"
#include "probes/AbstractCpuMeter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace corvalo {

class PlotView;
class frmSettings;

// The loop that drives the program: the sampling tick that reads the memory status and moves
// each shown Series on, and the CPU reading on its own cadence beside it. The timers, the meter
// and the figures they keep are the main window's; the loop runs them.
class SamplingLoop {
public:
    // What the loop runs and where it keeps its figures, all the main window's.
    struct Parts {
        QTimer& Timer1;     // the sampling tick
        QTimer& tmrRefresh; // the CPU reading
        std::int16_t& SampleCount;
        std::int32_t& LastCpuUsage;
        std::unique_ptr<AbstractCpuMeter>& CpuMeter;
    };
    // What it asks of the window around it: the settings window, brought into being hidden
    // where it was closed; the scale values of the last layout; and what to do once a reading
    // has failed (the reading timer has stopped by then).
    struct Window {
        std::function<frmSettings&()> settings;
        std::function<const PlotScale&()> scale;
        std::function<void()> readingFailed;
    };

    SamplingLoop(Parts parts, Platform& platform, PlotView& plot, Window window);

    // The CPU readings are timed by this clock from now on; tests set one of their own.
    void setReadingClock(ReadingCadence::Clock clock);

    // Starts the CPU readings and takes the first one at once.
    void start();
    // A sampling tick: the memory status is read and every shown Series moves on by one.
    void tick();
    // The reading timer fired.
    void readingDue();
    // One CPU reading, as the reading timer takes it.
    void read();
    // The sampling period changed.
    void setPeriod(int milliseconds);

    // Which Series move on with each tick, as the settings window shows them.
    void setShown(int series, bool shown) { shown_[series] = shown; }
    // The memory status of the last tick.
    const MemoryStatus& memory() const { return memory_; }

private:
    void advanceShownSeries();
    void takeReading();

    Parts parts_;
    Platform& platform_;
    PlotView& plot_;
    Window window_;
    // When the timers' wake-ups take the CPU reading.
    ReadingCadence cadence_;
    MemoryStatus memory_;
    std::array<bool, kSeriesCount> shown_{true, true, true};
};

} // namespace corvalo
