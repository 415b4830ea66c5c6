// Start-up and the sampling tick's work on the window: captions, trace labels, description.

#include "app/frmMain.h"

#include "graph/TraceLabels.h"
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

} // namespace

void frmMain::Form_Load() {
    platform_.raisePriorities();

    CpuMeter = createCpuMeter(platform_);
    CpuMeter->Initialize();

    // The first reading writes into the settings window, which brings it into being,
    // hidden, with the stored options applied to this window.
    loop_->start();

    HideAllTraces(PlotArea->model());
    RestorePlacement();
    settingsWindow().RestoreOptions();
    showSplash();
}

void frmMain::Timer1_Timer() {
    loop_->tick();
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
    const DescribedUsage figures{LastCpuUsage, loop_->memory()};
    if (describedUsage_ && *describedUsage_ == figures)
        return;
    describedUsage_ = figures;
    if (const auto description = changedUsageDescription(PlotArea->accessibleDescription(),
                                                         LastCpuUsage, loop_->memory(), true)) {
        PlotArea->setAccessibleDescription(*description);
        setAccessibleDescription(*description);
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

void frmMain::tmrRefresh_Timer() {
    loop_->read();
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
            loop_->setShown(s, settingsWindow_->IsSeriesShown(s));
        settingsWindow_->setProcessorModel(QString::fromStdString(platform_.processorModelName()));
    }
    return *settingsWindow_;
}

} // namespace corvalo
