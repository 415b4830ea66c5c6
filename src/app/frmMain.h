#pragma once

#include "app/MainPlacement.h"
#include "app/ReadingCadence.h"
#include "app/SamplingLoop.h"
#include "app/frmSplash.h"
#include "graph/PlotLayout.h"
#include "graph/PlotView.h"
#include "graph/TraceLabelStrip.h"
#include "help/frmHelp.h"
#include "platform/Platform.h"
#include "probes/AbstractCpuMeter.h"
#include "settings/OptionsTarget.h"
#include "settings/frmSettings.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"
#include "ui/WindowSystem.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace corvalo {

class PlotHover;
class SettingsStore;
namespace test {
class MainWindowParts;
}

// The main window: the plot with its axes, the trace name labels and the command buttons. Its
// sampling timer drives the whole program; the CPU readings keep their own cadence beside it.
class frmMain : public QWidget, public OptionsTarget {
    Q_OBJECT
public:
    // The design's client area, and the outer size around it.
    static constexpr double kClientWidth = 6225;
    static constexpr double kClientHeight = 2565;
    static constexpr double kOuterWidth = 6345;
    static constexpr double kOuterHeight = 3075;

    frmMain(Platform& platform, SettingsStore& store, Dialogs dialogs = Dialogs::standard(),
            QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up sequence; the program calls it once after construction.
    void Form_Load();

    // The operations the settings window applies its options through.
    void SetTraceVisible(int series, bool visible) override;
    void SetTraceColor(int series, ColorValue colour) override;
    void SetTraceWidth(int series, int width) override;
    void SetGridVisible(bool visible) override;
    void SetGridColor(ColorValue colour) override;
    void SetGridWidth(int width) override;
    void SetPlotBackground(ColorValue colour) override;
    void SetAlwaysOnTop(bool onTop) override;
    void SetSamplingPeriod(int milliseconds) override;
    std::optional<TwipRect> normalPlacement() const override;

    // The settings window, created hidden from the store when it does not exist.
    frmSettings& settingsWindow();
    frmSettings* existingSettingsWindow() const { return settingsWindow_; }
    frmHelp* existingHelpWindow() const { return helpWindow_; }
    frmSplash* existingSplashWindow() const { return splashWindow_; }
    // Whether the close path has run: the process is ending, and has saved.
    bool isUnloading() const { return unloading_; }

    // Writes what closing the main window writes (placements, and the options while the
    // settings window shows) and flushes the store, without ending anything: for a session
    // that is about to end the process by other means.
    void saveClosingState();

    // Ends the process once closing has saved everything; tests replace it.
    void setProcessEnder(std::function<void()> ender) { endProcess_ = std::move(ender); }

    // Outer placement in twips, measured on the window frame.
    // Where the window system tells no positions (Wayland), left and top are not numbers.
    TwipRect placement() const;
    void setPlacement(const TwipRect& placement);
    bool isNormalAndVisible() const;
    bool canStayOnTop() const override { return windowSystem_.keepsWindowsOnTop; }
    bool knowsPositions() const override { return windowSystem_.knowsPositions; }
    // What the window system lets the window do; the running platform's unless a test says.
    void setWindowSystem(const WindowSystemTraits& traits) { windowSystem_ = traits; }

    const PlotModel& plot() const { return PlotArea->model(); }
    // The scale values of the last layout; all 0 before the first.
    const PlotScale& scale() const;
    // The clock the CPU readings are timed by; tests set one of their own before Form_Load().
    void setReadingClock(ReadingCadence::Clock clock) { loop_->setReadingClock(std::move(clock)); }

public slots:
    void Timer1_Timer();
    void tmrRefresh_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool handFocusBack();
    void restackToolWindows();
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests drive the timers by hand and look at the controls.
    friend class test::MainWindowParts;

    void buildControls();
    QString traceTip(int series) const;
    void buildLabelStrip();
    void buildPlotLabels();
    void LayOutPlot();
    void applyLayout(const PlotLayout& layout);
    void FollowTraceLabels();
    void UpdateElapsedCaptions();
    void describeUsage();
    void tellCpuFailure();
    bool IsGridShown();
    void updatePreviewLineColour(int series, ColorValue colour);
    void updatePreviewLineWidth(int series, int width);

    // Window commands and placement.
    void RestorePlacement();
    void Form_Activate();
    void SavePlacementIfChanged();
    void Form_Unload();
    void onFocusWindowChanged(QWindow* now);
    bool isSettingsOrHelpWindow(const QWindow* window) const;
    void showSplash();
    void releaseMemoryAfter(QObject* window);

    // Sampling state.
    std::int16_t SampleCount = 0;
    std::int32_t LastCpuUsage = 0;
    std::unique_ptr<corvalo::AbstractCpuMeter> CpuMeter;

    // Controls, by their design names.
    QPushButton* Command1 = nullptr;              // Close
    QPushButton* Command2 = nullptr;              // Help
    QPushButton* Command3 = nullptr;              // Settings
    corvalo::TraceLabelStrip* Picture1 = nullptr; // label strip with the trace names
    corvalo::PlotView* PlotArea = nullptr;
    std::array<QLabel*, PlotLayout::kElapsedLabels> PlotXLabel{};
    std::array<QLabel*, PlotLayout::kPercentLabels> PlotYLabel{};
    QLabel* Image1 = nullptr;
    PlotHover* hover_ = nullptr; // the read-out of the sample under the pointer
    QTimer Timer1;
    QTimer tmrRefresh;

    Platform& platform_;
    SettingsStore& store_;
    Dialogs dialogs_;
    std::function<void()> endProcess_;

    WindowSystemTraits windowSystem_ = currentWindowSystem();
    // The design's outer size of 6345 x 3075 lies around a client area of 6225 x 2565.
    MainPlacement placement_{
        *this, store_, FrameAllowance{kOuterWidth - kClientWidth, kOuterHeight - kClientHeight},
        windowSystem_, [this] { LayOutPlot(); }};

    std::optional<PlotLayout> lastLayout_; // none before the first layout
    // The figures the graph's accessible description was last worked out from.
    struct DescribedUsage {
        std::int32_t cpu = 0;
        MemoryStatus memory;
        bool operator==(const DescribedUsage& other) const {
            return cpu == other.cpu && sameCounts(memory.physical, other.memory.physical) &&
                   sameCounts(memory.virtualSpace, other.memory.virtualSpace);
        }
        static bool sameCounts(const MemoryCounts& a, const MemoryCounts& b) {
            return a.total == b.total && a.available == b.available;
        }
    };
    std::optional<DescribedUsage> describedUsage_;
    int captionPeriod_ = -1; // period the elapsed captions were last written for
    bool unloading_ = false;
    bool cpuFailureToTell_ = false;
    // Runs the sampling tick and the CPU reading on the timers and figures above.
    std::unique_ptr<SamplingLoop> loop_;
    QTimer memoryRelease_;

    QPointer<frmSettings> settingsWindow_;
    QPointer<frmHelp> helpWindow_;
    QPointer<frmSplash> splashWindow_;
};

// Puts a settings or help window that has just moved back where the main window put it, when
// the window manager has put its client area where its frame belongs.
void keepPlacedCorner(QWidget& window);

} // namespace corvalo
