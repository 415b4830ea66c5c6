#pragma once

#include <functional>

namespace corvalo {

// Keeps what a lost display would take with it. When the connection to the X server breaks (the
// server was killed, the session's display went away), Qt's X11 platform ends the process with
// exit(1) from inside the event loop (Qt 6.4 and 6.8 alike; the Wayland platform of 6.4 does
// the same when the compositor goes, later ones end with _exit(), which runs nothing): nothing
// returns to the program any more. exit() does run what atexit() registered, though, and while
// a guard lives such an exit runs the guard's save first.
//
// The save runs with the display gone and in the middle of the event loop: it may read the
// program's own state and write files, and must ask nothing of the window system. Once the
// guard is gone (the program ending its own way, through main's return), exit() runs nothing
// of it. One guard at a time.
class DisplayLossGuard {
public:
    explicit DisplayLossGuard(std::function<void()> save);
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

} // namespace corvalo
