/*
 * Checks that the program's texts come out in the user's language, fit their controls and write
 * numbers in one locale. Helpers walk the live widgets of a window and return its texts, its
 * figures or the reasons a text is cut, where an empty result means nothing is wrong. The window
 * tests that depend on number format set the default QLocale first, the translated ones then set
 * up Translations, and only after that does MainWindowFixture build the windows the helpers read.
 * Command line and start-up messages are compared as plain strings, without a window. The default
 * locale is shared by the whole process, so it is put back after each test row.
 */
#include "app/CommandLine.h"
#include "app/DisplayStartup.h"
#include "app/Translations.h"
#include "help/frmHelp.h"
#include "support/MainWindowFixture.h"
#include "ui/TurnedTitle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace corvalo;
using namespace corvalo::test;

namespace {

// Why a text does not fit in its control, or nothing when it does.
QString labelClipping(const QLabel& label) {
    // A label that shows a picture or nothing has no text to measure.
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return {};
    const QRect room = label.contentsRect();
    const QFontMetrics metrics(label.font());
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    // The height of 100000 leaves the text free to grow downwards, so a wrapped text breaks at the
    // label's real width and shows its overflow as height, while an unwrapped one shows it as
    // width. With a room of 100x16, a needed 100x17 still passes and 100x18 is reported.
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, label.text());
    // Qt's bounding box counts one pixel row below the descent that the label's own sizing
    // leaves out; a line of text cut off is a whole line spacing more.
    if (needed.width() > room.width() || needed.height() > room.height() + 1)
        return QStringLiteral("%1x%2 in %3x%4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    return {};
}

// Compares the width of the text on one line with the contents rectangle the style leaves inside
// the button. Height is not looked at.
QString buttonClipping(const QAbstractButton& button) {
    if (button.text().isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // The style keeps room for the indicator in a check box but for the bevel in a push button, so
    // the two need different sub-elements. Any button that is not a QCheckBox is measured as a
    // push button.
    const bool check = qobject_cast<const QCheckBox*>(&button) != nullptr;
    const QRect room = button.style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, &button);
    const int needed = QFontMetrics(button.font()).horizontalAdvance(button.text());
    if (needed > room.width())
        return QStringLiteral("%1 px in %2 px").arg(needed).arg(room.width());
    return {};
}

// Asks the style where it would draw the title and reports one that is wider than that place or
// reaches beyond the box.
QString groupClipping(const QGroupBox& group) {
    if (group.title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    // The style works out the label's place from the option alone, so the option has to say that
    // the box has a label and a frame.
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, &group);
    const int needed = QFontMetrics(group.font()).horizontalAdvance(group.title());
    // QRect::right() is the last column inside the rectangle. In a group 200 px wide, a label from
    // 10 to 199 still fits, and one ending at 200 is already outside.
    if (needed > label.width() || label.right() >= group.width())
        return QStringLiteral("%1 px, label %2..%3 in %4 px")
            .arg(needed)
            .arg(label.left())
            .arg(label.right())
            .arg(group.width());
    return {};
}

// Every text of the window and of the controls in it that would be cut.
QStringList clippedTexts(const QWidget& window) {
    QStringList clipped;
    // Drops empty reasons, so the loops below can pass on the result of each check without testing
    // it. One widget may be noted more than once, for different reasons.
    const auto note = [&clipped](const QWidget* widget, const QString& text, const QString& why) {
        if (!why.isEmpty())
            clipped << QStringLiteral("%1 \"%2\": %3").arg(widget->objectName(), text, why);
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
        note(label, label->text(), labelClipping(*label));
    // A text that grew its label or check box still lies inside the frame or window that
    // holds it. (The help window's Close button lies outside its window by design.)
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const auto* check = qobject_cast<const QCheckBox*>(widget);
        const QString text = label ? label->text() : check ? check->text() : QString();
        // A top-level widget is left out because its geometry is in screen coordinates, not its
        // parent's. The parent pointer needs no test: a widget found below the window has a parent
        // widget.
        if (!text.isEmpty() && !widget->isWindow() &&
            !widget->parentWidget()->rect().contains(widget->geometry()))
            note(widget, text, QStringLiteral("outside its parent"));
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        note(button, button->text(), buttonClipping(*button));
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        note(group, group->title(), groupClipping(*group));
    return clipped;
}

// Why the percent axis title, written or a picture, is not all there: the words turned along the
// label must leave its two ends free, or they run past them.
QString axisTitleClipping(const QLabel& title) {
    // grab() is not a const method, hence the cast; it renders the label into a pixmap, so the
    // check sees what is really painted, whether text or picture.
    const QImage drawn = const_cast<QLabel&>(title).grab().toImage();
    // A row counts as inked when one pixel is darker than mid-grey, so a light background and
    // faint smoothed edges are ignored.
    const auto inked = [&drawn](int y) {
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 128)
                return true;
        return false;
    };
    int rows = 0;
    for (int y = 0; y < drawn.height(); ++y)
        rows += inked(y) ? 1 : 0;
    // This also ends the check for an image without height, before the test below would read its
    // rows 0 and -1.
    if (rows == 0)
        return QStringLiteral("nothing drawn");
    if (inked(0) || inked(drawn.height() - 1))
        return QStringLiteral("runs past an end of its %1 px").arg(drawn.height());
    return {};
}

// Collects texts to search, without asking whether a widget is shown, and reaches into child
// windows as well because findChildren is recursive. A TurnedTitle adds its title() besides any
// text() it has, so the title is found even where the label's text is empty.
QStringList visibleTexts(const QWidget& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
        if (const auto* turned = qobject_cast<const TurnedTitle*>(label))
            texts << turned->title();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        texts << group->title();
    return texts;
}

// The characters of a figure that are not the locale's own digits or separators.
QString foreignCharacters(const QString& figure, const QLocale& locale) {
    // A locale's ten digits follow one another from its zero, so a digit belongs to it when its
    // distance from zero is 0 to 9. For ar_EG zero is U+0660: U+0665 gives 5 and is accepted,
    // while a Latin 5 (U+0035) gives a negative number and is foreign.
    const char16_t zero = locale.zeroDigit().at(0).unicode();
    const QString separators = locale.decimalPoint() + locale.groupSeparator();
    QString foreign;
    for (const QChar c : figure) {
        const bool digit = c.isDigit();
        if (digit && c.unicode() - zero >= 0 && c.unicode() - zero <= 9)
            continue;
        // Latin and Arabic decimal and group signs.
        const bool sign = QStringView(u".,\u066B\u066C\u060C").contains(c);
        // A digit that gets here failed the range test above. Signs are judged by membership, not
        // by position: a point is foreign in fr_FR but accepted in de_DE, where it groups
        // thousands. Letters, blanks, percent signs and the like are passed over.
        if (digit || (sign && !separators.contains(c)))
            foreign += c;
    }
    return foreign;
}

// The last entry of PlotXLabel holds words, not a number, so it is told apart by its pointer and
// left out.
QStringList mainWindowFigures(frmMain& main) {
    QStringList figures;
    for (const QLabel* label : parts(main).PlotXLabel)
        if (label != parts(main).PlotXLabel.back()) // the axis title
            figures << label->text();
    for (const QLabel* label : parts(main).PlotYLabel)
        figures << label->text();
    return figures;
}

QStringList settingsWindowFigures(const frmSettings& s) {
    QStringList figures;
    for (const QLabel* label : s.ScaleLabels)
        figures << label->text();
    // Only the entries at 1, 3 and 5 are read, and of lblCPU only 3 and 5: a name may contain
    // digits and points that follow no locale.
    for (int i : {1, 3, 5}) {
        figures << s.lblPmem[i]->text() << s.lblvmem[i]->text();
        if (i > 1) // the processor type may be a name
            figures << s.lblCPU[i]->text();
    }
    return figures;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot once for each row of
// the _data slot that bears its name.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every row, also when a QVERIFY has left the test early, so a locale set by one
    // row cannot reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void shippedLanguagesLoad_data();
    void shippedLanguagesLoad();
    void englishNeedsNoTranslation();
    void windowsAreTranslated_data();
    void windowsAreTranslated();
    void nothingIsClipped_data();
    void nothingIsClipped();
    void commandLineHelpIsTranslated();
    void commandLineAnswersFit_data();
    void commandLineAnswersFit();
    void startupFailureInGerman();
    void figuresUseOneLocale_data();
    void figuresUseOneLocale();
};

// The de_AT and fr_CA rows ask for a regional form of a language, which must find a translation
// just as de_DE and fr_FR do.
void TranslationsTest::shippedLanguagesLoad_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("de") << QStringLiteral("de_DE");
    QTest::newRow("de_AT") << QStringLiteral("de_AT");
    QTest::newRow("fr") << QStringLiteral("fr_FR");
    QTest::newRow("fr_CA") << QStringLiteral("fr_CA");
}

void TranslationsTest::shippedLanguagesLoad() {
    QFETCH(QString, locale);
    const Translations translations{QLocale(locale)};
    QVERIFY(translations.ownLoaded());
    // Qt's own dialogs speak the language too (Debian's qt6-translations-l10n).
    QVERIFY(translations.qtLoaded());
    // translate() hands back the source text when no installed translator knows it, so a different
    // answer shows that Qt's catalogue is not only loaded but in use.
    QVERIFY(QCoreApplication::translate("QColorDialog", "&Basic colors") !=
            QLatin1String("&Basic colors"));
}

// For English no catalogue of the program's own is loaded, and the caption must then be the text
// written in the source.
void TranslationsTest::englishNeedsNoTranslation() {
    const Translations translations{QLocale(QStringLiteral("en_GB"))};
    QVERIFY(!translations.ownLoaded());
    MainWindowFixture f;
    frmMain& main = f.create();
    QCOMPARE(parts(main).Command3->text(), QStringLiteral("Settings"));
}

// Each expected entry must equal a whole widget text; its place in the list does not matter.
void TranslationsTest::windowsAreTranslated_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("de") << QStringLiteral("de_DE")
                        << QStringList{QStringLiteral("Optionen"),
                                       QStringLiteral("Hilfe"),
                                       QStringLiteral("Beenden"),
                                       QStringLiteral("Verstrichene Zeit (Sekunden)"),
                                       QStringLiteral("Belegt (%)"),
                                       QStringLiteral("Hilfedokument")};
    QTest::newRow("fr") << QStringLiteral("fr_FR")
                        << QStringList{QStringLiteral("Réglages"),
                                       QStringLiteral("Aide"),
                                       QStringLiteral("Fermer"),
                                       QStringLiteral("Temps écoulé (secondes)"),
                                       QStringLiteral("Utilisé (%)"),
                                       QStringLiteral("Document d’aide")};
}

void TranslationsTest::windowsAreTranslated() {
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    QLocale::setDefault(QLocale(locale));
    // Set up before the fixture builds the windows, so that texts looked up during their
    // construction are already translated. Being declared first, it is also destroyed after the
    // fixture.
    const Translations translations{QLocale(locale)};
    MainWindowFixture f;
    frmMain& main = f.start();
    // The help window does not exist until this handler has run, and existingHelpWindow() is
    // dereferenced below.
    main.Command2_Click();
    QStringList texts = visibleTexts(main) + visibleTexts(main.settingsWindow());
    texts += visibleTexts(*main.existingHelpWindow());
    for (const QString& text : expected)
        QVERIFY2(texts.contains(text), qPrintable(text));
    // The caption is the program's name in every language.
    QCOMPARE(main.windowTitle(), QStringLiteral("Corvalo"));
    // Asks only that the help caption is no longer the English one, not what it says instead.
    QVERIFY(main.existingHelpWindow()->windowTitle() != QLatin1String("Corvalo Help"));
}

void TranslationsTest::nothingIsClipped_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("en") << QStringLiteral("en_US");
    QTest::newRow("de") << QStringLiteral("de_DE");
    QTest::newRow("fr") << QStringLiteral("fr_FR");
}

void TranslationsTest::nothingIsClipped() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    const Translations translations{QLocale(locale)};
    MainWindowFixture f;
    frmMain& main = f.start();
    main.Command2_Click();
    QStringList clipped = clippedTexts(main.settingsWindow());
    clipped += clippedTexts(*main.existingHelpWindow());
    clipped += clippedTexts(main); // the other windows are its children
    // The axis title is checked by its pixels, since its words may be part of a picture that the
    // text checks pass over.
    if (const QString why = axisTitleClipping(*parts(main).Image1); !why.isEmpty())
        clipped
            << QStringLiteral("Image1 \"%1\": %2").arg(parts(main).Image1->accessibleName(), why);
    // The settings and help windows were searched on their own and again as children of the main
    // window, so their findings come twice.
    clipped.removeDuplicates();
    // Every finding is printed before the one check that fails, so a single run lists them all.
    for (const QString& text : clipped)
        qWarning("clipped: %s", qPrintable(text));
    QVERIFY2(clipped.isEmpty(), "texts are clipped (see the warnings)");
}

void TranslationsTest::commandLineHelpIsTranslated() {
    const Translations translations{QLocale(QStringLiteral("de_DE"))};
    const QString help =
        parseCommandLine({QStringLiteral("corvalo"), QStringLiteral("--help")}).output;
    QVERIFY2(help.contains(QStringLiteral("Zeigt diese Hilfe an und beendet das Programm.")),
             qPrintable(help));
    // Qt's own words of the help page come from Qt's translation.
    QVERIFY2(help.contains(QStringLiteral("Aufruf:")), qPrintable(help));
    const QString mistake =
        parseCommandLine({QStringLiteral("corvalo"), QStringLiteral("--bogus")}).output;
    // Compares the whole answer, including the German quotation marks and the closing line break.
    QCOMPARE(mistake, QStringLiteral("corvalo: unbekannte Option „--bogus“; siehe „corvalo "
                                     "--help“\n"));
}

void TranslationsTest::commandLineAnswersFit_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("foreignQuotes"); // quotation marks of other languages
    QTest::newRow("en") << QStringLiteral("en_US") << QStringLiteral("„“«»");
    QTest::newRow("de") << QStringLiteral("de_DE") << QStringLiteral("'\"«»");
    QTest::newRow("fr") << QStringLiteral("fr_FR") << QStringLiteral("'\"„“");
}

// The help fits a terminal of 80 columns, and the answers quote in one style: the program's own
// words and Qt's alike.
void TranslationsTest::commandLineAnswersFit() {
    QFETCH(QString, locale);
    QFETCH(QString, foreignQuotes);
    QLocale::setDefault(QLocale(locale));
    const Translations translations{QLocale(locale)};
    // parseCommandLine() expects the program's name as the first argument, as in argv, so it is
    // put in front here.
    const auto answer = [](const QStringList& arguments) {
        return parseCommandLine(QStringList{QStringLiteral("corvalo")} + arguments).output;
    };
    const QString help = answer({QStringLiteral("--help")});
    // A line of exactly 80 characters passes; the line break is removed by split() and not
    // counted.
    for (const QString& line : help.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
    const QStringList mistakes{answer({QStringLiteral("-platform")}),   // Qt's own words
                               answer({QStringLiteral("--help=3")}),    // Qt's own words
                               answer({QStringLiteral("--bogus")}),     // the program's
                               answer({QStringLiteral("-platform=")})}; // the program's
    for (const QString& mistake : mistakes)
        for (const QChar quote : foreignQuotes)
            QVERIFY2(!mistake.contains(quote), qPrintable(mistake));
}

// The lines are written before the application object exists, from a translator of their own.
void TranslationsTest::startupFailureInGerman() {
    QTranslator wording;
    QVERIFY(loadOwnTranslation(wording, QLocale(QStringLiteral("de_DE")), {}));
    DisplayNames names;
    names.display = QStringLiteral(":99");
    names.waylandDisplay = QStringLiteral("wayland-0");
    const QString xcbFailed = QStringLiteral(
        R"(Could not load the Qt platform plugin "xcb" in "" even though it was found.)");
    // With both displays named, each attempt gets its own reason: the connection message, kept in
    // Qt's English, goes with xcb, and the missing plugin becomes advice to install a package. The
    // general "could not load" line is not repeated in the answer.
    QCOMPARE(startupFailureLines(
                 names,
                 {QStringLiteral("could not connect to display :99"), xcbFailed,
                  QStringLiteral(R"(Could not find the Qt platform plugin "wayland" in "")")},
                 {}, &wording),
             QStringList{QStringLiteral(
                 "corvalo: konnte auf keiner Anzeige starten: versucht wurden xcb (could not "
                 "connect to display :99) und wayland (Plugin nicht installiert; bitte "
                 "qt6-wayland installieren)")});
    // With only the X display left, the sentence changes from a list of attempts to the one plugin
    // that failed and its reason.
    names.waylandDisplay.clear();
    QCOMPARE(
        startupFailureLines(names, {QStringLiteral("could not connect to display :99"), xcbFailed},
                            {}, &wording),
        QStringList{QStringLiteral("corvalo: konnte das Qt-Plattform-Plugin „xcb“ nicht laden: "
                                   "could not connect to display :99")});
    // With no display named and no message from Qt, only general advice on how to start the
    // program remains.
    QCOMPARE(startupFailureLines({}, {}, {}, &wording),
             QStringList{QStringLiteral(
                 "corvalo: kann keine Anzeige öffnen; bitte aus einer Desktop-Sitzung starten "
                 "(DISPLAY oder WAYLAND_DISPLAY muss einen laufenden Anzeigeserver nennen)")});
}

void TranslationsTest::figuresUseOneLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("quarter"); // a quarter second as the elapsed captions write it
    QTest::addColumn<QString>("second");  // a slider tick label
    QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("0.25") << QStringLiteral("1.0");
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << QStringLiteral("0,25")
                           << QStringLiteral("1,0");
    QTest::newRow("fr_FR") << QStringLiteral("fr_FR") << QStringLiteral("0,25")
                           << QStringLiteral("1,0");
    // The same two numbers in Arabic-Indic digits with the Arabic decimal sign: U+0660 U+066B
    // U+0662 U+0665 reads 0.25, and U+0661 U+066B U+0660 reads 1.0.
    QTest::newRow("ar_EG") << QStringLiteral("ar_EG") << QStringLiteral("\u0660\u066B\u0662\u0665")
                           << QStringLiteral("\u0661\u066B\u0660");
}

void TranslationsTest::figuresUseOneLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, quarter);
    QFETCH(QString, second);
    const QLocale figures(locale);
    QLocale::setDefault(figures);
    MainWindowFixture f;
    f.seed(QStringLiteral("Graph"), QStringLiteral("RefreshRate"), QStringLiteral("10"));
    frmMain& main = f.start();
    parts(main).Timer1.setInterval(10);
    main.Timer1_Timer();
    const frmSettings& settings = f.showSettings();
    // A second tick, now that the settings window exists too, so that the figures of both windows
    // are read after a tick that found both in place.
    main.Timer1_Timer();
    const QStringList shown = mainWindowFigures(main) + settingsWindowFigures(settings);
    // The two exact texts have to be there, because the loop below would also pass with an empty
    // list or with labels that hold no digits.
    QVERIFY2(shown.contains(quarter), qPrintable(shown.join(u' ')));
    QVERIFY2(shown.contains(second), qPrintable(shown.join(u' ')));
    for (const QString& figure : shown)
        QVERIFY2(foreignCharacters(figure, figures).isEmpty(), qPrintable(figure));
}

// Supplies main() with a QApplication, which widgets need before the first of them is made.
QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
