// The command buttons, the main window's placement and closing.

#include "app/frmMain.h"

#include "app/WindowPlacement.h"
#include "app/frmSplash.h"
#include "help/frmHelp.h"
#include "settings/ClosingSaves.h"
#include "settings/SettingsStore.h"
#include "settings/StoredPlacement.h"
#include "settings/frmSettings.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace corvalo {

namespace {

constexpr double kHelpOuterWidth = 6210;
constexpr double kHelpOuterHeight = 5025;

QRectF twipsRect(const QRect& pixels) {
    const double perPixel = twips::perPixel();
    return {pixels.x() * perPixel, pixels.y() * perPixel, pixels.width() * perPixel,
            pixels.height() * perPixel};
}

bool fitsTheScreens(const TwipRect& placement) {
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

TwipRect frmMain::placement() const {
    return outerTwips(*this);
}

void frmMain::setPlacement(const TwipRect& placement) {
    desiredPlacement_ = placement;
    move(twips::toPixels(placement.left, placement.top));
    setOuterSize(*this, placement.width, placement.height, false);
    // A hidden window gets its resize event only when shown; the layout must not wait.
    if (!isVisible())
        LayOutPlot();
}

bool frmMain::isNormalAndVisible() const {
    return isVisible() && !isMinimized() && !isMaximized();
}

std::optional<TwipRect> frmMain::normalPlacement() const {
    if (!isNormalAndVisible())
        return std::nullopt;
    return placement();
}

void frmMain::RestorePlacement() {
    TwipRect stored = readPlacement(store_, formPlacementKeys());
    // A placement the window cannot take falls back to the first-run one.
    if (!fitsTheScreens(stored))
        stored = defaultPlacement(formPlacementKeys());
    setPlacement(stored);
}

// The window system frames the window a little after it is first shown. Sized before that,
// the window would grow by its frame; it goes back to where it belongs, and the layout, which
// is measured on the outer size, follows.
void frmMain::onFrameChanged() {
    if (isNormalAndVisible())
        setPlacement(desiredPlacement_);
    LayOutPlot();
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

// The store keeps what is written in memory and writes the file on its own, at most once a
// second, so following a window that is being dragged costs no file write per tick.
void frmMain::SavePlacementIfChanged() {
    if (!isNormalAndVisible())
        return;
    // A frame that arrived since the last look has just put the window back where it belongs;
    // the size it had before is no placement of the user's.
    if (frameWatcher_->check())
        return;
    const TwipRect current = placement();
    writeChangedPlacement(store_, formPlacementKeys(), current);
    desiredPlacement_ = current;
}

// Both buttons place their window before showing it: a window placed while the window system
// is still framing it lands where its client area, not its frame, was asked to go.

void frmMain::Command3_Click() {
    frmSettings& window = settingsWindow();
    // Sized first as well: a change of size after the showing would send the window system
    // the client's position again.
    window.keepOuterSize();
    if (!isMaximized()) {
        const TwipRect main = placement();
        const double left = settingsWindowLeft(main.left, main.width, outerTwips(window).width);
        window.move(twips::toPixels(left, main.top));
    }
    window.show();
    giveFocus(window);
}

void frmMain::Command2_Click() {
    if (!helpWindow_)
        helpWindow_ = new frmHelp(this);
    frmHelp& window = *helpWindow_;
    setOuterSize(window, kHelpOuterWidth, kHelpOuterHeight, true);
    if (!isMaximized()) {
        const TwipRect main = placement();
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
    corvalo::saveClosingState(store_, normalPlacement(), settingsWindow_,
                              SettingsPlacement::OnlyWhenNormal);
}

void frmMain::showSplash() {
    hide();
    splashWindow_ = new frmSplash(*this);
    splashWindow_->show();
}

} // namespace corvalo
