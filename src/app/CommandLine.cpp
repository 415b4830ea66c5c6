#include "app/CommandLine.h"

#include "Version.h"
#include "ui/ProgramLocale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace corvalo {

namespace {

constexpr int kUsageError = 2;

const QString kProgram = QStringLiteral("corvalo");

// The answers are translated when a core application with translators exists; before that
// they stay in English.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// The options QGuiApplication, QApplication and the xcb platform take for themselves. They are
// declared so that the parser lets them through; QApplication removes them from argv later.
constexpr std::array kQtOptionsWithValue{
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "session",
    "display",
    "geometry",
    "title",
    "icon",
    "name",
    "visual",
    "style",
    "stylesheet",
    "qmljsdebugger",
};
constexpr std::array kQtFlags{"reverse", "widgetcount", "nograb", "dograb"};

bool takesValue(const QString& name) {
    return std::any_of(kQtOptionsWithValue.begin(), kQtOptionsWithValue.end(),
                       [&name](const char* option) { return name == QLatin1String(option); });
}

// The option's name without its dashes and without any "=value"; empty for a non-option.
QString optionName(const QString& argument, qsizetype* dashes) {
    *dashes = 0;
    while (*dashes < 2 && *dashes < argument.size() && argument.at(*dashes) == QLatin1Char('-'))
        ++*dashes;
    if (*dashes == 0 || argument.size() == *dashes)
        return {};
    return argument.mid(*dashes).section(QLatin1Char('='), 0, 0);
}

// The first Qt option given an empty value ("-platform=", "--display ''"), as typed.
QString emptyQtValue(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        qsizetype dashes = 0;
        const QString name = optionName(argument, &dashes);
        if (name.isEmpty() || !takesValue(name))
            continue;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals >= 0 && equals == argument.size() - 1)
            return argument;
        if (equals < 0 && ++i < arguments.size() && arguments.at(i).isEmpty())
            return argument;
    }
    return {};
}

void addQtOptions(QCommandLineParser& parser) {
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The option as the user typed it ("--bogus", "-bogus"), without any "=value".
QString asTyped(const QStringList& arguments, const QString& name) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        qsizetype dashes = 0;
        while (dashes < option.size() && option.at(dashes) == QLatin1Char('-'))
            ++dashes;
        if (dashes > 0 && option.mid(dashes) == name)
            return option;
    }
    return QStringLiteral("--") + name;
}

CommandLine mistake(const QString& what) {
    CommandLine result;
    result.action = CommandLine::Action::Fail;
    result.exitCode = kUsageError;
    result.output = kProgram + QStringLiteral(": ") +
                    Texts::tr("%1; see '%2 --help'").arg(what, kProgram) + QLatin1Char('\n');
    return result;
}

// Qt's translations quote a name as '-platform' or "-platform"; the program's own texts use the
// quotation marks of their language.
QString requoted(const QString& text) {
    static const QRegularExpression quoted(QStringLiteral(R"re((['"])([^'"]*)\1)re"));
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(text)) {
        result += text.mid(from, match.capturedStart() - from);
        result += Texts::tr("'%1'", "a name quoted in this language's quotation marks")
                      .arg(match.captured(2));
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

// Qt's parse error ("Missing value after '-platform'.") in the program's own style: lower case,
// where the language does not begin nouns with a capital, and its own quotation marks.
QString plainError(QString text) {
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty() && programLocale().language() != QLocale::German)
        text[0] = text.at(0).toLower();
    return requoted(text);
}

QString helpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Without an application object the parser cannot know the program's name.
    text.replace(QStringLiteral("<executable_name>"), kProgram);
    text +=
        QLatin1Char('\n') +
        Texts::tr("Qt's own options, such as -platform, -display and -style, are passed on to Qt;\n"
                  "each may be written -name value, --name value or --name=value.\n");
    return text;
}

} // namespace

QStringList splitQtOptionValues(const QStringList& arguments) {
    QStringList result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        result << argument;
        if (i == 0 || argument == QLatin1String("--"))
            continue;
        qsizetype dashes = 0;
        const QString name = optionName(argument, &dashes);
        if (name.isEmpty() || !takesValue(name))
            continue;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0) {
            // The value follows apart; it is never an option itself, whatever it looks like.
            if (i + 1 < arguments.size())
                result << arguments.at(++i);
            continue;
        }
        result.last() = argument.left(equals);
        result << argument.mid(equals + 1);
    }
    return result;
}

ArgumentVector::ArgumentVector(const QStringList& arguments) {
    for (const QString& argument : arguments)
        bytes_ << argument.toLocal8Bit();
    for (QByteArray& argument : bytes_)
        pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    count_ = static_cast<int>(bytes_.size());
}

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform, -style), and so may ours be.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        Texts::tr("Shows CPU, physical-memory and virtual-memory use in one scrolling graph."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  Texts::tr("Shows this help and exits."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     Texts::tr("Shows the version and exits."));
    const QCommandLineOption newInstance(
        QStringLiteral("new-instance"),
        Texts::tr(
            "Starts another copy even if one runs already; otherwise the running copy comes to "
            "the front and this one exits."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(newInstance);
    addQtOptions(parser);

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return mistake(
                Texts::tr("unknown option '%1'").arg(asTyped(arguments, unknown.constFirst())));
        return mistake(plainError(parser.errorText()));
    }
    if (parser.isSet(help)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowHelp;
        result.output = helpText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowVersion;
        result.output = QStringLiteral("Corvalo %1\n").arg(QLatin1String(kVersion));
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return mistake(
            Texts::tr("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    // An empty name would leave Qt to guess, which is not what was asked for.
    const QString empty = emptyQtValue(arguments);
    if (!empty.isEmpty())
        return mistake(Texts::tr("missing value after '%1'").arg(empty));

    CommandLine result;
    result.platform = parser.value(QStringLiteral("platform"));
    result.display = parser.value(QStringLiteral("display"));
    result.style = parser.value(QStringLiteral("style"));
    result.newInstance = parser.isSet(newInstance);
    result.qtArguments = splitQtOptionValues(arguments);
    return result;
}

} // namespace corvalo
