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
#include <QTimer>
#include <QWindow>

#include <limits>

namespace corvalo {

namespace {

constexpr double kHelpOuterWidth = frmHelp::kOuterWidth;
constexpr double kHelpOuterHeight = frmHelp::kOuterHeight;
constexpr FrameAllowance kHelpFrameAllowance{frmHelp::kOuterWidth - frmHelp::kClientWidth,
                                             frmHelp::kOuterHeight - frmHelp::kClientHeight};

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

// Moves a window's outer frame to a place given in twips, kept wholly on the usable area of
// the screen that place lies on.
void placeOnScreen(QWidget& window, double left, double top) {
    QRect frame(twips::toPixels(left, top), twips::toPixels(outerTwips(window)).size());
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = window.screen();
    if (screen)
        frame.moveTopLeft(keptOnScreen(frame, screen->availableGeometry()));
    window.move(frame.topLeft());
}

// Sets whether a window stays on top, without hiding it: new flags through the widget would.
void setStaysOnTop(QWidget& window, bool onTop) {
    Qt::WindowFlags flags = window.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* native = window.windowHandle()) {
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
    }
}

// A tool window that the screen leaves no room for beside the main window overlaps it. Under a
// main window kept on top it would lie hidden, its controls out of reach; it goes into the same
// layer, where the window raised last lies above, as an owned window of a topmost one would.
void stackAboveMainWhereTheyOverlap(QWidget& window, const QWidget& main) {
    const QRect tool = twips::toPixels(outerTwips(window));
    const QRect mainFrame = twips::toPixels(outerTwips(main));
    setStaysOnTop(window, main.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                              tool.intersects(mainFrame));
}

// Shows a window, out of a minimised state as well: the tool windows skip the taskbar, so their
// buttons are the user's only way back to them, and not every window manager de-iconifies a
// window that is asked for the focus.
void giveFocus(QWidget& window) {
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

TwipRect frmMain::placement() const {
    return placement_.measured();
}

void frmMain::setPlacement(const TwipRect& placement) {
    placement_.place(placement);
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
    // Until a frame that arrived has put the window back where it belongs, its outer size is
    // not the user's.
    return placement_.normal();
}

void frmMain::RestorePlacement() {
    TwipRect stored = readPlacement(store_, formPlacementKeys());
    const Screens screens = screensInTwips();
    const bool positioned = windowSystem_.knowsPositions;
    // A placement the window cannot take falls back to the first-run one.
    if (!fitsTheScreens(stored, screens, positioned))
        stored = defaultPlacement(formPlacementKeys());
    if (positioned) {
        const QMargins frame = frameMargins(*this);
        const double title =
            frame.top() > 0 ? twips::fromPixels(frame.top()) : kUsualTitleBarHeight;
        const QPointF corner = titleBarOnScreen(stored.toRectF(), screens.usable, title);
        stored.left = corner.x();
        stored.top = corner.y();
    } else {
        stored.left = stored.top = std::numeric_limits<double>::quiet_NaN();
    }
    setPlacement(stored);
}

// The window system frames the window a little after it is first shown. Sized before that,
// the window would grow by its frame; it goes back to where it belongs, and the layout, which
// is measured on the outer size, follows.
void frmMain::onFrameChanged() {
    placementLookDue_ = true;
    if (!keepPlacementThroughFrame())
        LayOutPlot();
}

// True when the window had been sized for another frame than the one it has, and was put back
// where it belongs. A hidden, minimised or maximised window waits until it is normal again.
bool frmMain::keepPlacementThroughFrame() {
    if (!placement_.keepThroughFrame())
        return false;
    LayOutPlot();
    return true;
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
    placementLookDue_ = false;
    if (!isNormalAndVisible())
        return;
    // A frame that arrived since the last look puts the window back where it belongs first;
    // the size it had before is no placement of the user's.
    if (keepPlacementThroughFrame())
        return;
    const TwipRect current = placement();
    writeChangedPlacement(store_, formPlacementKeys(), current);
    placement_.adopt(current);
}

// Both buttons place their window before showing it: a window placed while the window system
// is still framing it lands where its client area, not its frame, was asked to go.

void frmMain::Command3_Click() {
    frmSettings& window = settingsWindow();
    // Sized first as well: a change of size after the showing would send the window system
    // the client's position again.
    window.prepareToShow();
    if (!isMaximized() && windowSystem_.knowsPositions) {
        const TwipRect main = outerTwips(*this);
        const double left = settingsWindowLeft(main.left, main.width, outerTwips(window).width);
        placeOnScreen(window, left, main.top);
    }
    stackAboveMainWhereTheyOverlap(window, *this);
    window.installEventFilter(this);
    giveFocus(window);
}

void frmMain::Command2_Click() {
    if (!helpWindow_) {
        helpWindow_ = new frmHelp(this);
        releaseMemoryAfter(helpWindow_);
        // Sized before it is framed, the window keeps its outer size once the frame arrives.
        auto* watcher = new FrameWatcher(*helpWindow_);
        connect(watcher, &FrameWatcher::frameChanged, helpWindow_, [window = helpWindow_.data()] {
            setOuterSize(*window, kHelpOuterWidth, kHelpOuterHeight, true, kHelpFrameAllowance);
        });
    }
    frmHelp& window = *helpWindow_;
    setOuterSize(window, kHelpOuterWidth, kHelpOuterHeight, true, kHelpFrameAllowance);
    if (!isMaximized() && windowSystem_.knowsPositions) {
        const TwipRect main = outerTwips(*this);
        const double top = helpWindowTop(main.top, main.height, outerTwips(window).height);
        placeOnScreen(window, main.left, top);
    }
    stackAboveMainWhereTheyOverlap(window, *this);
    window.installEventFilter(this);
    giveFocus(window);
}

// The tool windows follow the main window's Always on Top where they overlap it.
void frmMain::restackToolWindows() {
    for (QWidget* window :
         {static_cast<QWidget*>(settingsWindow_), static_cast<QWidget*>(helpWindow_)})
        if (window && window->isVisible())
            stackAboveMainWhereTheyOverlap(*window, *this);
}

// The settings or help window that had the focus is closing: the user came from here. Some
// window managers give the focus to no window at all, or to another program's, after it.
void frmMain::handFocusBack() {
    QTimer::singleShot(0, this, [this] {
        if (!unloading_ && isVisible() && !isMinimized())
            giveFocus(*this);
    });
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

// What a window closed for good leaves free goes back to the system a little after it is
// gone: the windows it uncovers are drawn again first, and what they free is given back too.
void frmMain::releaseMemoryAfter(QObject* window) {
    // Tied to the timer, which goes before the child windows as this window is destroyed.
    connect(window, &QObject::destroyed, &memoryRelease_, qOverload<>(&QTimer::start));
}

void frmMain::showSplash() {
    hide();
    splashWindow_ = new frmSplash(*this);
    releaseMemoryAfter(splashWindow_);
    splashWindow_->show();
}

} // namespace corvalo
