#include "app/Application.h"
#include "resources/Resources.h"

#include "app/frmMain.h"
#include "platform/LinuxPlatform.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace corvalo {

namespace {

bool displayConfigured() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

[[noreturn]] void exitWithoutDisplay() {
    std::fputs("corvalo: cannot open a display; start it from a desktop session "
               "(DISPLAY or WAYLAND_DISPLAY must name a running display server)\n",
               stderr);
    std::exit(1);
}

// While the window system connection is being made, Qt reports a missing display as a
// fatal error and aborts; say it in one plain line instead and exit.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg)
        exitWithoutDisplay();
    if (context.category && QByteArray(context.category).startsWith("qt.qpa"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int runApplication(int argc, char* argv[]) {
    if (!displayConfigured())
        exitWithoutDisplay();

    const QtMessageHandler previous = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);

    corvalo::initResources();
    QApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QApplication::setApplicationName(QStringLiteral("Corvalo"));

    LinuxPlatform platform(LinuxPlatform::procRootFromEnvironment());
    SettingsStore store;
    frmMain main(platform, store);
    main.Form_Load();
    return QApplication::exec();
}

} // namespace corvalo
