#include "ui/WindowFrame.h"

#include <QEvent>
#include <QWidget>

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
        window.setFixedSize(client);
    else
        window.resize(client);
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
