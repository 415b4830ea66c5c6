#pragma once

#include <QString>
#include <QStringList>

namespace corvalo {

// What the command line asks for. Help, version and mistakes are answered before any window
// system is touched, so they work where there is no display.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    QString output; // the help or version text (standard output), or the mistake (standard error)
    int exitCode = 0;
    // Qt's own -platform and -display, which name a display as the environment does.
    QString platform;
    QString display;
    QString style; // Qt's -style: the user's widget style, which the program then keeps
    // Start another copy even where one runs already on the same desktop.
    bool newInstance = false;
};

// Parses the arguments, program name first. Qt's own options (-platform, -display, -style ...)
// are accepted and left in place for QApplication.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace corvalo
