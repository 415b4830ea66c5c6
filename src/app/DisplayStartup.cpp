/*
 * Turns what Qt says during startup into a few lines on standard error when it cannot start, and
 * filters Qt's messages afterwards. installMessageFilter() puts filterMessage() in Qt's path, and
 * one process-wide FilterState holds messages back from then on. A fatal one goes to
 * failStartup(), where startupFailureLines() pairs failed plugins with their reasons through
 * platformAttempts(), and the process ends. startupFinished() instead replays what was held
 * through passOn(), which later messages take directly. DisplayNames gathers what the user named,
 * and preferredPlatform() makes the list of platforms from it.
 */
#include "app/DisplayStartup.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace corvalo {

namespace {

const QString kPrefix = QStringLiteral("corvalo: ");

// Qt names the plugin it gave up on in one of these two forms.
const QRegularExpression kPluginMessage(
    QStringLiteral(R"re(^Could not (find|load) the Qt platform plugin "([^"]*)")re"));
// The list may run over several lines. The lazy capture leaves out a closing full stop and space:
// "Available platform plugins are: xcb, wayland." gives "xcb, wayland".
const QRegularExpression
    kAvailablePlugins(QStringLiteral(R"(Available platform plugins are:\s*(.*?)\.?\s*$)"),
                      QRegularExpression::DotMatchesEverythingOption);

// Qt's notice that the C library's locale is not UTF-8, given as the application object is
// made, whatever the platform: it is no reason why a platform failed.
const QRegularExpression
    kLocaleNotice(QStringLiteral(R"(^Detected locale ".*" with character encoding)"));

QString firstLine(const QString& text) {
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Qt's sentence ends up after a colon or inside brackets, so it must not start with a capital.
QString lowerFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// The lines are written before the application object, and so before any translator installed
// into it, exists: they ask the translator they are given themselves.
const char* const kContext = "DisplayStartup";

class Wording {
public:
    explicit Wording(const QTranslator* translator) : translator_(translator) {}

    // An empty translation counts as none, so a missing entry or a null translator gives the
    // English source text.
    QString operator()(const char* source) const {
        const QString translated =
            translator_ ? translator_->translate(kContext, source) : QString();
        return translated.isEmpty() ? QString::fromUtf8(source) : translated;
    }

private:
    const QTranslator* translator_;
};

} // namespace

DisplayNames DisplayNames::fromEnvironment(const QString& platformOption,
                                           const QString& displayOption) {
    DisplayNames names;
    // An option wins over its environment variable; an unset variable and an empty one come out
    // the same.
    names.display = displayOption.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayOption;
    names.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    names.platform =
        platformOption.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platformOption;
    return names;
}

bool DisplayNames::namesAny() const {
    return !display.isEmpty() || !waylandDisplay.isEmpty() || !platform.isEmpty();
}

QString preferredPlatform(const DisplayNames& names) {
    if (!names.platform.isEmpty())
        return {};
    // With both displays named this gives "xcb;wayland", with one of them just that name, and with
    // neither an empty string.
    QStringList platforms;
    if (!names.display.isEmpty())
        platforms << QStringLiteral("xcb");
    if (!names.waylandDisplay.isEmpty())
        platforms << QStringLiteral("wayland");
    return platforms.join(QLatin1Char(';'));
}

bool isPlatformChatter(QtMsgType type, const char* category) {
    if (type == QtCriticalMsg || type == QtFatalMsg || category == nullptr)
        return false;
    // The dot is part of the test, so "qt.qpa.xcb" matches while a category such as "qt.qpainter"
    // does not.
    const QByteArray name(category);
    return name == "qt.qpa" || name.startsWith("qt.qpa.");
}

namespace {

// One platform plugin that Qt gave up on, and what it said first.
struct PlatformAttempt {
    QString plugin;
    bool installed = true;
    QString reason;
};

// Qt reports each plugin it gave up on right after that plugin's own complaints, so a complaint
// belongs to the plugin named next.
QList<PlatformAttempt> platformAttempts(const QStringList& qtMessages) {
    QList<PlatformAttempt> attempts;
    QString reason;
    for (const QString& message : qtMessages) {
        const QRegularExpressionMatch match = kPluginMessage.match(message);
        if (match.hasMatch()) {
            // "load" means the plugin was found but failed, "find" that it is not there at all.
            attempts.append({match.captured(2), match.captured(1) == QLatin1String("load"),
                             lowerFirst(reason)});
            // Without this the next plugin would inherit this one's complaint.
            reason.clear();
        } else if (reason.isEmpty() && !kLocaleNotice.match(message).hasMatch()) {
            // The first complaint with any text is kept and later ones are passed over until a
            // plugin is named. Complaints after the last named plugin belong to no attempt and are
            // dropped.
            reason = firstLine(message);
        }
    }
    return attempts;
}

// The Debian package that brings a platform plugin, where the program knows it.
QString packageOf(const QString& plugin) {
    // Matched by prefix, so that variants such as "wayland-egl" count too.
    if (plugin.startsWith(QLatin1String("wayland")))
        return QStringLiteral("qt6-wayland");
    if (plugin == QLatin1String("xcb"))
        return QStringLiteral("libqt6gui6");
    return {};
}

QString missingPlugin(const PlatformAttempt& attempt, const Wording& say) {
    const QString package = packageOf(attempt.plugin);
    if (package.isEmpty())
        return say(QT_TRANSLATE_NOOP("DisplayStartup", "no such plugin"));
    return say(QT_TRANSLATE_NOOP("DisplayStartup", "plugin not installed; install %1"))
        .arg(package);
}

QString whyFailed(const PlatformAttempt& attempt, const Wording& say) {
    if (!attempt.installed)
        return missingPlugin(attempt, say);
    if (!attempt.reason.isEmpty())
        return attempt.reason;
    return say(QT_TRANSLATE_NOOP("DisplayStartup", "plugin would not load"));
}

// "tried xcb (why) and wayland (why)", in the order Qt tried them.
QString triedLine(const QList<PlatformAttempt>& attempts, const Wording& say) {
    QStringList tried;
    for (const PlatformAttempt& attempt : attempts)
        tried << QStringLiteral("%1 (%2)").arg(attempt.plugin, whyFailed(attempt, say));
    // Needs at least one attempt; the caller comes here with two or more. Three give "a (why), b
    // (why) and c (why)".
    const QString last = tried.takeLast();
    const QString list = say(QT_TRANSLATE_NOOP("DisplayStartup", "%1 and %2"))
                             .arg(tried.join(say(QT_TRANSLATE_NOOP("DisplayStartup", ", "))), last);
    return kPrefix +
           say(QT_TRANSLATE_NOOP("DisplayStartup", "could not start on a display: tried %1"))
               .arg(list);
}

} // namespace

QStringList startupFailureLines(const DisplayNames& names, const QStringList& qtMessages,
                                const QString& fatalMessage, const QTranslator* translator) {
    const Wording say(translator);
    if (!names.namesAny())
        return {kPrefix + say(QT_TRANSLATE_NOOP("DisplayStartup",
                                                "cannot open a display; start it from a desktop "
                                                "session (DISPLAY or WAYLAND_DISPLAY must name a "
                                                "running display server)"))};

    const QList<PlatformAttempt> attempts = platformAttempts(qtMessages);
    if (attempts.size() > 1)
        return {triedLine(attempts, say)};
    // Qt failed without naming a plugin: its fatal message leads, followed by the first thing it
    // said before that, if there was any.
    if (attempts.isEmpty()) {
        QStringList lines{kPrefix + firstLine(fatalMessage)};
        const auto said =
            std::find_if(qtMessages.begin(), qtMessages.end(),
                         [](const QString& text) { return !firstLine(text).isEmpty(); });
        if (said != qtMessages.end())
            lines << kPrefix + firstLine(*said);
        return lines;
    }

    const PlatformAttempt& attempt = attempts.constFirst();
    const QString failed =
        say(QT_TRANSLATE_NOOP("DisplayStartup", "could not load the Qt platform plugin \"%1\""))
            .arg(attempt.plugin);
    const char* const because = QT_TRANSLATE_NOOP("DisplayStartup", "%1: %2");
    // Both values go into one arg() call, so a "%1" inside Qt's own words is not taken for a
    // placeholder.
    if (!attempt.reason.isEmpty())
        return {kPrefix + say(because).arg(failed, attempt.reason)};
    if (!attempt.installed && !packageOf(attempt.plugin).isEmpty())
        return {kPrefix + say(because).arg(failed, missingPlugin(attempt, say))};
    // Neither a reason nor a known package is at hand, as with a mistyped platform name, so the
    // plugins Qt does have are the best help.
    QStringList lines{kPrefix + failed};
    const QRegularExpressionMatch available = kAvailablePlugins.match(fatalMessage);
    if (available.hasMatch() && !available.captured(1).isEmpty())
        lines << kPrefix +
                     say(QT_TRANSLATE_NOOP("DisplayStartup", "available platform plugins: %1"))
                         .arg(available.captured(1));
    return lines;
}

namespace {

// The category is copied because the context Qt hands over is good only during the handler call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct FilterState {
    QtMessageHandler qtHandler = nullptr;
    DisplayNames names;
    const QTranslator* translator = nullptr;
    bool starting = true;
    QList<HeldMessage> held;
};

// A Qt message handler is a plain function with no data of its own, so its state has to be
// reachable from here.
FilterState& filterState() {
    static FilterState state;
    return state;
}

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!isPlatformChatter(type, context.category))
        filterState().qtHandler(type, context, text);
}

[[noreturn]] void failStartup(const QString& fatalMessage) {
    QStringList messages;
    // Debug messages are left out, or one could be taken for the reason a plugin failed.
    for (const HeldMessage& message : filterState().held)
        if (message.type != QtDebugMsg)
            messages << message.text;
    for (const QString& line :
         startupFailureLines(filterState().names, messages, fatalMessage, filterState().translator))
        std::fprintf(stderr, "%s\n", qPrintable(line));
    // Qt is half constructed; nothing of it may run again.
    std::_Exit(1);
}

void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    FilterState& state = filterState();
    if (!state.starting) {
        passOn(type, context, text);
        return;
    }
    // Does not return, so a fatal message is never held.
    if (type == QtFatalMsg)
        failStartup(text);
    state.held.append({type, QByteArray(context.category), text});
}

} // namespace

void installMessageFilter(const DisplayNames& names, const QTranslator* translator) {
    FilterState& state = filterState();
    state.names = names;
    state.translator = translator;
    state.starting = true;
    state.held.clear();
    // Installed last, with the state ready. While starting is true the filter does not use
    // qtHandler, which is set only once this call returns. Call this once per process: a second
    // call would get filterMessage() back as the handler to pass on to, and passOn() would end up
    // calling itself.
    state.qtHandler = qInstallMessageHandler(filterMessage);
}

void startupFinished() {
    FilterState& state = filterState();
    // Cleared before the replay, so that a message arising during it is passed on rather than held
    // with nobody left to release it.
    state.starting = false;
    const QList<HeldMessage> held = std::move(state.held);
    state.held.clear();
    for (const HeldMessage& message : held) {
        // File, line and function were not kept, so the replayed context carries the category
        // alone; it points into the local list, which outlives the call.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        passOn(message.type, context, message.text);
    }
}

} // namespace corvalo
