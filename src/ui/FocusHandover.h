#pragma once

#include <functional>

class QWidget;

namespace corvalo {

// As `window` is hidden while it is the program's active window, `handBack` is called; where
// it answers true and the window holds the X input focus, the focus goes to `to` at once,
// before the window manager learns that the window is gone. Some window managers pick the
// next window themselves as the focused one is unmapped, and take no later request for the
// focus from the program; one that sees the focus already on another window leaves it there.
// The program may move the focus between its own windows while it holds it (ICCCM 4.1.7); it
// does so with the time of the key press or click that closed the window, so that a later
// choice of the user's wins. Call it each time the window is shown (it watches the native
// window, which may be made anew).
void handFocusOnHiding(QWidget& window, QWidget& to, std::function<bool()> handBack);

} // namespace corvalo
