#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QTranslator;

namespace corvalo {

// Where the user pointed the program at a window system: the environment, or Qt's -platform
// and -display options.
struct DisplayNames {
    QString display;        // DISPLAY or -display
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString platform;       // QT_QPA_PLATFORM or -platform

    static DisplayNames fromEnvironment(const QString& platformOption,
                                        const QString& displayOption);
    bool namesAny() const;
};

// The platforms to ask Qt for, in order, when the user named none: xcb wherever an X display is
// at hand, XWayland included, since placing windows and keeping one on top need it; then the
// Wayland compositor, where one is named, so that a dead X server or a desktop without XWayland
// still gets a window. Empty: leave the choice to Qt.
QString preferredPlatform(const DisplayNames& names);

// Whether a message is the window-system layer's running commentary (its categories begin with
// "qt.qpa"), which a user of the program has no use for; its errors are not chatter.
bool isPlatformChatter(QtMsgType type, const char* category);

// The one or two lines (without the trailing newline) that explain why Qt could not start:
// from what Qt said while it tried (qtMessages, in order) and its final fatal message. Each
// plugin that failed is named with its own reason, and a missing one with the package that
// brings it; where several were tried, one line names them all. With no display named at all,
// the plain advice to start from a desktop session. The program's words are taken from
// `translator` where it has them; what Qt said stays as Qt said it.
QStringList startupFailureLines(const DisplayNames& names, const QStringList& qtMessages,
                                const QString& fatalMessage,
                                const QTranslator* translator = nullptr);

// Installs the program's message handler for the whole run. Until startupFinished(), messages
// are held back; a fatal one then prints startupFailureLines() and ends the process with
// status 1, worded by `translator`, which must live until startupFinished(). After that,
// chatter is dropped and everything else goes to Qt's handler.
void installMessageFilter(const DisplayNames& names, const QTranslator* translator = nullptr);
void startupFinished();

} // namespace corvalo
