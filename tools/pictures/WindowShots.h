#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace corvalo::pictures {

// The frame a desktop would draw around a window: border all round and a title bar on top.
struct FrameStyle {
    int border = 4;
    int titleHeight = 18;
    bool toolWindow = false; // small caption, close box only, no icon
};

// A window as a desktop would show it: the grabbed client area inside a drawn frame.
struct WindowShot {
    QImage image;
    QPoint clientOrigin; // where the client area starts inside `image`

    // A control's place inside the shot, from its place inside the window.
    QRect place(const QWidget& window, const QWidget& control) const;
};

// Grabs `window` and frames it. The offscreen platform gives windows no frame, so a window's
// outer size equals its client size there; a desktop takes the frame out of the same outer
// size. Keeping the outer size and cropping the client therefore shows the controls exactly
// where a framed window has them.
WindowShot frameWindow(QWidget& window, const QString& caption, const FrameStyle& style);

} // namespace corvalo::pictures
