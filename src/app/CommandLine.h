#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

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
    // The arguments to hand to QApplication: Qt reads "-name value" and "--name value" only, so
    // each "--name=value" (or "-name=value") of a Qt option is split in two here.
    QStringList qtArguments;
};

// Parses the arguments, program name first. Qt's own options (-platform, -display, -style ...)
// are accepted in each of their spellings and passed on in qtArguments.
CommandLine parseCommandLine(const QStringList& arguments);

// The arguments as Qt reads them: every Qt option with a value, given as "-name=value" or
// "--name=value", becomes "-name" (with the dashes as typed) and "value". Everything else,
// values of options written apart included, stays as it is.
QStringList splitQtOptionValues(const QStringList& arguments);

// An argc and argv made of arguments, alive as long as this object: QApplication keeps both and
// takes out the options it has read.
class ArgumentVector {
public:
    explicit ArgumentVector(const QStringList& arguments);
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    int& count() { return count_; }
    char** values() { return pointers_.data(); }

private:
    QList<QByteArray> bytes_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

} // namespace corvalo
