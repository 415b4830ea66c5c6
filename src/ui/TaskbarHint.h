#pragma once

class QWidget;

namespace corvalo {

// Asks an X11 window manager to leave a window out of the task bar (_NET_WM_STATE_SKIP_TASKBAR).
// Qt has no word for it, and a tool window's type alone does not keep every task bar away.
// The request goes on the window's native state before the window is mapped, where Qt merges
// it with its own states; call it from a non-spontaneous show event. Elsewhere (another
// platform, no native window yet) nothing is asked and false is returned.
bool requestSkipTaskbar(QWidget& window);

} // namespace corvalo
