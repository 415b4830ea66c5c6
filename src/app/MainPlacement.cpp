#include "app/MainPlacement.h"

#include "app/WindowPlacement.h"
#include "settings/SettingsStore.h"
#include "settings/StoredPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <limits>

namespace corvalo {

namespace {

QRectF twipsRect(const QRect& pixels) {
    return twips::fromPixels(pixels).toRectF();
}

// A title bar as tall as a common window manager's, for a window not yet framed.
constexpr double kUsualTitleBarHeight = 375;

struct Screens {
    QList<QRectF> usable; // each screen's usable area, in twips
    QSizeF desktop;       // all of them together
};

Screens screensInTwips() {
    Screens screens;
    QRectF desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.usable << twipsRect(screen->availableGeometry());
        desktop = desktop.united(twipsRect(screen->geometry()));
    }
    screens.desktop = desktop.size();
    return screens;
}

// Tested in twips, before anything is turned into pixels: a huge stored value would not fit a
// pixel count and could come out anywhere. Where the window system does not tell positions,
// only the size counts.
bool fitsTheScreens(TwipRect placement, const Screens& screens, bool positionKnown) {
    if (!positionKnown && !screens.usable.isEmpty()) {
        placement.left = screens.usable.front().left();
        placement.top = screens.usable.front().top();
    }
    return isRestorablePlacement(placement.toRectF(), screens.usable, screens.desktop);
}

} // namespace

bool isNormalAndVisible(const QWidget& window) {
    return window.isVisible() && !window.isMinimized() && !window.isMaximized();
}

MainPlacement::MainPlacement(QWidget& window, SettingsStore& store, const FrameAllowance& allowance,
                             const WindowSystemTraits& system, std::function<void()> layOut)
    : window_(window), store_(store), system_(system), layOut_(std::move(layOut)),
      kept_(window, allowance, system) {
    // From the event loop, once the move or resize is done with: one that the program makes
    // itself moves the window before it sizes it, and nothing in between is a placement.
    save_.setSingleShot(true);
    save_.setInterval(0);
    QObject::connect(&save_, &QTimer::timeout, &save_, [this] { saveIfChanged(); });
}

void MainPlacement::place(const TwipRect& placement) {
    kept_.place(placement);
    // A hidden window gets its resize event only when shown; the layout must not wait.
    if (!window_.isVisible())
        layOut_();
}

// A tile is where the window manager keeps the window, not where the user put it: the stored
// placement stays for a start under a window manager that lets the window have its own.
// On native Wayland a compositor's late answer about the frame resizes the window before it is
// on the screen too, and the program gives the size back itself, so the rule is X11's only.
bool MainPlacement::isTheUsers() const {
    return isNormalAndVisible(window_) && !(system_.knowsPositions && kept_.sizedByWindowManager());
}

std::optional<TwipRect> MainPlacement::normal() const {
    if (!isTheUsers())
        return std::nullopt;
    // Until a frame that arrived has put the window back where it belongs, its outer size is
    // not the user's.
    return kept_.normal();
}

void MainPlacement::restore() {
    TwipRect stored = readPlacement(store_, formPlacementKeys());
    const Screens screens = screensInTwips();
    const bool positioned = system_.knowsPositions;
    // A placement the window cannot take falls back to the first-run one.
    if (!fitsTheScreens(stored, screens, positioned))
        stored = defaultPlacement(formPlacementKeys());
    if (positioned) {
        const QMargins frame = frameMargins(window_);
        const double title =
            frame.top() > 0 ? twips::fromPixels(frame.top()) : kUsualTitleBarHeight;
        const QPointF corner = titleBarOnScreen(stored.toRectF(), screens.usable, title);
        stored.left = corner.x();
        stored.top = corner.y();
    } else {
        stored.left = stored.top = std::numeric_limits<double>::quiet_NaN();
    }
    place(stored);
}

// The store keeps what is written in memory and writes the file on its own, at most once a
// second, so following a window that is being dragged costs no file write per tick.
void MainPlacement::saveIfChanged() {
    lookDue_ = false;
    if (!isTheUsers())
        return;
    // A frame that arrived since the last look puts the window back where it belongs first;
    // the size it had before is no placement of the user's.
    if (keepThroughFrame())
        return;
    const TwipRect current = measured();
    writeChangedPlacement(store_, formPlacementKeys(), current);
    kept_.adopt(current);
}

// Only a move, resize, showing or change of state since the last look can have changed the
// placement; a tick without one has nothing to look at.
void MainPlacement::saveIfLookDue() {
    if (lookDue_)
        saveIfChanged();
}

// A move reaches the store at once rather than on the next tick, which may be seconds away;
// the store writes the file within a second, however often it is written to.
void MainPlacement::changed() {
    lookDue_ = true;
    save_.start();
}

// The window system frames the window a little after it is first shown. Sized before that,
// the window would grow by its frame; it goes back to where it belongs, and the layout, which
// is measured on the outer size, follows.
void MainPlacement::frameChanged() {
    lookDue_ = true;
    if (!keepThroughFrame())
        layOut_();
}

// A hidden, minimised or maximised window waits until it is normal again.
bool MainPlacement::keepThroughFrame() {
    if (!kept_.keepThroughFrame())
        return false;
    layOut_();
    return true;
}

bool MainPlacement::activates(const QWindow* now, bool nowIsToolWindow) {
    const bool fromToolWindow = focusWasToolWindow_;
    focusWasToolWindow_ = nowIsToolWindow;
    if (now == nullptr || now != window_.windowHandle())
        return false;
    if (activatedOnce_ && !fromToolWindow)
        return false;
    activatedOnce_ = true;
    return true;
}

} // namespace corvalo
