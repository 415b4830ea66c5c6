#include "ui/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#ifdef CORVALO_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace corvalo {

namespace {

// Frames seen so far, by kind of window. All windows of one kind get the same frame from one
// window manager, so the first one framed tells what the others will get.
std::map<Qt::WindowType, QMargins>& framesByKind() {
    static std::map<Qt::WindowType, QMargins> frames;
    return frames;
}

// The frame the window system has given the window; none before it is framed. A shown window's
// frame is its native window's, which Qt learns whenever the window system changes it: the
// widget's own frame geometry is brought up to date only by a move or a resize, and a frame
// that arrives after them (openbox's, on maximising under load) would go unseen. Qt keeps the
// widget's while the window is hidden, and a window shown again gets the same frame.
std::optional<QMargins> nativeFrame(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    if (native && native->handle() && native->isExposed())
        return native->frameMargins();
    return std::nullopt;
}

QMargins ownFrame(const QWidget& window) {
    if (const auto native = nativeFrame(window))
        return *native;
    const QRect outer = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom()};
}

// Set on a window once a FrameWatcher has seen it framed: no frame after that is a frame
// taken away (full screen, say), not one still to come.
constexpr char kFramedProperty[] = "corvalo-framed";

// The frame a window of this kind was last seen with, for one not framed yet.
QMargins rememberedFrame(const QWidget& window) {
    const auto& frames = framesByKind();
    const auto seen = frames.find(window.windowType());
    return seen != frames.end() ? seen->second : QMargins();
}

QMargins frameOrRemembered(const QWidget& window, const QMargins& own) {
    return own.isNull() && !window.property(kFramedProperty).toBool() ? rememberedFrame(window)
                                                                      : own;
}

} // namespace

QMargins frameMargins(const QWidget& window) {
    return frameOrRemembered(window, ownFrame(window));
}

namespace {

int roomInPixels(double twips) {
    return twips >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : twips::toPixels(twips);
}

QSize roomInPixels(const FrameAllowance& room) {
    return {roomInPixels(room.width), roomInPixels(room.height)};
}

QSize counted(const QMargins& frame, const QSize& room) {
    return {std::min(frame.left() + frame.right(), room.width()),
            std::min(frame.top() + frame.bottom(), room.height())};
}

constexpr int kNoRoom = std::numeric_limits<int>::max();

// Where the program draws no frame of its own inside the design's outer size, a decoration
// around the client area (Qt's own on Wayland, or the compositor's) adds to the design's client
// area: each side counts as the design's room for it, whatever the decoration is.
QSize countedOn(const WindowSystemTraits& system, const QMargins& frame, const QSize& room) {
    if (!system.drawsOwnFrames)
        return counted(frame, room);
    const QSize whole(frame.left() + frame.right(), frame.top() + frame.bottom());
    return {room.width() < kNoRoom ? room.width() : whole.width(),
            room.height() < kNoRoom ? room.height() : whole.height()};
}

} // namespace

QSize clientSizeWithin(const QSize& outer, const QMargins& frame, const QSize& room) {
    return outer - counted(frame, room);
}

QSize clientSizeWithin(const QSize& outer, const QMargins& frame, const QSize& room,
                       const WindowSystemTraits& system) {
    return outer - countedOn(system, frame, room);
}

std::optional<QSize> clientSizeTakenByFrame(const QSize& client, const QSize& asked,
                                            const QMargins& askedFrame, const QMargins& frame) {
    const QSize added(frame.left() + frame.right() - askedFrame.left() - askedFrame.right(),
                      frame.top() + frame.bottom() - askedFrame.top() - askedFrame.bottom());
    if (added.width() < 0 || added.height() < 0 || added.isNull() || client != asked - added)
        return std::nullopt;
    return asked;
}

namespace {

// The client size setOuterSize() last gave a window and the frame it had then.
constexpr char kAskedClientProperty[] = "corvalo-asked-client";
constexpr char kAskedFrameProperty[] = "corvalo-asked-frame";

} // namespace

TwipRect outerTwips(const QWidget& window, const FrameAllowance& room) {
    const QMargins own = ownFrame(window);
    const QRect client = window.geometry();
    // Not framed yet (no frame of its own), the window system will put the frame's corner
    // where the client's is now.
    const QPoint corner = client.topLeft() - QPoint(own.left(), own.top());
    const QMargins frame = frameOrRemembered(window, own);
    const QSize limit = roomInPixels(room);
    return twips::fromPixels(
        QRect(corner, client.size() + countedOn(currentWindowSystem(), frame, limit)));
}

void moveFrameTo(QWidget& window, const QPoint& corner) {
    const QPoint seenByQt = window.geometry().topLeft() - window.frameGeometry().topLeft();
    const auto now = nativeFrame(window);
    window.move(now ? corner + QPoint(now->left(), now->top()) - seenByQt : corner);
}

void setOuterSize(QWidget& window, double width, double height, bool fixed,
                  const FrameAllowance& room) {
    const QSize client = clientSizeWithin(twips::sizeToPixels(width, height), frameMargins(window),
                                          roomInPixels(room), currentWindowSystem());
    window.setProperty(kAskedClientProperty, client);
    window.setProperty(kAskedFrameProperty, QVariant::fromValue(frameMargins(window)));
    if (fixed)
        holdClientSize(window, client);
    else
        window.resize(client);
}

namespace {

constexpr Qt::WindowStates kForcedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// A window maximised or full screen, or asked to be: Qt's title bar asks the native window
// directly, and the widget hears of it only once the window system has answered.
bool hasForcedSize(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    return (window.windowState() & kForcedStates) ||
           (native && (native->windowStates() & kForcedStates));
}

// Brings a window without size limits back to its own size, and out of a maximised or full
// screen state, once the window system has had its way. The size waits for the window system
// to answer that the window is normal again: until it does, the surface must keep the size it
// was configured to, whatever the window asked for since.
class SizeHolder : public QObject {
public:
    explicit SizeHolder(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(QStringLiteral("corvalo-size-holder"));
        window.installEventFilter(this);
    }

    void hold(const QSize& size) {
        size_ = size;
        restoreSize();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
                watchNativeWindow();
            else if (event->type() == QEvent::Resize)
                QTimer::singleShot(0, this, &SizeHolder::restoreSize);
        } else if (watched == native_ && event->type() == QEvent::WindowStateChange &&
                   event->spontaneous()) {
            // What the window system has configured, not what was asked of it.
            configuredForced_ = (native_->windowStates() & kForcedStates) != 0;
            QTimer::singleShot(
                0, this, configuredForced_ ? &SizeHolder::restoreState : &SizeHolder::restoreSize);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchNativeWindow() {
        QWindow* native = window_.windowHandle();
        if (native == native_ || !native)
            return;
        native_ = native;
        native->installEventFilter(this);
    }

    void restoreState() {
        if (configuredForced_ && hasForcedSize(window_))
            window_.setWindowState(window_.windowState() & ~kForcedStates);
    }

    void restoreSize() {
        if (!configuredForced_ && !hasForcedSize(window_) && window_.size() != size_)
            window_.resize(size_);
    }

    QWidget& window_;
    QPointer<QWindow> native_;
    QSize size_;
    bool configuredForced_ = false;
};

} // namespace

void holdClientSize(QWidget& window, const QSize& client, const WindowSystemTraits& system) {
    if (system.keepsFixedSizes) {
        window.setFixedSize(client);
    } else {
        window.setMinimumSize(0, 0);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Even where fixed sizes hold, a window manager may make the window full screen or
    // maximised (fluxbox does on Alt+F11): the state is undone, as the program never asks it.
    QObject* held = window.findChild<QObject*>(QStringLiteral("corvalo-size-holder"),
                                               Qt::FindDirectChildrenOnly);
    (held ? static_cast<SizeHolder*>(held) : new SizeHolder(window))->hold(client);
}

void holdClientSize(QWidget& window, const QSize& client) {
    holdClientSize(window, client, currentWindowSystem());
}

#ifdef CORVALO_HAVE_XCB
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace
#endif

void clearCaption(QWidget& window) {
    window.setWindowTitle(QString());
#ifdef CORVALO_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(connection);
#endif
}

#ifdef CORVALO_HAVE_XCB
namespace {

class DestroyedElsewhereFilter : public QObject, public QAbstractNativeEventFilter {
public:
    DestroyedElsewhereFilter(QWidget& window, std::function<void()> gone)
        : QObject(&window), window_(window), gone_(std::move(gone)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        // Qt destroys a native window of its own only once the widget has let go of it.
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->window == window_.internalWinId() && gone_) {
            QTimer::singleShot(0, this, gone_);
            gone_ = nullptr;
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> gone_;
};

} // namespace
#endif

void whenDestroyedElsewhere(QWidget& window, std::function<void()> gone) {
#ifdef CORVALO_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new DestroyedElsewhereFilter(window, std::move(gone));
#else
    (void)window;
    (void)gone;
#endif
}

#ifdef CORVALO_HAVE_XCB
namespace {

// Tells the watcher when an X11 window manager sets a new frame on the window
// (_NET_FRAME_EXTENTS), whether or not the window moves or is resized with it. Qt reads the new
// frame when it handles the same event, after this filter: the look waits for that.
class FrameExtentsFilter : public QObject, public QAbstractNativeEventFilter {
public:
    FrameExtentsFilter(FrameWatcher& watcher, const QWidget& window)
        : QObject(&watcher), watcher_(watcher), window_(window) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        constexpr char kName[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
        if (reply)
            atom_ = reply->atom;
        std::free(reply);
        if (atom_ != XCB_ATOM_NONE)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom == atom_ && change->window == window_.internalWinId())
            QTimer::singleShot(0, &watcher_, &FrameWatcher::check);
        return false;
    }

private:
    FrameWatcher& watcher_;
    const QWidget& window_;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
};

} // namespace
#endif

FrameWatcher::FrameWatcher(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
#ifdef CORVALO_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new FrameExtentsFilter(*this, window);
#endif
}

void FrameWatcher::check() {
    const QMargins now = ownFrame(window_);
    if (currentWindowSystem().drawsOwnFrames)
        giveBackClientSize(now);
    if (now == seen_)
        return;
    seen_ = now;
    if (!now.isNull()) { // what windows of the same kind will most likely get
        framesByKind()[window_.windowType()] = now;
        window_.setProperty(kFramedProperty, true);
    }
    emit frameChanged();
}

void FrameWatcher::giveBackClientSize(const QMargins& frame) {
    const QVariant asked = window_.property(kAskedClientProperty);
    if (!asked.isValid() || frame.isNull() || hasForcedSize(window_) || window_.isMinimized())
        return;
    const auto given =
        clientSizeTakenByFrame(window_.size(), asked.toSize(),
                               window_.property(kAskedFrameProperty).value<QMargins>(), frame);
    if (given)
        window_.resize(*given);
}

bool FrameWatcher::eventFilter(QObject* watched, QEvent* event) {
    // The window system moves a window's client area when it frames it, so the frame arrives
    // with a move; a resize or a change of state can change it too.
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Show:
            // Unset, Qt scaled to a high DPI hands the window manager a base size of -2 x -2;
            // fluxbox sizes its answers from it and tells the window it is 65534 pixels wide.
            // Sent before the window is mapped.
            if (QWindow* native = window_.windowHandle()) {
                native->setBaseSize(QSize(0, 0));
                // Qt's title bar may come with no move or resize of the widget to tell of it.
                if (currentWindowSystem().drawsOwnFrames)
                    native->installEventFilter(this);
            }
            check();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            check();
            break;
        default:
            break;
        }
    } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose) {
        QTimer::singleShot(0, this, &FrameWatcher::check);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvalo
