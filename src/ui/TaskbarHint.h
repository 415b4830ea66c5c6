#pragma once

class QWidget;

// What an X11 window manager is asked about a window beyond what Qt's window flags say. Each
// request goes on the window's native properties before the window is mapped: call it from a
// non-spontaneous show event. Elsewhere (another platform, no native window yet) nothing is
// asked and false is returned.
namespace corvalo {

// Leave the window out of the task bar (_NET_WM_STATE_SKIP_TASKBAR). Qt has no word for it,
// and a tool window's type alone does not keep every task bar away. Qt merges the state with
// its own when it maps the window.
bool requestSkipTaskbar(QWidget& window);

// Decorate the window as a utility window (_NET_WM_WINDOW_TYPE_UTILITY): a close box, no
// minimise or maximise. Qt gives that type only to its tool windows, which it also makes
// transient for their owner, and a window manager keeps a transient window in its owner's
// layer: above every other program while the owner stays on top. A plain window given this
// type, and left out of the program's window group (a utility window of a group is transient
// for the group), is decorated as a tool window and stacks as any other.
bool requestUtilityWindowType(QWidget& window);

// What the settings and help windows ask at each showing, as each maps the window anew and the
// window manager drops the state it kept: a utility window out of the task bar.
inline void requestToolWindowState(QWidget& window) {
    requestUtilityWindowType(window);
    requestSkipTaskbar(window);
}

} // namespace corvalo
