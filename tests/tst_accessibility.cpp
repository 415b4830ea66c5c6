/*
 * Checks what keyboard users and screen readers get from the program: its light colours, keys,
 * focus order and focus marks, and the names, roles, values and descriptions told through Qt's
 * accessibility interfaces. Window tests build a fresh MainWindowFixture, start it, open the
 * settings or help window where needed, then act by key or through an interface and read the
 * result back from widgets and the plot. The palette tests work on the one application object that
 * all tests share, so they depend on their order and put the light look back when they finish.
 * Helpers at the top fetch interfaces, build a dark palette and measure contrast in grabbed
 * pictures.
 */
#include "support/MainWindowFixture.h"

#include "app/DisplayStartup.h"
#include "probes/TraceTips.h"
#include "settings/ColorSwatch.h"
#include "ui/Controls.h"
#include "ui/LightLook.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

namespace {

// Qt creates the interface on the first request and keeps it in its own cache, so callers must not
// delete it. It is null when Qt has none for the object, which is why tests verify it before
// longer use.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString accessibleText(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* interface = accessible(object);
    // The placeholder turns a missing interface into a failed comparison with a readable message
    // instead of a crash on a null pointer.
    return interface ? interface->text(text) : QStringLiteral("<no interface>");
}

// A palette as a desktop's dark theme gives it.
QPalette darkPalette() {
    QPalette dark(QColor(0xf0, 0xf0, 0xf0), QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    return dark;
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(QColor colour) {
    const auto linear = [](double c) {
        // Undoes the gamma curve of an sRGB channel in the range 0 to 1. Very dark values lie on
        // the curve's straight part and are only divided.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The lighter colour always goes on top, so the order of the arguments does not matter. Equal
// luminances give 1, and black against white gives 1.05 / 0.05 = 21.
double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether the pixels that stand out from `ground` by at least 3 : 1 close a ring around the
// picture's centre, apart from its outermost two rows and columns (the box's border and the
// colour just inside it): a walk from the centre over every other pixel cannot get out.
bool ringAroundCentre(const QImage& image, QColor ground) {
    const int w = image.width();
    const int h = image.height();
    // One flag for each pixel, row by row. A pixel is marked when it is first walked over, so it
    // spreads to its neighbours once and the loop ends.
    std::vector<bool> seen(static_cast<std::size_t>(w * h));
    // The walk starts at the centre itself. If that pixel already stands out, nothing is walked
    // and the result is true, so a caller also has to check the centre's colour to know that the
    // mark is a ring and not a filled box.
    std::vector<QPoint> todo{QPoint(w / 2, h / 2)};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        // Keeps the index below inside the flags. An empty picture stops here on its first point,
        // since x = 0 is not below a width of 0.
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
            continue;
        auto at = seen.begin() + p.y() * w + p.x();
        // Pixels of 3 : 1 or more act as walls: they are neither marked nor walked through.
        if (*at || contrast(image.pixelColor(p), ground) >= 3.0)
            continue;
        *at = true;
        // The smallest distance to one of the four edges. In a picture 20 pixels wide, x = 18
        // gives 20 - 1 - 18 = 1, so the walk has reached the outer two columns and the ring has a
        // gap.
        if (std::min({p.x(), p.y(), w - 1 - p.x(), h - 1 - p.y()}) <= 1)
            return false;
        // Steps go sideways, up and down but not diagonally, so ring pixels that touch only at
        // their corners still hold the walk in.
        todo.insert(todo.end(),
                    {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return true;
}

} // namespace

// Qt Test runs these slots in the order they are declared, and a slot ending in _data supplies the
// rows for the slot of the same name. The order matters for the palette tests: the comparison with
// Qt's own palette comes before the tests that set one on the application.
class tst_accessibility : public QObject {
    Q_OBJECT
private slots:
    void lightPaletteIsQtsOwn();
    void whichPalettesReadAsLight_data();
    void whichPalettesReadAsLight();
    void lightLookOutranksDarkDesktop();
    void userStyleStays();

    void swatchKeys_data();
    void swatchKeys();
    void swatchKeyOpensColourDialog();
    void swatchIsPressableButton();
    void heldEnterPressesOnce();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void f1OpensHelp();
    void tabVisitsEveryControlInOrder();
    void keyboardFocusShows();
    void swatchFocusMarkStandsOut_data();
    void swatchFocusMarkStandsOut();
    void settingsNames_data();
    void settingsNames();
    void figureReadsWithItsCaption();
    void sliderTellsPeriod();
    void widthSpinnerTellsItsWidth();
    void windowsHaveTheirRoles();
    void roleReplacesAnEarlierInterface();
    void percentAxisPictureIsNamed();
    void graphIsOneChart();
    void graphDescribedOnlyWhileAccessibilityActive();
};

// On a desktop without a theme the look must stay what it always was.
void tst_accessibility::lightPaletteIsQtsOwn() {
    // This is Qt's own palette only as long as nothing has set another on the application, so the
    // test has to run before those that do.
    const QPalette own = QGuiApplication::palette();
    const QPalette light = lightPalette();
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            // NoRole has a number in the middle of the roles, with the tool tip roles after it, so
            // it is skipped rather than taken as the end.
            if (role == QPalette::NoRole)
                continue;
            QVERIFY2(light.color(group, role) == own.color(group, role),
                     qPrintable(QStringLiteral("group %1 role %2: %3, Qt's %4")
                                    .arg(g)
                                    .arg(r)
                                    .arg(light.color(group, role).name(QColor::HexArgb),
                                         own.color(group, role).name(QColor::HexArgb))));
        }
    }
}

void tst_accessibility::whichPalettesReadAsLight_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("light");
    QTest::newRow("Qt's own") << lightPalette() << true;
    QTest::newRow("a dark theme") << darkPalette() << false;
    // Only the text boxes' colours change here, so light windows alone must not be enough to read
    // as light.
    QPalette darkBoxes = lightPalette();
    darkBoxes.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    darkBoxes.setColor(QPalette::Text, Qt::white);
    QTest::newRow("light windows, dark text boxes") << darkBoxes << false;
    // Here the windows stay light and only their text turns pale, so the text's colour has to
    // count as well.
    QPalette paleText = lightPalette();
    paleText.setColor(QPalette::WindowText, QColor(0xc0, 0xc0, 0xc0));
    QTest::newRow("pale text on light windows") << paleText << false;
    QPalette middleGrey = lightPalette();
    // The edge case: 128 of 255 is just over half and must still count as light.
    middleGrey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80)); // lightness 128
    QTest::newRow("windows of middle grey") << middleGrey << true;
}

// Only a dark desktop gets the light palette: set on the application, a palette gives every
// widget a palette of its own, and the style's pictures of the controls pile up per palette.
void tst_accessibility::whichPalettesReadAsLight() {
    QFETCH(QPalette, palette);
    QFETCH(bool, light);
    QCOMPARE(readsAsLight(palette), light);
}

void tst_accessibility::lightLookOutranksDarkDesktop() {
    const QPalette dark = darkPalette();
    QApplication::setPalette(dark);
    // A palette set for a class outranks the application's for widgets of that class. Setting
    // these as well shows that the light look gets past them and not merely past the general
    // palette. QTipLabel is the class of Qt's tool tips.
    for (const char* className : {"QLabel", "QLineEdit", "QAbstractButton", "QTipLabel"})
        QApplication::setPalette(dark, className);
    QToolTip::setPalette(dark);

    useLightLook();

    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    const QColor window(0xef, 0xef, 0xef);
    // The widgets are made after the look is applied, so they take their palettes from its final
    // state.
    QWidget plain;
    QLabel label;
    QCheckBox box;
    QLineEdit edit;
    for (QWidget* widget : {&plain, static_cast<QWidget*>(&label), static_cast<QWidget*>(&box)}) {
        QCOMPARE(widget->palette().color(QPalette::Window), window);
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    QCOMPARE(edit.palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xff, 0xff, 0xdc));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::black));
}

// A style the user named is kept; the colours still are the light ones.
void tst_accessibility::userStyleStays() {
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setPalette(darkPalette());
    // The argument says that the user chose the style: the style is left alone and only the
    // colours are replaced.
    useLightLook(true);
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    QWidget plain;
    QCOMPARE(plain.palette().color(QPalette::Window), QColor(0xef, 0xef, 0xef));
    // Without the argument the style goes back to Fusion, which the later tests then run with, as
    // they share this application.
    useLightLook();
}

void tst_accessibility::swatchKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    const Qt::KeyboardModifiers none;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << true;
    // Qt reports the keypad's Enter with KeypadModifier set. A swatch that insisted on no
    // modifiers at all would refuse this key, while Ctrl and Shift in the rows below must be
    // refused.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << false;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << none << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false;
}

void tst_accessibility::swatchKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    ColorSwatch swatch(0x0000FFFF);
    QSignalSpy clicks(&swatch, &ColorSwatch::clicked);
    QCOMPARE(swatch.focusPolicy(), Qt::StrongFocus);
    // The swatch is never shown. The key event goes straight to the widget, so no active window is
    // needed.
    QTest::keyClick(&swatch, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(clicks.count(), opens ? 1 : 0);
    // Setting the colour from code must not count as a click, so the count stays what the key made
    // it.
    swatch.setColour(0x00102030);
    QCOMPARE(clicks.count(), opens ? 1 : 0);
}

void tst_accessibility::swatchKeyOpensColourDialog() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    // Keyboard focus takes effect only in an active window, so the test waits for that before it
    // sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&s));
    s.Swatch1->setFocus(Qt::TabFocusReason);
    // Has to be set before the key is pressed: the checks below do not wait, so the dialog must
    // have been opened and answered by the time keyClick() returns.
    f.colourAnswer = 0x000080FF;
    QTest::keyClick(s.Swatch1, Qt::Key_Space);
    QCOMPARE(f.colourDialogs, 1);
    QCOMPARE(s.Swatch1->colour(), ColorValue{0x000080FF});
    // The new colour reaches the plot at once, while the settings window is still open.
    QCOMPARE(main.plot().traces[CpuSeries].colour, ColorValue{0x000080FF});
}

void tst_accessibility::swatchIsPressableButton() {
    ColorSwatch swatch(0x0000FFFF);
    QSignalSpy clicks(&swatch, &ColorSwatch::clicked);
    QAccessibleInterface* interface = accessible(&swatch);
    QVERIFY(interface);
    QCOMPARE(interface->role(), QAccessible::Button);
    // The description spells out the colour's parts: 0x0000FFFF has 255 in its two low bytes,
    // which are red and green, and 0 in the next one, which is blue.
    QCOMPARE(interface->text(QAccessible::Description),
             QStringLiteral("red 255, green 255, blue 0"));
    QAccessibleActionInterface* actions = interface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // wait() counts only signals that arrive while it waits. The press therefore has to be
    // delivered from the event loop, within a second, and not inside doAction().
    QVERIFY(clicks.wait(1000));
    QCOMPARE(clicks.count(), 1);
}

void tst_accessibility::enterPressesFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("presses");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad(Qt::KeypadModifier);
    QTest::newRow("Settings, Return") << "Settings" << int(Qt::Key_Return) << none << true;
    QTest::newRow("Settings, keypad Enter") << "Settings" << int(Qt::Key_Enter) << keypad << true;
    QTest::newRow("Help, Return") << "Help" << int(Qt::Key_Return) << none << true;
    QTest::newRow("Close, Return") << "Close" << int(Qt::Key_Return) << none << true;
    QTest::newRow("help window's Close, Return")
        << "help Close" << int(Qt::Key_Return) << none << true;
    QTest::newRow("help window's Close, keypad Enter")
        << "help Close" << int(Qt::Key_Enter) << keypad << true;
    QTest::newRow("Settings, Shift+Return")
        << "Settings" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Settings, Ctrl+Enter")
        << "Settings" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

// Enter held down presses the focused button once, not once for each repeat of the key.
void tst_accessibility::heldEnterPressesOnce() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QPushButton* button = parts(main).Command2;
    QSignalSpy clicks(button, &QPushButton::clicked);
    // What a held key sends: one fresh press, then repeats with no release between them. As no
    // release follows at all, the one click has to come from the press itself.
    for (const bool repeat : {false, true, true}) {
        // The event is built by hand because keyClick() has no way to mark a press as a repeat.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(button, &press);
    }
    QCOMPARE(clicks.count(), 1);
}

// Enter and Return press the focused push button as Space does, in every window.
void tst_accessibility::enterPressesFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, presses);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    // The help window is made on demand, so it must be opened before its button can be looked up.
    if (button == QLatin1String("help Close"))
        main.Command2_Click();
    // In the rows that do not open the help window its entry is null, which does no harm as they
    // never look it up.
    const QMap<QString, QPushButton*> buttons{
        {"Settings", parts(main).Command3},
        {"Help", parts(main).Command2},
        {"Close", parts(main).Command1},
        {"help Close", main.existingHelpWindow() ? main.existingHelpWindow()->Command1 : nullptr},
    };
    // A name that is not in the map gives a null pointer, so a misspelt row fails at the next
    // check.
    QPushButton* target = buttons.value(button);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(target, &QPushButton::clicked);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(clicks.count(), presses ? 1 : 0);
    // The settings window exists before it is opened, so a refused key shows in the window staying
    // hidden.
    if (button == QLatin1String("Settings"))
        QCOMPARE(main.existingSettingsWindow()->isVisible(), presses);
}

void tst_accessibility::f1OpensHelp() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // The focus is on the Settings button so that the last check can show that F1 opened help
    // without pressing the focused button.
    parts(main).Command3->setFocus(Qt::TabFocusReason);
    QVERIFY(!main.existingHelpWindow());
    QTest::keyClick(&main, Qt::Key_F1);
    QVERIFY(main.existingHelpWindow());
    QVERIFY(main.existingHelpWindow()->isVisible());
    QVERIFY(!main.existingSettingsWindow()->isVisible());
}

void tst_accessibility::tabVisitsEveryControlInOrder() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    // The first control stands again at the end, so the last step checks that Tab wraps round: 20
    // entries make 19 key presses over 19 different controls.
    const QList<QWidget*> order{s.DisplayData[CpuSeries],
                                s.Swatch1,
                                s.Text1,
                                s.VScroll1,
                                s.DisplayData[PmemSeries],
                                s.Swatch2,
                                s.Text2,
                                s.VScroll2,
                                s.DisplayData[VmemSeries],
                                s.Swatch3,
                                s.Text3,
                                s.VScroll3,
                                s.Check2,
                                s.Swatch4,
                                s.Text4,
                                s.VScroll4,
                                s.Swatch5,
                                s.Check1,
                                s.Slider1,
                                s.DisplayData[CpuSeries]};
    order.first()->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to whatever has the focus now, so each step starts where the last one
        // ended. A wrong stop ends the test and is named in the message.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(
            QApplication::focusWidget() == order[i],
            qPrintable(QStringLiteral("Tab %1 reached %2")
                           .arg(i)
                           .arg(accessibleText(QApplication::focusWidget(), QAccessible::Name))));
    }
}

// Reached with Tab, a swatch, a spinner and the slider each look otherwise than without the focus.
void tst_accessibility::keyboardFocusShows() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    // Each pair is a control and the one that follows it in the Tab order, so a single Tab moves
    // the focus from the first to the second.
    const QList<QPair<QWidget*, QWidget*>> steps{
        {s.DisplayData[PmemSeries], s.Swatch2}, {s.Text2, s.VScroll2}, {s.Check1, s.Slider1}};
    for (const auto& [before, control] : steps) {
        // The focus is put on the neighbour first, so both pictures are taken in the same active
        // window and differ by the focus alone.
        before->setFocus();
        const QImage unfocused = control->grab().toImage();
        // The focus arrives by Tab and not by setFocus() because styles may draw their focus mark
        // only after keyboard use.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(control->hasFocus());
        QVERIFY2(control->grab().toImage() != unfocused,
                 qPrintable(accessibleText(control, QAccessible::Name)));
    }
}

void tst_accessibility::swatchFocusMarkStandsOut_data() {
    QTest::addColumn<QColor>("colour");
    // The middle greys are the hard cases. Grey 118 has a luminance of about 0.18, so white gives
    // about 1.05 / 0.23 = 4.5 and black about 0.23 / 0.05 = 4.6. Black or white can thus clear 3 :
    // 1 on every colour, but a mark of one fixed colour cannot.
    for (const QColor& c :
         {QColor(Qt::black), QColor(Qt::white), QColor(128, 128, 128), QColor(118, 118, 118),
          QColor(64, 64, 64), QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue),
          QColor(Qt::yellow), QColor(Qt::cyan), QColor(Qt::magenta), QColor(7, 20, 28),
          QColor(0x30, 0x8c, 0xc6)})
        QTest::newRow(qPrintable(c.name())) << c;
}

// The focus mark on a swatch reads on every colour the swatch can hold.
void tst_accessibility::swatchFocusMarkStandsOut() {
    QFETCH(QColor, colour);
    QWidget window;
    // The window owns the swatch and deletes it when the test ends.
    auto* swatch = new ColorSwatch(fromQColor(colour), &window);
    // At 15 twips to a pixel this is a box of about 13 by 19 pixels, which leaves few pixels for a
    // ring inside the outer two rows and columns.
    swatch->setGeometry(QRect(QPoint(10, 10), twips::sizeToPixels(200, 285)));
    window.resize(60, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    swatch->setFocus(Qt::TabFocusReason);
    QVERIFY(swatch->hasFocus());
    const QImage shown = swatch->grab().toImage();
    QVERIFY2(
        ringAroundCentre(shown, colour),
        qPrintable(QStringLiteral("no mark of 3 : 1 around the centre of %1").arg(colour.name())));
    // The box still shows its colour, inside the mark and around it.
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour);
    // Column 1 lies just inside the border in column 0, so the mark has to keep a strip of the
    // colour between itself and the border.
    QCOMPARE(shown.pixelColor(1, shown.height() / 2), colour);
}

// Controls are given by name because the rows are built before any window exists. The test looks
// the names up in its own map, so a new row may need a new entry there.
void tst_accessibility::settingsNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("CPU Show box") << "DisplayData0"
                                  << "Show CPU line";
    QTest::newRow("physical memory Show box") << "DisplayData1"
                                              << "Show physical memory line";
    QTest::newRow("grid Show box") << "Check2"
                                   << "Show grid";
    QTest::newRow("CPU swatch") << "Swatch1"
                                << "CPU line colour";
    QTest::newRow("physical memory swatch") << "Swatch2"
                                            << "Physical memory line colour";
    QTest::newRow("virtual memory swatch") << "Swatch3"
                                           << "Virtual memory line colour";
    QTest::newRow("grid swatch") << "Swatch4"
                                 << "Grid line colour";
    QTest::newRow("background swatch") << "Swatch5"
                                       << "Background colour";
    QTest::newRow("CPU width box") << "Text1"
                                   << "CPU line width";
    QTest::newRow("virtual memory width box") << "Text3"
                                              << "Virtual memory line width";
    QTest::newRow("grid width box") << "Text4"
                                    << "Grid line width";
    QTest::newRow("CPU spinner") << "VScroll1"
                                 << "CPU line width spinner";
    QTest::newRow("grid spinner") << "VScroll4"
                                  << "Grid line width spinner";
    QTest::newRow("always on top") << "Check1"
                                   << "Always on Top";
    QTest::newRow("slider") << "Slider1"
                            << "Refresh rate";
}

void tst_accessibility::settingsNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    const QMap<QString, QWidget*> controls{
        {"DisplayData0", s.DisplayData[CpuSeries]},
        {"DisplayData1", s.DisplayData[PmemSeries]},
        {"Check1", s.Check1},
        {"Check2", s.Check2},
        {"Swatch1", s.Swatch1},
        {"Swatch2", s.Swatch2},
        {"Swatch3", s.Swatch3},
        {"Swatch4", s.Swatch4},
        {"Swatch5", s.Swatch5},
        {"Text1", s.Text1},
        {"Text3", s.Text3},
        {"Text4", s.Text4},
        {"VScroll1", s.VScroll1},
        {"VScroll4", s.VScroll4},
        {"Slider1", s.Slider1},
    };
    // A control missing from the map is looked up as null and reads as the placeholder text, so
    // the comparison fails.
    QCOMPARE(accessibleText(controls.value(control), QAccessible::Name), name);
    QVERIFY(!accessibleText(controls.value(control), QAccessible::Description).isEmpty());
}

void tst_accessibility::figureReadsWithItsCaption() {
    MainWindowFixture f;
    // Total first, then what is available, in bytes: shifting by 20 turns megabytes into bytes. In
    // the label 24102 MB becomes 24102 * 1024 = 24,680,448 K. The LL is needed because the shifted
    // value does not fit in 32 bits.
    f.platform.memory.physical = {24102LL << 20, 23135LL << 20};
    f.start();
    f.ticks(1);
    frmSettings& s = f.showSettings();
    QCOMPARE(accessibleText(s.lblPmem[1], QAccessible::Name),
             QStringLiteral("Total Memory: 24,680,448 K (24102 MB)"));
    QCOMPARE(accessibleText(s.lblPmem[5], QAccessible::Name),
             QStringLiteral("Available Memory: 23,690,240 K (23135 MB)"));
    QCOMPARE(accessibleText(s.lblCPU[3], QAccessible::Name),
             QStringLiteral("Number of Processors: 4"));
    // The buddy link runs from the caption to its figure and ties the two labels together.
    QCOMPARE(s.lblvmem[0]->buddy(), s.lblvmem[1]);
    // A caption alone still reads as what it says.
    QCOMPARE(accessibleText(s.lblPmem[0], QAccessible::Name), QStringLiteral("Total Memory:"));
}

void tst_accessibility::sliderTellsPeriod() {
    MainWindowFixture f;
    f.start();
    frmSettings& s = f.showSettings();
    s.Slider1->setValue(250);
    // The description has to follow the slider's value without the window being reopened.
    QCOMPARE(accessibleText(s.Slider1, QAccessible::Description), QStringLiteral("250 ms"));
    QAccessibleValueInterface* value = accessible(s.Slider1)->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 250);
}

// A spinner tells the width of its line, whether the arrows or the box set it, within the 1 to 5
// its arrows give (stretched to a wider width typed in the box), and sets it as the box does.
void tst_accessibility::widthSpinnerTellsItsWidth() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    QAccessibleInterface* spinner = accessible(s.VScroll1);
    QVERIFY(spinner);
    QAccessibleValueInterface* value = spinner->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 5);
    QCOMPARE(value->currentValue().toInt(), 2); // the width of a first run
    QCOMPARE(spinner->text(QAccessible::Value), QStringLiteral("2"));
    QCOMPARE(spinner->text(QAccessible::Description),
             QStringLiteral("Up for a wider line, down for a thinner one, 1 to 5"));
    QCOMPARE(accessibleText(s.Text1, QAccessible::Description),
             QStringLiteral("In pixels, 1 to 20"));
    // The box accepts widths that the arrows cannot reach, so the told maximum has to grow with it
    // or the current value would lie outside its own range.
    s.Text1->setText(QStringLiteral("17"));
    QCOMPARE(value->currentValue().toInt(), 17);
    QCOMPARE(value->maximumValue().toInt(), 17);
    // The scroll bar's raw value is not the width: raw 1 stands for width 5. The maximum then
    // falls back from 17 to 5.
    s.VScroll1->setValue(1); // the widest the arrows give
    QCOMPARE(value->currentValue().toInt(), 5);
    QCOMPARE(value->maximumValue().toInt(), 5);
    // A width set through the interface takes the same path as a typed one and reaches both the
    // box and the plot.
    value->setCurrentValue(3);
    QCOMPARE(s.Text1->text(), QStringLiteral("3"));
    QCOMPARE(main.plot().traces[CpuSeries].width, 3);
    // Unlike the box, which took 17, the interface brings 12 down to 5.
    value->setCurrentValue(12); // beyond the arrows: the widest they give
    QCOMPARE(value->currentValue().toInt(), 5);
    QCOMPARE(s.Text1->text(), QStringLiteral("5"));
    // The grid's spinner still tells its own width after all the changes to the CPU line's.
    QCOMPARE(accessible(s.VScroll4)->valueInterface()->currentValue().toInt(), 2);
}

void tst_accessibility::windowsHaveTheirRoles() {
    MainWindowFixture f;
    frmMain& main = f.start();
    frmSettings& s = f.showSettings();
    main.Command2_Click();
    QVERIFY(main.existingHelpWindow());
    QCOMPARE(accessible(&main)->role(), QAccessible::Window);
    QCOMPARE(accessible(&s)->role(), QAccessible::Dialog);
    QCOMPARE(accessible(main.existingHelpWindow())->role(), QAccessible::Dialog);
    QCOMPARE(accessibleText(&s, QAccessible::Name), QStringLiteral("Settings"));
    QCOMPARE(accessibleText(main.existingHelpWindow(), QAccessible::Name),
             QStringLiteral("Corvalo Help"));
    // The windows keep their children as before.
    QVERIFY(accessible(&s)->childCount() >= 5);
}

// Whatever asked for a window's interface before its role was given (Qt itself does, when the
// title is set), the role is the one a screen reader gets.
void tst_accessibility::roleReplacesAnEarlierInterface() {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Early"));
    // This query makes Qt create and cache a plain interface for the window. Setting the role
    // afterwards must replace the cached one, or readers would go on getting Client.
    QCOMPARE(accessible(&window)->role(), QAccessible::Client);
    setAccessibleRole(&window, QAccessible::Dialog);
    QCOMPARE(accessible(&window)->role(), QAccessible::Dialog);
    QCOMPARE(accessibleText(&window, QAccessible::Name), QStringLiteral("Early"));
}

void tst_accessibility::percentAxisPictureIsNamed() {
    MainWindowFixture f;
    frmMain& main = f.start();
    QCOMPARE(accessible(parts(main).Image1)->role(), QAccessible::Graphic);
    QCOMPARE(accessibleText(parts(main).Image1, QAccessible::Name),
             QStringLiteral("Percent (%) Used"));
}

// The drawing surface inside the graph would read as an unnamed filler of its own.
void tst_accessibility::graphIsOneChart() {
    MainWindowFixture f;
    frmMain& main = f.start();
    QAccessibleInterface* graph = accessible(parts(main).PlotArea);
    QCOMPARE(graph->role(), QAccessible::Chart);
    // The graph has a child widget, so a count of 0 means that the child is deliberately kept out
    // of what a reader sees.
    QCOMPARE(graph->childCount(), 0);
    QCOMPARE(graph->text(QAccessible::Name), QStringLiteral("Usage graph"));
}

void tst_accessibility::graphDescribedOnlyWhileAccessibilityActive() {
    MainWindowFixture f;
    // Of 1000 MB, 940 are available, so 60 / 1000 = 6% is in use. The virtual space is wholly free
    // and gives 0%.
    f.platform.memory.physical = {1000LL << 20, 940LL << 20};
    f.platform.memory.virtualSpace = {1000LL << 20, 1000LL << 20};
    frmMain& main = f.start();
    QCOMPARE(accessibleText(parts(main).PlotArea, QAccessible::Name),
             QStringLiteral("Usage graph"));
    // A precondition for the next check: asking for interfaces directly, as above, does not switch
    // accessibility on, but a screen reader running on the test machine would.
    QVERIFY(!QAccessible::isActive());
    f.ticks(1);
    QVERIFY(parts(main).PlotArea->accessibleDescription().isEmpty());

    const QString description = QStringLiteral("CPU 9%, physical memory 6%, virtual memory 0%");
    // Whether accessibility is active is passed in as an argument, so both cases can be tested
    // without switching it on.
    QCOMPARE(changedUsageDescription(QString(), 9, f.platform.memory, true), description);
    // The same text as before gives no value, so an unchanged reading is not announced again.
    QCOMPARE(changedUsageDescription(description, 9, f.platform.memory, true), std::nullopt);
    QCOMPARE(changedUsageDescription(QString(), 9, f.platform.memory, false), std::nullopt);
}

// Makes the one QApplication that the widgets need and runs every slot in it. The include after it
// is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
