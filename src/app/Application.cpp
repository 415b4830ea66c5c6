#include "app/Application.h"

#include "Version.h"
#include "app/CommandLine.h"
#include "app/DisplayStartup.h"
#include "app/SessionGuard.h"
#include "app/frmMain.h"
#include "platform/LinuxPlatform.h"
#include "resources/Resources.h"
#include "settings/SettingsStore.h"

#include <QApplication>

#include <cstdio>

namespace corvalo {

namespace {

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help, version and mistakes are answered here, before any window system is asked for.
int answer(const CommandLine& commandLine) {
    std::FILE* stream = commandLine.action == CommandLine::Action::Fail ? stderr : stdout;
    std::fputs(qPrintable(commandLine.output), stream);
    return commandLine.exitCode;
}

} // namespace

int runApplication(int argc, char* argv[]) {
    const CommandLine commandLine = parseCommandLine(argumentList(argc, argv));
    if (commandLine.action != CommandLine::Action::Run)
        return answer(commandLine);

    const DisplayNames names =
        DisplayNames::fromEnvironment(commandLine.platform, commandLine.display);
    const QString platform = preferredPlatform(names);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
    installMessageFilter(names);

    // The application name becomes the windows' WM_CLASS ("corvalo", "Corvalo"), which the
    // desktop entry's StartupWMClass names; the desktop file name ties the windows to that
    // entry on Wayland. The settings file's place depends on neither.
    QApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QApplication::setApplicationName(QStringLiteral("Corvalo"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QApplication app(argc, argv);
    startupFinished();
    useLightLook();

    corvalo::initResources();
    QApplication::setWindowIcon(programIcon());

    LinuxPlatform platformLayer(LinuxPlatform::procRootFromEnvironment());
    SettingsStore store;
    frmMain main(platformLayer, store);
    SessionGuard guard(main);
    main.Form_Load();
    return QApplication::exec();
}

} // namespace corvalo
