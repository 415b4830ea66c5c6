#include "app/Application.h"

#include "Version.h"
#include "app/CommandLine.h"
#include "app/DisplayLoss.h"
#include "app/DisplayStartup.h"
#include "app/SessionGuard.h"
#include "app/SingleInstance.h"
#include "app/Translations.h"
#include "app/frmMain.h"
#include "graph/X11Present.h"
#include "platform/LinuxPlatform.h"
#include "resources/Resources.h"
#include "settings/SettingsStore.h"
#include "ui/LightLook.h"
#include "ui/ProgramLocale.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace corvalo {

namespace {

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help, version and mistakes are answered here, before any window system is asked for: a
// core application, which needs no display, carries the translations of the answer.
int answer(const QStringList& arguments) {
    // Named "corvalo" whatever path started it, as the help has always called it.
    ArgumentVector name(QStringList{QStringLiteral("corvalo")});
    QCoreApplication core(name.count(), name.values());
    const Translations translations(programLocale(), QCoreApplication::applicationDirPath());
    const CommandLine commandLine = parseCommandLine(arguments);
    std::FILE* stream = commandLine.action == CommandLine::Action::Fail ? stderr : stdout;
    std::fputs(qPrintable(commandLine.output), stream);
    return commandLine.exitCode;
}

// The socket through which a later copy on the same desktop finds this one; none where the
// platform has no desktop to share.
std::unique_ptr<SingleInstance> claimDesktop(const DisplayNames& names) {
    const QString name = instanceSocketName(::getuid(), instanceDesktop(names));
    if (name.isEmpty())
        return nullptr;
    const QString path =
        instanceSocketPath(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), name);
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<SingleInstance>(path);
}

// The program's folder, where no application object exists to tell it yet.
QString executableDir() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// What closing saves that needs nothing of the window system: the options, while the settings
// window shows. The placements stay as the sampling ticks stored them.
void saveWithoutDisplay(const frmMain& main, SettingsStore& store) {
    const frmSettings* settings = main.existingSettingsWindow();
    if (settings && settings->isVisible())
        settings->SaveOptions();
    store.sync();
}

} // namespace

int runApplication(int argc, char* argv[]) {
    const QStringList arguments = argumentList(argc, argv);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.action != CommandLine::Action::Run)
        return answer(arguments);

    const DisplayNames names =
        DisplayNames::fromEnvironment(commandLine.platform, commandLine.display);
    const QString platform = preferredPlatform(names);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
    // Why no display could be reached is told before the application object, and with it any
    // installed translator, exists.
    corvalo::initResources();
    QTranslator startupWording;
    loadOwnTranslation(startupWording, programLocale(), executableDir());
    installMessageFilter(names, &startupWording);

    // The application name becomes the windows' WM_CLASS ("corvalo", "Corvalo"), which the
    // desktop entry's StartupWMClass names; the desktop file name ties the windows to that
    // entry on Wayland. The settings file's place depends on neither.
    QApplication::setOrganizationName(QStringLiteral("Corvalo"));
    QApplication::setApplicationName(QStringLiteral("Corvalo"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    ArgumentVector qtArguments(commandLine.qtArguments);
    QApplication app(qtArguments.count(), qtArguments.values());
    startupFinished();
    useLightLook(!commandLine.style.isEmpty() || qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"));

    // Before any window exists: a second copy on this desktop brings the first forward, and
    // ends without touching the settings file that the first one writes.
    DisplayNames desktop = names;
    desktop.platform = QGuiApplication::platformName();
    std::unique_ptr<SingleInstance> instance =
        commandLine.newInstance ? nullptr : claimDesktop(desktop);
    if (instance && instance->start() == SingleInstance::Outcome::Forwarded)
        return 0;

    const Translations translations(programLocale(), QCoreApplication::applicationDirPath());
    QApplication::setWindowIcon(programIcon());

    LinuxPlatform platformLayer(LinuxPlatform::procRootFromEnvironment());
    SettingsStore store;
    frmMain main(platformLayer, store);
    SessionGuard guard(main);
    const DisplayLossGuard displayLoss([&main, &store] { saveWithoutDisplay(main, store); });
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::activationRequested, &main,
                         [&main] { bringToFront(main); });
    main.Form_Load();
    const int status = QApplication::exec();
    // Qt takes the windows down with requests that wait for the X server's replies, which a
    // stopped server holds for as long as it is stopped. What the program keeps is written
    // by then; the server drops the windows with the connection.
    if (!xServerAnswers(std::chrono::milliseconds(300))) {
        store.sync();
        instance.reset();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace corvalo
