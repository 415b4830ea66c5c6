// The command buttons, the main window's placement and closing.

#include "app/frmMain.h"

#include "app/WindowPlacement.h"
#include "app/frmSplash.h"
#include "help/frmHelp.h"
#include "settings/ClosingSaves.h"
#include "settings/SettingsStore.h"
#include "settings/frmSettings.h"
#include "ui/FocusHandover.h"
#include "ui/TaskbarHint.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace corvalo {

namespace {

constexpr double kHelpOuterWidth = frmHelp::kOuterWidth;
constexpr double kHelpOuterHeight = frmHelp::kOuterHeight;
constexpr FrameAllowance kHelpFrameAllowance{frmHelp::kOuterWidth - frmHelp::kClientWidth,
                                             frmHelp::kOuterHeight - frmHelp::kClientHeight};

// Where the program last put a tool window's outer frame, until the user moves it elsewhere.
constexpr char kPlacedCorner[] = "corvalo-placed-corner";
constexpr char kCornerWatched[] = "corvalo-corner-watched";

// The window's own resize for a new frame runs first; only after it has been asked for can the
// place it leaves the window be told.
void watchPlacedCorner(QWidget& window) {
    if (window.property(kCornerWatched).toBool())
        return;
    window.setProperty(kCornerWatched, true);
    for (FrameWatcher* watcher : window.findChildren<FrameWatcher*>(Qt::FindDirectChildrenOnly))
        QObject::connect(
            watcher, &FrameWatcher::frameChanged, &window, [w = &window] { keepPlacedCorner(*w); },
            Qt::QueuedConnection);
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
    window.setProperty(kPlacedCorner, frame.topLeft());
    window.move(frame.topLeft());
    watchPlacedCorner(window);
}

} // namespace

// Put where its frame belongs, a window is mapped with its frame's corner as its position. When
// the frame arrives the window is sized for it, and if that happens before Qt has heard where
// the window manager put the client area, Qt sends the corner again, now as the client area's
// position; fluxbox, busy under load, takes it so and the title bar ends above the corner, the
// client area where the frame belongs. Seen there in an answer of the window manager's, the
// window goes back where it was put; any other place it is moved to is the user's, and the
// window stays there.
void keepPlacedCorner(QWidget& window) {
    const QVariant placed = window.property(kPlacedCorner);
    if (!placed.isValid() || !window.isVisible())
        return;
    const QPoint corner = placed.toPoint();
    const QMargins frame = frameMargins(window);
    const QPoint client = window.geometry().topLeft();
    if (frame.isNull() || client == corner + QPoint(frame.left(), frame.top()))
        return;
    // Each resize for a frame that comes before Qt has heard of the client area's place can do
    // it again. Put back, the window is asked for by its client area's place, so it cannot go
    // on doing so.
    if (client == corner)
        moveFrameTo(window, corner);
    else
        window.setProperty(kPlacedCorner, QVariant());
}

namespace {

// Sets whether a tool window stays on top, without hiding it: new flags through the widget
// would. Qt writes the window type its flags stand for along with the new flags, a normal
// window's, and a window manager that reads it on a mapped window (openbox does) would then
// offer full screen: the tool window's own type is asked for again.
void setStaysOnTop(QWidget& window, bool onTop) {
    Qt::WindowFlags flags = window.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow* native = window.windowHandle()) {
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
        requestUtilityWindowType(window);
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
}

bool frmMain::isNormalAndVisible() const {
    return corvalo::isNormalAndVisible(*this);
}

std::optional<TwipRect> frmMain::normalPlacement() const {
    return placement_.normal();
}

void frmMain::RestorePlacement() {
    placement_.restore();
}

void frmMain::SavePlacementIfChanged() {
    placement_.saveIfChanged();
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
    if (placement_.activates(now, isSettingsOrHelpWindow(now)))
        Form_Activate();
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
    handFocusOnHiding(window, *this, [this] { return handFocusBack(); });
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
    handFocusOnHiding(window, *this, [this] { return handFocusBack(); });
}

// The tool windows follow the main window's Always on Top where they overlap it.
void frmMain::restackToolWindows() {
    for (QWidget* window :
         {static_cast<QWidget*>(settingsWindow_), static_cast<QWidget*>(helpWindow_)})
        if (window && window->isVisible())
            stackAboveMainWhereTheyOverlap(*window, *this);
}

// The settings or help window that had the focus is closing: the user came from here. Some
// window managers give the focus to no window at all, or to another program's, after it. The
// window system's focus moves first, as the window goes (see handFocusOnHiding); the request
// to the window manager follows for those that decide the focus themselves.
bool frmMain::handFocusBack() {
    // Visibility first: the main window is hidden before its tool windows go with it.
    if (!isVisible() || isMinimized() || unloading_)
        return false;
    QTimer::singleShot(0, this, [this] {
        if (!unloading_ && isVisible() && !isMinimized())
            giveFocus(*this);
    });
    return true;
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
