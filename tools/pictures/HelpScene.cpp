#include "HelpScene.h"

#include "Seeded.h"

#include "app/frmMain.h"
#include "settings/SettingsStore.h"
#include "settings/frmSettings.h"
#include "support/MainWindowParts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvalo::pictures {
namespace {

// Enough ticks that the oldest samples have scrolled out and every trace spans the plot.
constexpr int kTicks = 124;
constexpr std::uint64_t kNoiseSeed = 0x4E1F5CE4EULL;

constexpr std::uint8_t kProcessors = 4;
constexpr std::int64_t kTickTime = 10'000'000; // one second in 100-ns units
constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kPhysicalTotal = 8192 * kMiB;
// A 4 GiB address-space limit gives the virtual-memory trace something to show; without a
// limit a 64-bit process uses a sliver of its space and the trace lies flat at the bottom.
constexpr std::int64_t kVirtualTotal = 4096 * kMiB;

struct Load {
    int cpuPercent;
    double physicalUsed; // fractions of the totals
    double virtualUsed;
};

// A bump that rises over `rise` ticks from `start`, holds, and falls after `end`.
double burst(int tick, int start, int end, int rise) {
    if (tick < start - rise || tick > end + rise)
        return 0.0;
    if (tick < start)
        return static_cast<double>(tick - (start - rise)) / rise;
    if (tick > end)
        return static_cast<double>(end + rise - tick) / rise;
    return 1.0;
}

// An ordinary desktop session: the processor mostly idle with a few busy spells, physical
// memory steady until a large program starts, and the address space of the process growing
// slowly, so that the three traces cross one another.
Load loadAt(int tick, Seeded& noise) {
    const double busy = 14.0 + noise.uniform(-6.0, 9.0) + 70.0 * burst(tick, 44, 50, 2) +
                        55.0 * burst(tick, 62, 64, 1) + 20.0 * burst(tick, 96, 104, 3) +
                        78.0 * burst(tick, 108, 109, 1);
    const double physical = 0.52 + 0.015 * std::sin(tick / 9.0) + 0.12 * burst(tick, 60, 98, 8) +
                            noise.uniform(-0.006, 0.006);
    const double grown = 0.30 + 0.0036 * tick + 0.02 * std::sin(tick / 5.0);
    return {std::clamp(static_cast<int>(std::lround(busy)), 0, 100), physical, grown};
}

MemoryCounts countsFor(std::int64_t total, double used) {
    const auto inUse = static_cast<std::int64_t>(std::llround(static_cast<double>(total) * used));
    return {total, total - inUse};
}

} // namespace

HelpScene::HelpScene(int scale) : scale_(scale) {
    platform_.info = {8664, kProcessors};
    platform_.cpu = {kProcessors, 0, 0};
    store_ = std::make_unique<SettingsStore>(dir_.filePath(QStringLiteral("Corvalo.conf")));
    Dialogs quiet;
    quiet.showMessage = [](QWidget*, const QString&) {};
    quiet.pickColour = [](ColorValue, QWidget*) { return std::optional<ColorValue>(); };
    main_ = std::make_unique<frmMain>(platform_, *store_, quiet);
    main_->setProcessEnder([] {});
    start();
    feedSamples();
}

HelpScene::~HelpScene() = default;

// Start-up as the program runs it, then the splash's two ticks at once instead of its wait.
void HelpScene::start() {
    main_->Form_Load();
    test::parts(*main_).Timer1.stop();
    test::parts(*main_).tmrRefresh.stop();
    if (frmSplash* splash = main_->existingSplashWindow()) {
        splash->Timer1_Timer();
        splash->Timer1_Timer();
    }
    main_->show();
    QCoreApplication::processEvents();
    checkRatio(*main_);
}

// Each tick first takes a CPU reading through the meter, as the reading timer would, then
// samples; the counters advance so that the meter computes exactly the wanted percentage.
void HelpScene::feedSamples() {
    Seeded noise(kNoiseSeed);
    for (int tick = 0; tick < kTicks; ++tick) {
        const Load load = loadAt(tick, noise);
        platform_.cpu.systemTime += kTickTime;
        platform_.cpu.idleTime += kProcessors * (100 - load.cpuPercent) * (kTickTime / 100);
        main_->tmrRefresh_Timer();
        platform_.memory.physical = countsFor(kPhysicalTotal, load.physicalUsed);
        platform_.memory.virtualSpace = countsFor(kVirtualTotal, load.virtualUsed);
        main_->Timer1_Timer();
    }
    QCoreApplication::processEvents();
}

frmSettings& HelpScene::settings() {
    frmSettings& window = main_->settingsWindow();
    if (!window.isVisible()) {
        window.show();
        QCoreApplication::processEvents();
        checkRatio(window);
    }
    return window;
}

// A window of another ratio than the scale's would be photographed at the wrong size; the
// scene fails loudly rather than make such a picture.
void HelpScene::checkRatio(const QWidget& window) const {
    if (!qFuzzyCompare(window.devicePixelRatioF(), qreal(scale_)))
        qFatal("the help pictures at %dx need a screen of that device pixel ratio", scale_);
}

} // namespace corvalo::pictures
