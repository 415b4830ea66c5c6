// Start-up, the sampling tick and the CPU reading: the loop that drives the program.

#include "app/frmMain.h"

#include "graph/SampleValues.h"
#include "graph/TraceLabels.h"
#include "probes/Readouts.h"
#include "probes/TraceTips.h"
#include "probes/mdMisc.h"
#include "settings/frmSettings.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QLabel>

#include <cmath>
#include <optional>
#include <utility>

namespace corvalo {

namespace {

// The trace name labels sit a little above their trace's newest point.
constexpr double kLabelAboveTrace = 30;
constexpr std::int16_t kSampleCountCap = kSegmentCount + 1;

} // namespace

void frmMain::Form_Load() {
    platform_.raisePriorities();

    CpuMeter = createCpuMeter(platform_);
    CpuMeter->Initialize();

    // The first reading writes into the settings window, which brings it into being,
    // hidden, with the stored options applied to this window.
    tmrRefresh.start();
    takeCpuReading();

    HideAllTraces(PlotArea->model());
    RestorePlacement();
    settingsWindow().RestoreOptions();
    showSplash();
}

void frmMain::Timer1_Timer() {
    // A reading that waited for this tick, or is nearly due, is taken with it.
    if (readingCadence_.tick(tmrRefresh.isActive()))
        takeCpuReading();

    // A half that cannot be read keeps its last good value rather than plotting garbage.
    platform_.readMemoryStatus(memory_);
    if (SampleCount < kSampleCountCap)
        ++SampleCount;

    // Which Series are shown is kept as the settings window changes it, not asked each tick;
    // the window is still brought back into being, hidden, when it was closed.
    settingsWindow();
    advanceShownSeries(shownSeries_);
    RevealSegments(PlotArea->model(), SampleCount, shownSeries_);

    // The trace labels and the read-out under the pointer follow each frame the plot
    // presents, so that ticks that it holds back at short periods move nothing else either.
    PlotArea->presentOnTick(Timer1.interval());
    UpdateElapsedCaptions();
    describeUsage();
    placement_.saveIfLookDue();
}

// The graph tells its figures only while an assistive technology listens, and works the text
// out again only when a figure it tells has moved. The window tells them too: a screen reader
// reads its description when it gains the focus, where Tab, which the graph is kept out of,
// never reaches the graph.
void frmMain::describeUsage() {
    if (!QAccessible::isActive())
        return;
    const DescribedUsage figures{LastCpuUsage, memory_};
    if (describedUsage_ && *describedUsage_ == figures)
        return;
    describedUsage_ = figures;
    if (const auto description = changedUsageDescription(PlotArea->accessibleDescription(),
                                                         LastCpuUsage, memory_, true)) {
        PlotArea->setAccessibleDescription(*description);
        setAccessibleDescription(*description);
    }
}

void frmMain::advanceShownSeries(const std::array<bool, kSeriesCount>& shown) {
    const std::int64_t now = sampleClockMs();
    if (shown[CpuSeries]) {
        settingsWindow().UpdateProcessorReadouts(platform_.systemInfo());
        AdvanceSeries(PlotArea->model(), CpuSeries, cpuFreeFraction(LastCpuUsage), scale(), now);
    }
    for (const int series : {PmemSeries, VmemSeries}) {
        if (!shown[series])
            continue;
        const MemoryCounts& counts = series == PmemSeries ? memory_.physical : memory_.virtualSpace;
        settingsWindow().UpdateMemoryReadouts(series, counts);
        AdvanceSeries(PlotArea->model(), series, memoryFreeFraction(counts), scale(), now);
    }
}

// Each name sits a little above its trace's newest point; names of traces that lie close
// together are moved apart just enough to stay readable, and none leaves the strip.
void frmMain::FollowTraceLabels() {
    std::array<StripLabel, kSeriesCount> labels;
    for (int s = 0; s < kSeriesCount; ++s) {
        const double top = PlotArea->model().traces[s].segments[0].y1 - kLabelAboveTrace;
        labels[s] = {top / twips::perPixel(), double(Picture1->labelSize(s).height()),
                     Picture1->isShown(s)};
    }
    spreadLabels(labels, Picture1->height());
    std::array<int, kSeriesCount> tops{};
    for (int s = 0; s < kSeriesCount; ++s)
        tops[s] = static_cast<int>(std::lround(labels[s].top));
    Picture1->setTops(tops);
}

void frmMain::cpuReadingDue() {
    if (readingCadence_.readingTimerFired())
        takeCpuReading();
}

// A reading, by either timer or on a change of period; the next one is timed from it.
void frmMain::takeCpuReading() {
    tmrRefresh_Timer();
    if (!tmrRefresh.isActive())
        return;
    if (const std::optional<int> next = readingCadence_.readingTaken())
        tmrRefresh.start(*next);
}

void frmMain::tmrRefresh_Timer() {
    const std::int32_t reading = CpuMeter->Query();
    if (reading == AbstractCpuMeter::kNoReading) {
        // Stop first: the message box is modal and must not see a second failure. It is shown
        // from the event loop: its own loop runs the sampling timer, and inside the start-up
        // (the first reading) those ticks would reveal segments that start-up then hides for
        // good.
        tmrRefresh.stop();
        setCpuCaption(kCpuFailureCaption);
        cpuFailureToTell_ = true;
        tellCpuFailure();
        return;
    }
    settingsWindow().setCpuReading(reading);
    LastCpuUsage = reading;
}

// The message box belongs to this window and stays above it, so it waits until the window
// shows: opened during start-up it would have no window to stay with, and end up beneath it
// once it shows. It opens from the event loop, never inside the code that found the failure
// or showed the window, since its own event loop runs timers and the splash's hand-over.
void frmMain::tellCpuFailure() {
    if (!cpuFailureToTell_ || !isVisible())
        return;
    cpuFailureToTell_ = false;
    QTimer::singleShot(
        0, this, [this] { dialogs_.showMessage(this, tr("Error while retrieving CPU usage")); });
}

void frmMain::setCpuCaption(const QString& text) {
    settingsWindow().setCpuPercentText(text);
}

bool frmMain::IsGridShown() {
    return settingsWindow().IsGridShown();
}

void frmMain::updatePreviewLineColour(int series, ColorValue colour) {
    if (settingsWindow_)
        settingsWindow_->setPreviewColour(series, colour);
}

void frmMain::updatePreviewLineWidth(int series, int width) {
    if (settingsWindow_)
        settingsWindow_->setPreviewWidth(series, width);
}

frmSettings& frmMain::settingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ = new frmSettings(*this, this, store_, dialogs_);
        releaseMemoryAfter(settingsWindow_);
        connect(settingsWindow_, &frmSettings::closing, this,
                [this] { settingsWindow_ = nullptr; });
        settingsWindow_->LoadOptions();
        for (int s = 0; s < kSeriesCount; ++s)
            shownSeries_[s] = settingsWindow_->IsSeriesShown(s);
        settingsWindow_->setProcessorModel(QString::fromStdString(platform_.processorModelName()));
    }
    return *settingsWindow_;
}

} // namespace corvalo
