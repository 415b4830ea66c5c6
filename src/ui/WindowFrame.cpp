#include "ui/WindowFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <map>

namespace corvalo {

namespace {

// Frames seen so far, by kind of window. All windows of one kind get the same frame from one
// window manager, so the first one framed tells what the others will get.
std::map<Qt::WindowType, QMargins>& framesByKind() {
    static std::map<Qt::WindowType, QMargins> frames;
    return frames;
}

// The frame the window system has given the window; none before it is framed. Qt keeps it
// while the window is hidden, and a window shown again gets the same frame.
QMargins ownFrame(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom()};
}

// The frame a window of this kind was last seen with, for one not framed yet.
QMargins rememberedFrame(const QWidget& window) {
    const auto& frames = framesByKind();
    const auto seen = frames.find(window.windowType());
    return seen != frames.end() ? seen->second : QMargins();
}

} // namespace

QMargins frameMargins(const QWidget& window) {
    const QMargins own = ownFrame(window);
    return own.isNull() ? rememberedFrame(window) : own;
}

namespace {

int roomInPixels(double twips) {
    return twips >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : twips::toPixels(twips);
}

QSize roomInPixels(const FrameRoom& room) {
    return {roomInPixels(room.width), roomInPixels(room.height)};
}

QSize counted(const QMargins& frame, const QSize& room) {
    return {std::min(frame.left() + frame.right(), room.width()),
            std::min(frame.top() + frame.bottom(), room.height())};
}

} // namespace

FrameRoom countedRoom(const WindowSystemTraits& system, const FrameRoom& design) {
    return system.drawsOwnFrames ? FrameRoom{} : design;
}

QSize clientSizeWithin(const QSize& outer, const QMargins& frame, const QSize& room) {
    return outer - counted(frame, room);
}

TwipRect outerTwips(const QWidget& window, const FrameRoom& room) {
    const QMargins own = ownFrame(window);
    const QRect client = window.geometry();
    // Not framed yet (no frame of its own), the window system will put the frame's corner
    // where the client's is now.
    const QPoint corner = client.topLeft() - QPoint(own.left(), own.top());
    const QMargins frame = own.isNull() ? rememberedFrame(window) : own;
    const QSize limit = roomInPixels(countedRoom(currentWindowSystem(), room));
    return twips::fromPixels(QRect(corner, client.size() + counted(frame, limit)));
}

void setOuterSize(QWidget& window, double width, double height, bool fixed, const FrameRoom& room) {
    const QSize client = clientSizeWithin(twips::sizeToPixels(width, height), frameMargins(window),
                                          roomInPixels(countedRoom(currentWindowSystem(), room)));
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
        return;
    }
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QObject* held = window.findChild<QObject*>(QStringLiteral("corvalo-size-holder"),
                                               Qt::FindDirectChildrenOnly);
    (held ? static_cast<SizeHolder*>(held) : new SizeHolder(window))->hold(client);
}

void holdClientSize(QWidget& window, const QSize& client) {
    holdClientSize(window, client, currentWindowSystem());
}

FrameWatcher::FrameWatcher(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
}

bool FrameWatcher::check() {
    const QMargins now = ownFrame(window_);
    if (now == seen_)
        return false;
    seen_ = now;
    if (!now.isNull()) // what windows of the same kind will most likely get
        framesByKind()[window_.windowType()] = now;
    emit frameChanged();
    return true;
}

bool FrameWatcher::eventFilter(QObject* watched, QEvent* event) {
    // The window system moves a window's client area when it frames it, so the frame arrives
    // with a move; a resize or a change of state can change it too.
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            check();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvalo
