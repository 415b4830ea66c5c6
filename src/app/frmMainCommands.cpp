// The command buttons, the main window's placement and closing.

#include "app/frmMain.h"

#include "app/WindowPlacement.h"
#include "app/frmSplash.h"
#include "help/frmHelp.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/frmSettings.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace corvalo {

namespace {

constexpr double kHelpOuterWidth = 6210;
constexpr double kHelpOuterHeight = 5025;

float defaultPlacement(const SettingKey& key) {
    return QString::fromLatin1(key.defaultText).toFloat();
}

float toTwips(int pixels) {
    return static_cast<float>(twips::fromPixels(pixels));
}

frmMain::Placement outerPlacementOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return {toTwips(frame.x()), toTwips(frame.y()), toTwips(frame.width()),
            toTwips(frame.height())};
}

QRectF twipsRect(const QRect& pixels) {
    const double perPixel = twips::perPixel();
    return {pixels.x() * perPixel, pixels.y() * perPixel, pixels.width() * perPixel,
            pixels.height() * perPixel};
}

bool fitsTheScreens(const frmMain::Placement& placement) {
    QList<QRectF> usable;
    QRectF desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        usable << twipsRect(screen->availableGeometry());
        desktop = desktop.united(twipsRect(screen->geometry()));
    }
    // Tested in twips, before anything is turned into pixels: a huge stored value would not
    // fit a pixel count and could come out anywhere.
    return isRestorablePlacement(
        QRectF(placement.left, placement.top, placement.width, placement.height), usable,
        desktop.size());
}

void giveFocus(QWidget& window) {
    window.raise();
    window.activateWindow();
}

} // namespace

frmMain::Placement frmMain::placement() const {
    return outerPlacementOf(*this);
}

void frmMain::setPlacement(const Placement& placement) {
    move(twips::toPixels(placement.left, placement.top));
    setOuterSize(*this, placement.width, placement.height, false, *this);
    // A hidden window gets its resize event only when shown; the layout must not wait.
    if (!isVisible())
        LayOutPlot();
}

bool frmMain::isNormalAndVisible() const {
    return isVisible() && !isMinimized() && !isMaximized();
}

void frmMain::RestorePlacement() {
    Placement stored{store_.readPlacement(keys::formLeft()), store_.readPlacement(keys::formTop()),
                     store_.readPlacement(keys::formWidth()),
                     store_.readPlacement(keys::formHeight())};
    // A placement the window cannot take falls back to the first-run one.
    if (!fitsTheScreens(stored))
        stored = {defaultPlacement(keys::formLeft()), defaultPlacement(keys::formTop()),
                  defaultPlacement(keys::formWidth()), defaultPlacement(keys::formHeight())};
    setPlacement(stored);
}

void frmMain::Form_Activate() {
    if (isNormalAndVisible())
        RestorePlacement();
}

bool frmMain::isSettingsOrHelpWindow(const QWindow* window) const {
    const auto handleOf = [](const QWidget* widget) {
        return widget ? widget->windowHandle() : nullptr;
    };
    return window && (window == handleOf(settingsWindow_) || window == handleOf(helpWindow_));
}

void frmMain::onFocusWindowChanged(QWindow* now) {
    // Only the first showing and a move from the settings or help window count; coming back
    // from another program, or from a message box, leaves the window where the user has it.
    const bool fromOurWindow = focusWasSettingsOrHelp_;
    focusWasSettingsOrHelp_ = isSettingsOrHelpWindow(now);
    if (now == nullptr || now != windowHandle())
        return;
    if (!activatedOnce_ || fromOurWindow) {
        activatedOnce_ = true;
        Form_Activate();
    }
}

void frmMain::SavePlacementIfChanged() {
    if (!isNormalAndVisible())
        return;
    const Placement current = placement();
    const std::array<std::pair<const SettingKey*, float>, 4> values{
        {{&keys::formLeft(), current.left},
         {&keys::formTop(), current.top},
         {&keys::formHeight(), current.height},
         {&keys::formWidth(), current.width}}};
    bool wrote = false;
    for (const auto& [key, value] : values) {
        if (store_.readPlacement(*key) != value) {
            store_.writePlacement(*key, value);
            wrote = true;
        }
    }
    if (wrote)
        store_.sync();
}

void frmMain::writeFormPlacement() {
    const Placement current = placement();
    store_.writePlacement(keys::formLeft(), current.left);
    store_.writePlacement(keys::formTop(), current.top);
    store_.writePlacement(keys::formHeight(), current.height);
    store_.writePlacement(keys::formWidth(), current.width);
}

// Both buttons place their window before showing it: a window placed while the window system
// is still framing it lands where its client area, not its frame, was asked to go.

void frmMain::Command3_Click() {
    frmSettings& window = settingsWindow();
    // Sized first as well: a change of size after the showing would send the window system
    // the client's position again.
    window.keepOuterSize();
    if (!isMaximized()) {
        const Placement main = placement();
        const int outerWidth = window.width() + expectedFrameExtra(window, *this).width();
        const double left =
            settingsWindowLeft(main.left, main.width, twips::fromPixels(outerWidth));
        window.move(twips::toPixels(left, main.top));
    }
    window.show();
    giveFocus(window);
}

void frmMain::Command2_Click() {
    if (!helpWindow_)
        helpWindow_ = new frmHelp(this);
    frmHelp& window = *helpWindow_;
    setOuterSize(window, kHelpOuterWidth, kHelpOuterHeight, true, *this);
    if (!isMaximized()) {
        const Placement main = placement();
        const double top = helpWindowTop(main.top, main.height, kHelpOuterHeight);
        window.move(twips::toPixels(main.left, top));
    }
    window.show();
    giveFocus(window);
}

void frmMain::Command1_Click() {
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!unloading_)
        Form_Unload();
    event->accept();
}

void frmMain::Form_Unload() {
    unloading_ = true;
    tmrRefresh.stop();
    saveClosingState();
    endProcess_();
}

void frmMain::saveClosingState() {
    if (isNormalAndVisible())
        writeFormPlacement();
    if (settingsWindow_ && settingsWindow_->isVisible()) {
        if (!settingsWindow_->isMinimized() && !settingsWindow_->isMaximized())
            settingsWindow_->writeOwnPlacement();
        settingsWindow_->SaveOptions();
    }
    store_.sync();
}

void frmMain::showSplash() {
    hide();
    splashWindow_ = new frmSplash(*this);
    splashWindow_->show();
}

} // namespace corvalo
