/*
 * Checks how the program reads its command line and how it picks, and complains about, a display
 * at start-up. The tests are table-driven: a data function fills rows, and the matching test
 * fetches each row's columns by name, calls the code and compares the result. Word lists go
 * through parseCommandLine, and its result is checked field by field, up to the ArgumentVector
 * built from it. The display half works on plain text and DisplayNames values, so it needs neither
 * a display server nor a broken plugin. The process environment is the one state shared between
 * rows; preferredPlatform changes it and puts it back before comparing.
 */
#include "app/CommandLine.h"
#include "app/DisplayStartup.h"

#include <QtTest>

using namespace corvalo;

// QTest::addColumn takes only types known to Qt's meta-type system, and both of these serve as
// column types below. The macro specializes a Qt template, so it has to stay at global scope, with
// the names fully qualified.
Q_DECLARE_METATYPE(corvalo::CommandLine::Action)
Q_DECLARE_METATYPE(corvalo::DisplayNames)

class tst_commandline : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs a test with its table by slot name plus "_data". Renaming one without the other
    // still compiles, but the test then runs without its columns and QFETCH fails.
    void parse_data();
    void parse();
    void runOptions_data();
    void runOptions();
    void qtArguments_data();
    void qtArguments();
    void helpListsEveryOption();
    void failureWording_data();
    void failureWording();
    void platformChatter_data();
    void platformChatter();
    void preferredPlatform_data();
    void preferredPlatform();
};

// Failing rows expect exit code 2 and no platform or display; the other rows expect 0. Messages
// are compared whole, so the closing newline and the quoting of the offending word are part of
// what is checked.
void tst_commandline::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // exact, or empty to skip
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    using A = CommandLine::Action;
    // A null QString compares equal to an empty one, so these columns accept either.
    const QString none;
    QTest::newRow("nothing") << QStringList{"corvalo"} << A::Run << 0 << none << none << none;
    QTest::newRow("--version") << QStringList{"corvalo", "--version"} << A::ShowVersion << 0
                               << "Corvalo 2.0\n"
                               << none << none;
    QTest::newRow("-v") << QStringList{"corvalo", "-v"} << A::ShowVersion << 0 << "Corvalo 2.0\n"
                        << none << none;
    // The help text is left unchecked here; helpListsEveryOption looks at its contents.
    QTest::newRow("--help") << QStringList{"corvalo", "--help"} << A::ShowHelp << 0 << none << none
                            << none;
    // The platform is expected to be empty although "-platform xcb" comes before "-h": a request
    // for help drops what was read earlier.
    QTest::newRow("-h wins over a Qt option") << QStringList{"corvalo", "-platform", "xcb", "-h"}
                                              << A::ShowHelp << 0 << none << none << none;
    QTest::newRow("unknown long option")
        << QStringList{"corvalo", "--bogus"} << A::Fail << 2
        << "corvalo: unknown option '--bogus'; see 'corvalo --help'\n"
        << none << none;
    // The message repeats the option with the dashes the user typed but without its value:
    // "-bogus=3" is reported as '-bogus'.
    QTest::newRow("unknown option as typed, value dropped")
        << QStringList{"corvalo", "-bogus=3"} << A::Fail << 2
        << "corvalo: unknown option '-bogus'; see 'corvalo --help'\n"
        << none << none;
    QTest::newRow("unknown short option") << QStringList{"corvalo", "-x"} << A::Fail << 2
                                          << "corvalo: unknown option '-x'; see 'corvalo --help'\n"
                                          << none << none;
    QTest::newRow("stray argument")
        << QStringList{"corvalo", "file.txt"} << A::Fail << 2
        << "corvalo: unexpected argument 'file.txt'; see 'corvalo --help'\n"
        << none << none;
    QTest::newRow("Qt option without its value")
        << QStringList{"corvalo", "-platform"} << A::Fail << 2
        << "corvalo: missing value after '-platform'; see 'corvalo --help'\n"
        << none << none;
    // Qt's own options reach QApplication untouched; -platform and -display name a display.
    QTest::newRow("Qt options") << QStringList{"corvalo", "-platform", "offscreen", "-display",
                                               ":5",      "-style",    "fusion",    "-reverse"}
                                << A::Run << 0 << none << "offscreen"
                                << ":5";
    // "-session" has to take "abc" as its value; read on its own, "abc" would be a stray argument
    // and the row would end in Fail.
    QTest::newRow("Qt options with two dashes and =")
        << QStringList{"corvalo", "--platform", "xcb", "--style=Fusion", "-session", "abc"}
        << A::Run << 0 << none << "xcb" << none;
    QTest::newRow("--platform= and -display=")
        << QStringList{"corvalo", "--platform=offscreen", "-display=:7"} << A::Run << 0 << none
        << "offscreen"
        << ":7";
    // An equals sign with nothing after it counts as a missing value, not as an empty one. The
    // message quotes the word with its "=", unlike the rows where the value is a separate word.
    QTest::newRow("Qt option with an empty value after =")
        << QStringList{"corvalo", "--platform="} << A::Fail << 2
        << "corvalo: missing value after '--platform='; see 'corvalo --help'\n"
        << none << none;
    // The empty word is present in the list, so checking that another argument follows is not
    // enough; it must also hold something.
    QTest::newRow("Qt option with an empty value apart")
        << QStringList{"corvalo", "-display", ""} << A::Fail << 2
        << "corvalo: missing value after '-display'; see 'corvalo --help'\n"
        << none << none;
    // Only the action and the exit code are fixed here. The empty output column makes parse() skip
    // the wording.
    QTest::newRow("Qt flag given a value")
        << QStringList{"corvalo", "--reverse=yes"} << A::Fail << 2 << none << none << none;
}

void tst_commandline::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    const CommandLine result = parseCommandLine(arguments);
    QCOMPARE(result.action, action);
    QCOMPARE(result.exitCode, exitCode);
    // Empty means "not checked", so a row cannot use this column to demand that nothing is
    // printed.
    if (!output.isEmpty())
        QCOMPARE(result.output, output);
    QCOMPARE(result.platform, platform);
    QCOMPARE(result.display, display);
}

void tst_commandline::runOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("newInstance");
    QTest::addColumn<QString>("style");
    QTest::newRow("nothing asked") << QStringList{"corvalo"} << false << QString();
    QTest::newRow("--new-instance")
        << QStringList{"corvalo", "--new-instance"} << true << QString();
    QTest::newRow("-new-instance") << QStringList{"corvalo", "-new-instance"} << true << QString();
    // The program's own flag sits between two Qt options that take values, so it must neither
    // swallow "-style" nor be taken for the value of "-platform".
    QTest::newRow("among Qt options")
        << QStringList{"corvalo", "-platform", "xcb", "--new-instance", "-style", "Windows"} << true
        << "Windows";
    QTest::newRow("--style=") << QStringList{"corvalo", "--style=Fusion"} << false << "Fusion";
}

void tst_commandline::runOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, newInstance);
    QFETCH(QString, style);
    const CommandLine result = parseCommandLine(arguments);
    // QCOMPARE returns from the test when it fails, so a rejected command line is reported as such
    // before its other fields are looked at.
    QCOMPARE(result.action, CommandLine::Action::Run);
    QCOMPARE(result.newInstance, newInstance);
    QCOMPARE(result.style, style);
}

// What QApplication is given: Qt reads "-name value" and "--name value" only, so an option it
// would otherwise skip in silence ("--platform=offscreen" running on xcb) reaches it split.
void tst_commandline::qtArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("qtArguments");
    QTest::newRow("nothing") << QStringList{"corvalo"} << QStringList{"corvalo"};
    // Options already written apart pass through word for word, with one dash or two as typed.
    QTest::newRow("apart, kept") << QStringList{"corvalo", "-platform", "xcb", "--style", "Fusion"}
                                 << QStringList{"corvalo", "-platform", "xcb", "--style", "Fusion"};
    QTest::newRow("--platform=") << QStringList{"corvalo", "--platform=offscreen"}
                                 << QStringList{"corvalo", "--platform", "offscreen"};
    QTest::newRow("-display= and --qwindowgeometry=")
        << QStringList{"corvalo", "-display=:3", "--qwindowgeometry=200x100+0+0"}
        << QStringList{"corvalo", "-display", ":3", "--qwindowgeometry", "200x100+0+0"};
    // The split is at the first "=" only: "--qwindowtitle=a=b" becomes "--qwindowtitle" and "a=b".
    // Splitting at the last one would give an option named "--qwindowtitle=a".
    QTest::newRow("value keeps its own =") << QStringList{"corvalo", "--qwindowtitle=a=b"}
                                           << QStringList{"corvalo", "--qwindowtitle", "a=b"};
    // The word after an option that takes a value is that value, whatever it looks like. Splitting
    // "--platform=x" here would make the title "--platform" and leave a stray "x".
    QTest::newRow("value apart that looks like an option")
        << QStringList{"corvalo", "-qwindowtitle", "--platform=x"}
        << QStringList{"corvalo", "-qwindowtitle", "--platform=x"};
    // The program's own "--new-instance" is not removed from the list, and "-reverse", which takes
    // no value, stays a single word. Only "-style=Windows" is split.
    QTest::newRow("own options and flags untouched")
        << QStringList{"corvalo", "--new-instance", "-reverse", "-style=Windows"}
        << QStringList{"corvalo", "--new-instance", "-reverse", "-style", "Windows"};
}

void tst_commandline::qtArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, qtArguments);
    const CommandLine result = parseCommandLine(arguments);
    QCOMPARE(result.action, CommandLine::Action::Run);
    QCOMPARE(result.qtArguments, qtArguments);

    // The vector QApplication gets holds the same words, ended by a null pointer.
    ArgumentVector vector(result.qtArguments);
    // The count leaves out the closing null pointer, as argc does.
    QCOMPARE(vector.count(), int(qtArguments.size()));
    for (int i = 0; i < vector.count(); ++i)
        QCOMPARE(QString::fromLocal8Bit(vector.values()[i]), qtArguments.at(i));
    // Index count() is one past the last word, the place where argv must hold a null pointer.
    QCOMPARE(vector.values()[vector.count()], nullptr);
}

// A substring check against a list kept by hand: a new option has to be added below before this
// test notices that the help leaves it out.
void tst_commandline::helpListsEveryOption() {
    const QString help =
        parseCommandLine({QStringLiteral("corvalo"), QStringLiteral("--help")}).output;
    QVERIFY2(help.startsWith(QStringLiteral("Usage: corvalo [options]\n")), qPrintable(help));
    for (const char* option :
         {"-h, --help", "-v, --version", "--new-instance", "-platform", "-display", "-style"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // Qt's options are named in the closing note, not listed one by one.
    QVERIFY(!help.contains(QLatin1String("--qwindowgeometry")));
}

// ---- why the window system could not be reached --------------------------------------------

namespace {

// These texts copy the wording of Qt's own messages. "Could not find" means that the plugin is
// absent; "could not load ... even though it was found" means that it is there but did not start.
// The expected lines below differ between the two.
const QString kNotFound = QStringLiteral(R"(Could not find the Qt platform plugin "bogus" in "")");
const QString kXcbFailed = QStringLiteral(
    R"(Could not load the Qt platform plugin "xcb" in "" even though it was found.)");
// The last line matters to the tests: rows that expect a list of available plugins expect the
// names from here, without the full stop.
const QString kNoPlugin = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: wayland-egl, minimal, offscreen, xcb.\n");

// Takes the X display, the Wayland display and the platform, in that order. All three are strings,
// so swapped arguments would still compile.
DisplayNames names(const QString& display, const QString& wayland, const QString& platform) {
    DisplayNames result;
    result.display = display;
    result.waylandDisplay = wayland;
    result.platform = platform;
    return result;
}

} // namespace

// Each row gives the names in force, the messages in the order Qt issued them, the fatal text, and
// the exact lines the user should see. The order of the messages counts, since a complaint belongs
// to the plugin named after it.
void tst_commandline::failureWording_data() {
    QTest::addColumn<DisplayNames>("names");
    QTest::addColumn<QStringList>("qtMessages");
    QTest::addColumn<QString>("fatal");
    QTest::addColumn<QStringList>("lines");
    const QString noDisplay = QStringLiteral(
        "corvalo: cannot open a display; start it from a desktop session (DISPLAY or "
        "WAYLAND_DISPLAY must name a running display server)");
    // With no display named at all, the advice about the desktop session replaces the plugin
    // details, although Qt did complain about xcb.
    QTest::newRow("nothing named")
        << names({}, {}, {}) << QStringList{"could not connect to display ", kXcbFailed}
        << kNoPlugin << QStringList{noDisplay};
    // Nothing explains the failure beyond the missing plugin, so a second line lists the plugins
    // that could be asked for.
    QTest::newRow("unknown platform")
        << names({}, {}, "bogus") << QStringList{kNotFound} << kNoPlugin
        << QStringList{R"(corvalo: could not load the Qt platform plugin "bogus")",
                       "corvalo: available platform plugins: wayland-egl, minimal, offscreen, xcb"};
    // The complaint before the plugin message becomes the reason after the colon. With a reason to
    // show, no list of plugins is expected.
    QTest::newRow("X server not there")
        << names(":99", {}, {}) << QStringList{"could not connect to display :99", kXcbFailed}
        << kNoPlugin
        << QStringList{
               R"(corvalo: could not load the Qt platform plugin "xcb": could not connect to display :99)"};
    // The reason continues a sentence, so its first letter is lowered: "Failed to create
    // wl_display" becomes "failed to create wl_display".
    QTest::newRow("Wayland compositor not there")
        << names({}, "wayland-9", "wayland")
        << QStringList{"Failed to create wl_display (No such file or directory)",
                       R"(Could not load the Qt platform plugin "wayland" in "" even though it was found.)"}
        << kNoPlugin
        << QStringList{
               R"(corvalo: could not load the Qt platform plugin "wayland": failed to create wl_display (No such file or directory))"};
    // Qt gave no complaint before naming xcb, so the line ends without a reason and the plugin
    // list follows, as for an unknown platform.
    QTest::newRow("plugin found but a library is missing")
        << names(":0", {}, {}) << QStringList{kXcbFailed} << kNoPlugin
        << QStringList{R"(corvalo: could not load the Qt platform plugin "xcb")",
                       "corvalo: available platform plugins: wayland-egl, minimal, offscreen, xcb"};
    // Qt tries each plugin of its list in turn and names each after its own complaint.
    QTest::newRow("Wayland session, neither compositor nor X server")
        << names({}, "wayland-9", {})
        << QStringList{"Failed to create wl_display (No such file or directory)",
                       R"(Could not load the Qt platform plugin "wayland" in "" even though it was found.)",
                       "could not connect to display ", kXcbFailed}
        << kNoPlugin
        << QStringList{
               "corvalo: could not start on a display: tried wayland (failed to create wl_display "
               "(No such file or directory)) and xcb (could not connect to display)"};
    // The attempts are reported in the order of the messages, xcb first. A wayland plugin that is
    // not found gets the name of the package to install.
    QTest::newRow("X server gone, Wayland plugin not installed")
        << names(":99", "wayland-0", {})
        << QStringList{"could not connect to display :99", kXcbFailed,
                       R"(Could not find the Qt platform plugin "wayland" in "")"}
        << kNoPlugin
        << QStringList{"corvalo: could not start on a display: tried xcb (could not connect to "
                       "display :99) and wayland (plugin not installed; install qt6-wayland)"};
    // Three outcomes side by side: bogus is not found and has no package to suggest, xcb is found
    // but gives no reason, and wayland is not found but has a package. The names are joined by a
    // comma, with "and" before the last.
    QTest::newRow("three tried, one unknown, one silent")
        << names(":0", {}, "bogus;xcb;wayland")
        << QStringList{kNotFound, kXcbFailed,
                       R"(Could not find the Qt platform plugin "wayland" in "")"}
        << kNoPlugin
        << QStringList{"corvalo: could not start on a display: tried bogus (no such plugin), xcb "
                       "(plugin would not load) and wayland (plugin not installed; install "
                       "qt6-wayland)"};
    // Qt 6.8 warns of a locale the C library does not have before it loads any platform.
    QTest::newRow("locale notice before an unknown plugin")
        << names({}, {}, "bogus")
        << QStringList{R"(Detected locale "C" with character encoding "ANSI_X3.4-1968", which is not UTF-8.)"
                       "\nQt depends on a UTF-8 locale, and has switched to \"C.UTF-8\" instead.",
                       kNotFound}
        << kNoPlugin
        << QStringList{R"(corvalo: could not load the Qt platform plugin "bogus")",
                       "corvalo: available platform plugins: wayland-egl, minimal, offscreen, xcb"};
    // A single attempt keeps the "could not load" form instead of "tried ...". The hint to install
    // the package counts as a reason, so no plugin list follows.
    QTest::newRow("only Wayland tried, plugin not installed")
        << names({}, "wayland-0", {})
        << QStringList{R"(Could not find the Qt platform plugin "wayland" in "")"} << kNoPlugin
        << QStringList{
               R"(corvalo: could not load the Qt platform plugin "wayland": plugin not installed; install qt6-wayland)"};
    // A fatal text that has nothing to do with plugins is passed on with the program's prefix, but
    // only its first line: "Details." is dropped.
    QTest::newRow("some other fatal error")
        << names(":0", {}, {}) << QStringList{} << QStringLiteral("Something broke.\nDetails.")
        << QStringList{"corvalo: Something broke."};
}

void tst_commandline::failureWording() {
    QFETCH(DisplayNames, names);
    QFETCH(QStringList, qtMessages);
    QFETCH(QString, fatal);
    QFETCH(QStringList, lines);
    QCOMPARE(startupFailureLines(names, qtMessages, fatal), lines);
}

void tst_commandline::platformChatter_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("chatter");
    QTest::newRow("xcb warning") << int(QtWarningMsg) << "qt.qpa.xcb" << true;
    QTest::newRow("plugin note") << int(QtInfoMsg) << "qt.qpa.plugin" << true;
    QTest::newRow("bare category") << int(QtDebugMsg) << "qt.qpa" << true;
    // Same category as the first row, so severity alone decides: an error must not be treated as
    // chatter.
    QTest::newRow("xcb error") << int(QtCriticalMsg) << "qt.qpa.xcb" << false;
    QTest::newRow("program's own warning") << int(QtWarningMsg) << "default" << false;
    // "qt.qpainter" also begins with "qt.qpa", so a bare prefix test would wrongly match it. The
    // category has to end there, as in the bare row above, or go on with a dot.
    QTest::newRow("look-alike category") << int(QtWarningMsg) << "qt.qpainter" << false;
}

void tst_commandline::platformChatter() {
    QFETCH(int, type);
    QFETCH(QString, category);
    QFETCH(bool, chatter);
    const QByteArray name = category.toLatin1();
    QCOMPARE(isPlatformChatter(static_cast<QtMsgType>(type), name.constData()), chatter);
}

// Which platform start-up asks Qt for, from the environment and Qt's own options: xcb wherever an
// X display is at hand, XWayland included, unless the user named a platform.
void tst_commandline::preferredPlatform_data() {
    QTest::addColumn<QString>("display");        // DISPLAY
    QTest::addColumn<QString>("waylandDisplay"); // WAYLAND_DISPLAY
    QTest::addColumn<QString>("qpaPlatform");    // QT_QPA_PLATFORM
    QTest::addColumn<QString>("platformOption"); // -platform
    QTest::addColumn<QString>("displayOption");  // -display
    QTest::addColumn<QString>("platform");
    const QString none;
    QTest::newRow("X display") << ":0" << none << none << none << none << "xcb";
    // XWayland first; the compositor itself where X cannot be reached.
    QTest::newRow("Wayland with XWayland") << ":0"
                                           << "wayland-0" << none << none << none << "xcb;wayland";
    QTest::newRow("Wayland only") << none << "wayland-0" << none << none << none << "wayland";
    // The empty expectation means that the function makes no choice of its own; it does not hand
    // the user's value back.
    QTest::newRow("user's choice") << ":0"
                                   << "wayland-0"
                                   << "wayland" << none << none << none;
    QTest::newRow("user's list") << ":0"
                                 << "wayland-0"
                                 << "wayland;xcb" << none << none << none;
    QTest::newRow("-platform wins") << ":0"
                                    << "wayland-0" << none << "wayland" << none << none;
    // DISPLAY is unset here, yet "-display :1" counts as an X display, which turns "wayland" into
    // "xcb;wayland".
    QTest::newRow("-display names X") << none << "wayland-0" << none << none << ":1"
                                      << "xcb;wayland";
    QTest::newRow("nothing") << none << none << none << none << none << none;
}

void tst_commandline::preferredPlatform() {
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, platformOption);
    QFETCH(QString, displayOption);
    QFETCH(QString, platform);
    // Empty stands for unset in both directions: qgetenv returns an empty array for an unset
    // variable, and this lambda then removes the variable instead of setting it to an empty
    // string.
    const auto setOrClear = [](const char* name, const QString& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    const QByteArray saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"),
                                qgetenv("QT_QPA_PLATFORM")};
    setOrClear("DISPLAY", display);
    setOrClear("WAYLAND_DISPLAY", waylandDisplay);
    setOrClear("QT_QPA_PLATFORM", qpaPlatform);
    // Has to run between setting and restoring the variables, because it reads them while the
    // row's values are in place.
    const DisplayNames names = DisplayNames::fromEnvironment(platformOption, displayOption);
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
    // this row's values in the environment.
    setOrClear("DISPLAY", QString::fromLocal8Bit(saved[0]));
    setOrClear("WAYLAND_DISPLAY", QString::fromLocal8Bit(saved[1]));
    setOrClear("QT_QPA_PLATFORM", QString::fromLocal8Bit(saved[2]));
    // The qualification is needed: inside this class the plain name finds the test slot, which
    // takes no arguments. The environment is already restored, so the answer has to come from
    // names alone.
    QCOMPARE(corvalo::preferredPlatform(names), platform);
}

// Creates no application object, so no platform plugin is loaded and the tests run without a
// display.
QTEST_APPLESS_MAIN(tst_commandline)
#include "tst_commandline.moc"
