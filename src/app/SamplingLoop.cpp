#include "app/SamplingLoop.h"

#include "graph/PlotView.h"
#include "graph/SampleValues.h"
#include "probes/Readouts.h"
#include "settings/frmSettings.h"

#include <QTimer>

#include <optional>
#include <utility>

namespace corvalo {

namespace {

constexpr std::int16_t kSampleCountCap = kSegmentCount + 1;

} // namespace

SamplingLoop::SamplingLoop(Parts parts, Platform& platform, PlotView& plot, Window window)
    : parts_(parts), platform_(platform), plot_(plot), window_(std::move(window)) {
    cadence_.ticksEvery(parts_.Timer1.interval());
}

void SamplingLoop::setReadingClock(ReadingCadence::Clock clock) {
    cadence_ = ReadingCadence(std::move(clock));
    cadence_.ticksEvery(parts_.Timer1.interval());
}

void SamplingLoop::start() {
    parts_.tmrRefresh.start();
    takeReading();
}

void SamplingLoop::tick() {
    // A reading that waited for this tick, or is nearly due, is taken with it.
    if (cadence_.tick(parts_.tmrRefresh.isActive()))
        takeReading();

    // A half that cannot be read keeps its last good value rather than plotting garbage.
    platform_.readMemoryStatus(memory_);
    if (parts_.SampleCount < kSampleCountCap)
        ++parts_.SampleCount;

    // Which Series are shown is kept as the settings window changes it, not asked each tick;
    // the window is still brought back into being, hidden, when it was closed.
    window_.settings();
    advanceShownSeries();
    RevealSegments(plot_.model(), parts_.SampleCount, shown_);

    // The trace labels and the read-out under the pointer follow each frame the plot
    // presents, so that ticks that it holds back at short periods move nothing else either.
    plot_.presentOnTick(parts_.Timer1.interval());
}

void SamplingLoop::advanceShownSeries() {
    const std::int64_t now = sampleClockMs();
    if (shown_[CpuSeries]) {
        window_.settings().UpdateProcessorReadouts(platform_.systemInfo());
        AdvanceSeries(plot_.model(), CpuSeries, cpuFreeFraction(parts_.LastCpuUsage),
                      window_.scale(), now);
    }
    for (const int series : {PmemSeries, VmemSeries}) {
        if (!shown_[series])
            continue;
        const MemoryCounts& counts = series == PmemSeries ? memory_.physical : memory_.virtualSpace;
        window_.settings().UpdateMemoryReadouts(series, counts);
        AdvanceSeries(plot_.model(), series, memoryFreeFraction(counts), window_.scale(), now);
    }
}

void SamplingLoop::readingDue() {
    if (cadence_.readingTimerFired())
        takeReading();
}

// A reading, by either timer or on a change of period; the next one is timed from it.
void SamplingLoop::takeReading() {
    read();
    if (!parts_.tmrRefresh.isActive())
        return;
    if (const std::optional<int> next = cadence_.readingTaken())
        parts_.tmrRefresh.start(*next);
}

void SamplingLoop::read() {
    const std::int32_t reading = parts_.CpuMeter->Query();
    if (reading == AbstractCpuMeter::kNoReading) {
        // Stop first: whatever tells of the failure must not see a second one.
        parts_.tmrRefresh.stop();
        window_.settings().setCpuPercentText(kCpuFailureCaption);
        window_.readingFailed();
        return;
    }
    window_.settings().setCpuReading(reading);
    parts_.LastCpuUsage = reading;
}

void SamplingLoop::setPeriod(int milliseconds) {
    parts_.Timer1.setInterval(milliseconds);
    // The tick that a reading waited for starts afresh, and may come much later.
    if (cadence_.ticksEvery(milliseconds))
        takeReading();
}

} // namespace corvalo
