#pragma once

#include "ui/Twips.h"
#include "ui/WindowSystem.h"

#include <QMargins>
#include <QObject>
#include <QSize>

#include <functional>
#include <limits>
#include <optional>

class QWidget;

// The frames the window system draws around the program's windows. Outer sizes and
// placements are measured on the frame, but a window only learns its frame once the window
// system has framed it, some time after it is first shown.
namespace corvalo {

// The frame around `window`'s client area in pixels: its own once it is framed; before that,
// the frame a FrameWatcher last saw in this run on a window of the same kind (a tool window's
// frame differs from a main window's), else none.
QMargins frameMargins(const QWidget& window);

// How much frame a window's design leaves room for, in twips: its outer size less its client
// area. A window manager that draws a larger frame (a larger title bar at a high DPI, say) gets
// the difference added to the outer size, so that the client area keeps room for every control.
struct FrameAllowance {
    double width = std::numeric_limits<double>::infinity();
    double height = std::numeric_limits<double>::infinity();
};

// The client size that an outer size leaves inside a frame, with no more taken off for the
// frame than the room the design leaves for it; all in pixels.
QSize clientSizeWithin(const QSize& outer, const QMargins& frame, const QSize& room);

// The same on a window system: where the program draws the frame itself (Qt's title bar on
// Wayland) or the compositor draws it around the surface, the client area keeps the design's
// size, the outer size less the room, and the decoration adds to it.
QSize clientSizeWithin(const QSize& outer, const QMargins& frame, const QSize& room,
                       const WindowSystemTraits& system);

// Qt fits a title bar of its own that arrives after the window was sized (a compositor that
// says only once the window is up that it draws no frame) into the surface's size, so that the
// client area loses what the title bar takes. The client size the window asked for when its
// frame was `askedFrame`, if its client area is now that less what `frame` adds; none if it is
// not (the user's size, or one the compositor chose).
std::optional<QSize> clientSizeTakenByFrame(const QSize& client, const QSize& asked,
                                            const QMargins& askedFrame, const QMargins& frame);

// The window's outer frame on the screen in twips, its frame taken as frameMargins() gives it
// and counted only up to `room`.
TwipRect outerTwips(const QWidget& window, const FrameAllowance& room = {});

// Moves a window's outer frame to `corner`, in pixels. Qt places a frame by the frame it last
// saw with a move or a resize; one the window system has set since counts instead.
void moveFrameTo(QWidget& window, const QPoint& corner);

// Gives a window an outer size in twips, its frame counted only up to `room`; `fixed` also
// keeps the user from resizing it.
void setOuterSize(QWidget& window, double width, double height, bool fixed,
                  const FrameAllowance& room = {});

// Keeps a window's client area at one size. Where the window system keeps fixed sizes, Qt's
// fixed size does it. Elsewhere the window sets no limits: whatever size the window system
// configures (maximised, say) the window takes in full, its controls where they were and the
// rest plain, and it goes back to a normal window of its own size as soon as it may. A full
// screen or maximised state the window system sets on its own is undone on every one.
void holdClientSize(QWidget& window, const QSize& client, const WindowSystemTraits& system);
void holdClientSize(QWidget& window, const QSize& client);

// Leaves a window shown without title bar with no caption text at all: Qt names a window without
// a title after the program, and a window manager that numbers windows of one caption would
// then caption the main window "Corvalo <2>". Creates the native window.
void clearCaption(QWidget& window);

// Calls `gone` once another client of the X server has destroyed the window's native window
// (xdotool windowclose does): what is left of the window can reach the screen no more.
void whenDestroyedElsewhere(QWidget& window, std::function<void()> gone);

// Tells when the frame around a window appears or changes. A window sized before the window
// system framed it then needs its client area sized again to keep its outer size.
// Where the program draws the frame itself, it also gives the client area back the size it asked
// for, should a title bar that arrived later have taken it (clientSizeTakenByFrame()).
class FrameWatcher : public QObject {
    Q_OBJECT
public:
    explicit FrameWatcher(QWidget& window);

    // Looks at the window's frame now, and emits frameChanged() when it is not what it was at
    // the last look.
    void check();

signals:
    void frameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveBackClientSize(const QMargins& frame);

    QWidget& window_;
    QMargins seen_;
};

} // namespace corvalo
