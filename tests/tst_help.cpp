/*
 * Tests the help window: its scrolling, its ways of closing, and the place and look of what lies
 * on its page. The scroll bar counts in twips while the page, Picture2, moves in whole pixels
 * inside the viewport of Picture1, so a value of 1500 puts the page's top at -100. The free
 * functions for range and steps are tested by themselves first, then through the bar, keys, wheel
 * and mouse. Closing has two outcomes: the Close button and Escape only hide the window and keep
 * its position, while the title bar destroys it.
 */
#include "help/frmHelp.h"
#include "resources/Resources.h"
#include "support/MainWindowFixture.h"
#include "ui/Twips.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using corvalo::frmHelp;
using corvalo::frmMain;
using corvalo::HelpScrollSteps;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;
namespace twips = corvalo::twips;

namespace {

// The controls that take part in scrolling or closing, by name.
QWidget* control(frmHelp& help, const QString& name) {
    if (name == QLatin1String("viewport"))
        return help.Picture1->viewport();
    return help.findChild<QWidget*>(name);
}

// Where a part of the scroll bar lies, as the style draws it.
QPoint centreOf(const QScrollBar& bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

// One notch of an ordinary mouse wheel, rolled towards the user (down the page) when negative.
void rollWheel(QWidget* target, QPoint angleDelta) {
    const QPointF at = target->rect().center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

} // namespace

// Each test that needs the window makes its own, so no scroll position carries over from one test
// or row to the next.
class tst_help : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void scrollRange_data();
    void scrollRange();
    void rangeIsSetAtCreation();
    void scrollSteps_data();
    void scrollSteps();

    void valueMovesPageByTwips_data();
    void valueMovesPageByTwips();
    void keysMovePage_data();
    void keysMovePage();
    void wheelMovesPage_data();
    void wheelMovesPage();
    void arrowAndTrackClicksMovePage_data();
    void arrowAndTrackClicksMovePage();
    void dragMovesPage();

    void closeButtonHidesAndKeepsPosition();
    void escapeHidesAndKeepsPosition_data();
    void escapeHidesAndKeepsPosition();
    void titleBarCloseDestroys();

    void window();
    void frameControls();
    void keyboardOrder();

    void labels_data();
    void labels();
    void labelsLieInFrontOfPictures();
    void pictures_data();
    void pictures();
};

// Qt Test runs this before all other tests and skips them if it fails. On a screen with another
// DPI one clear failure is then reported, and not one for each pixel figure.
void tst_help::initTestCase() {
    // The pixel figures below are those of the offscreen platform's 96 logical DPI.
    QCOMPARE(corvalo::twips::perPixel(), 15.0);
}

// The range is what the page has beyond the viewport, 11175 - 4335 = 6840, rounded to a whole
// number with halves going to the even one. Where the page is no taller, the range is 0 and never
// negative.
void tst_help::scrollRange_data() {
    QTest::addColumn<double>("page");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<int>("range");
    QTest::newRow("help page") << 11175.0 << 4335.0 << 6840;
    QTest::newRow("half rounds down to even") << 10.5 << 0.0 << 10;
    QTest::newRow("half rounds up to even") << 11.5 << 0.0 << 12;
    QTest::newRow("below half") << 100.4 << 0.0 << 100;
    QTest::newRow("above half") << 100.6 << 0.0 << 101;
    QTest::newRow("page as tall as viewport") << 4335.0 << 4335.0 << 0;
    QTest::newRow("page shorter than viewport") << 1000.0 << 4335.0 << 0;
}

void tst_help::scrollRange() {
    QFETCH(double, page);
    QFETCH(double, viewport);
    QFETCH(int, range);
    QCOMPARE(corvalo::helpScrollRange(page, viewport), range);
}

void tst_help::rangeIsSetAtCreation() {
    frmHelp help;
    QCOMPARE(help.VScroll1->minimum(), 0);
    // In pixels this is a page of 745 less a view of 289, so the page can move up by 456 at most.
    QCOMPARE(help.VScroll1->maximum(), 6840);
    // A line of the 8.25 pt body text is 13 pixels here; a page keeps that line in view.
    QCOMPARE(help.VScroll1->singleStep(), 195);
    QCOMPARE(help.VScroll1->pageStep(), 4335 - 195);
    QCOMPARE(help.VScroll1->value(), 0);
    QCOMPARE(help.Picture2->pos(), QPoint(0, 0));
}

// The single step is the line height, rounded and held between 1 and the viewport; the page step
// is the viewport less that step, as in 4335 - 190 = 4145. When the line fills the viewport
// nothing would be left, so the page step is then the whole viewport and not 0.
void tst_help::scrollSteps_data() {
    QTest::addColumn<double>("line");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("page");
    QTest::newRow("body text line") << 195.0 << 4335.0 << 195 << 4140;
    QTest::newRow("fraction of a twip") << 189.6 << 4335.0 << 190 << 4145;
    QTest::newRow("no line height") << 0.0 << 4335.0 << 1 << 4334;
    // Comparisons with NaN are false, so it can slip through a plain limit check; it has to end as
    // the smallest step, like a height of 0.
    QTest::newRow("not a number") << qQNaN() << 4335.0 << 1 << 4334;
    QTest::newRow("line taller than viewport") << 5000.0 << 4335.0 << 4335 << 4335;
}

void tst_help::scrollSteps() {
    QFETCH(double, line);
    QFETCH(double, viewport);
    QFETCH(int, single);
    QFETCH(int, page);
    QCOMPARE(corvalo::helpScrollSteps(line, viewport), (HelpScrollSteps{single, page}));
}

// The top is the value divided by 15, rounded and made negative, since the page moves up as the
// bar goes down: 7 / 15 is 0.47 and gives 0, while 8 / 15 is 0.53 and gives -1.
void tst_help::valueMovesPageByTwips_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("top");
    QTest::newRow("one pixel") << 15 << -1;
    QTest::newRow("under half a pixel") << 7 << 0;
    QTest::newRow("over half a pixel") << 8 << -1;
    QTest::newRow("middle") << 3000 << -200;
    QTest::newRow("bottom") << 6840 << -456;
}

void tst_help::valueMovesPageByTwips() {
    QFETCH(int, value);
    QFETCH(int, top);
    frmHelp help;
    help.VScroll1->setValue(value);
    QCOMPARE(help.Picture2->pos(), QPoint(0, top));
}

void tst_help::keysMovePage_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("top");
    // Page tops in pixels: a line is 13, a page 276, the bottom 456.
    struct Case {
        const char* name;
        int start;
        Qt::Key key;
        int top;
    };
    // In twips a line is 195 and a page 4140. Down from 1500 gives 1695, which is 113 pixels, and
    // Page Down gives 5640, which is 376. Page Up starts at 6000, because from 1500 it would stop
    // at 0 and look the same as Home.
    const Case cases[] = {
        {"Down", 1500, Qt::Key_Down, -113},
        {"Up", 1500, Qt::Key_Up, -87},
        {"Page Down", 1500, Qt::Key_PageDown, -376},
        {"Page Up", 6000, Qt::Key_PageUp, -124},
        {"Home", 1500, Qt::Key_Home, 0},
        {"End", 1500, Qt::Key_End, -456},
    };
    // The keys must scroll the page from the bar, the frame around the page and the page itself
    // alike.
    for (const char* focus : {"VScroll1", "Picture1", "Picture2"}) {
        for (const Case& c : cases) {
            QTest::addRow("%s on %s", c.name, focus)
                << QString::fromLatin1(focus) << c.start << int(c.key) << c.top;
        }
    }
}

void tst_help::keysMovePage() {
    QFETCH(QString, focus);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, top);
    frmHelp help;
    help.VScroll1->setValue(start);
    // keyClick delivers to the widget it is given, so the window need not be shown or hold the
    // focus.
    QTest::keyClick(control(help, focus), Qt::Key(key));
    QCOMPARE(help.Picture2->y(), top);
}

// One notch moves as many lines as the system setting says, each 13 pixels high: 3 x 13 = 39. A
// sideways roll leaves the page alone, and when both directions are equal the downward one counts.
void tst_help::wheelMovesPage_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<int>("linesPerNotch");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("top");
    const QPoint down(0, -120);
    QTest::newRow("over the page") << "Picture2" << 3 << down << -39;
    QTest::newRow("over the viewport") << "viewport" << 3 << down << -39;
    QTest::newRow("over the scroll bar") << "VScroll1" << 3 << down << -39;
    QTest::newRow("one line a notch") << "Picture2" << 1 << down << -13;
    QTest::newRow("sideways") << "Picture2" << 3 << QPoint(-120, 0) << 0;
    QTest::newRow("diagonal, as far down as sideways")
        << "Picture2" << 3 << QPoint(-120, -120) << -39;
}

void tst_help::wheelMovesPage() {
    QFETCH(QString, over);
    QFETCH(int, linesPerNotch);
    QFETCH(QPoint, angleDelta);
    QFETCH(int, top);
    const int lines = QApplication::wheelScrollLines();
    // The line setting belongs to the whole application. The guard puts it back even when a
    // QCOMPARE fails, since that returns from the function early.
    const auto restore = qScopeGuard([lines] { QApplication::setWheelScrollLines(lines); });
    QApplication::setWheelScrollLines(linesPerNotch);

    frmHelp help;
    rollWheel(control(help, over), angleDelta);
    QCOMPARE(help.Picture2->y(), top);
}

// The arrows move by a line and the track by a page: from 6840, a page up is 2700, or 180 pixels.
// The track rows start at the end away from the click, where there is track to hit.
void tst_help::arrowAndTrackClicksMovePage_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("top");
    QTest::newRow("down arrow") << int(QStyle::SC_ScrollBarAddLine) << 0 << -13;
    QTest::newRow("up arrow") << int(QStyle::SC_ScrollBarSubLine) << 1500 << -87;
    QTest::newRow("track below the thumb") << int(QStyle::SC_ScrollBarAddPage) << 0 << -276;
    QTest::newRow("track above the thumb") << int(QStyle::SC_ScrollBarSubPage) << 6840 << -180;
}

void tst_help::arrowAndTrackClicksMovePage() {
    QFETCH(int, part);
    QFETCH(int, start);
    QFETCH(int, top);
    frmHelp help;
    help.VScroll1->setValue(start);
    // The track rows rely on a style in which a left click moves by a page; some styles jump to
    // the place clicked.
    QTest::mouseClick(help.VScroll1, Qt::LeftButton, Qt::NoModifier,
                      centreOf(*help.VScroll1, QStyle::SubControl(part)));
    QCOMPARE(help.Picture2->y(), top);
}

void tst_help::dragMovesPage() {
    frmHelp help;
    // Dragging the thumb: the page follows while the slider is still held down.
    help.VScroll1->setSliderDown(true);
    // A bar with tracking on changes its value during the drag, here to 4500 / 15 = 300 pixels.
    // The check stands before the release, because without tracking the page would move only then.
    help.VScroll1->setSliderPosition(4500);
    QCOMPARE(help.Picture2->y(), -300);
    help.VScroll1->setSliderDown(false);
}

// The button must only hide the window, so that opening it again shows the same object at the
// place where the reader left it.
void tst_help::closeButtonHidesAndKeepsPosition() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    parts(main).Command2->click();
    QPointer<frmHelp> help = main.existingHelpWindow();
    help->VScroll1->setValue(1234);
    help->Command1->click();
    // Carries out any deletion left for later. Without this a window already due to be deleted
    // would still be there for the next check.
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(!help.isNull());
    QVERIFY(!help->isVisible());

    parts(main).Command2->click();
    QCOMPARE(main.existingHelpWindow(), help.data());
    QVERIFY(help->isVisible());
    QCOMPARE(help->VScroll1->value(), 1234);
    // 1234 / 15 is 82.27, so the page's top rests at -82.
    QCOMPARE(help->Picture2->y(), -82);
    QCOMPARE(help->frameGeometry().size(), twips::sizeToPixels(6210, 5025));
    // Equal minimum, maximum and current sizes mean that the user cannot resize the window, also
    // after it was hidden and shown again.
    QCOMPARE(help->minimumSize(), help->size());
    QCOMPARE(help->maximumSize(), help->size());
}

void tst_help::escapeHidesAndKeepsPosition_data() {
    QTest::addColumn<QString>("focus");
    for (const char* focus : {"VScroll1", "Picture1", "Command1", "Picture2"})
        QTest::newRow(focus) << QString::fromLatin1(focus);
}

void tst_help::escapeHidesAndKeepsPosition() {
    QFETCH(QString, focus);
    QPointer<frmHelp> help = new frmHelp;
    // The guard holds the QPointer by reference and reads it on the way out. If Escape destroyed
    // the window, the pointer is null by then, and deleting null does nothing.
    const auto cleanUp = qScopeGuard([&help] { delete help; });
    help->show();
    help->VScroll1->setValue(1234);
    QTest::keyClick(control(*help, focus), Qt::Key_Escape);
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(!help.isNull());
    QVERIFY(help->isHidden());
    QCOMPARE(help->VScroll1->value(), 1234);
}

void tst_help::titleBarCloseDestroys() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    parts(main).Command2->click();
    QPointer<frmHelp> help = main.existingHelpWindow();
    help->VScroll1->setValue(1234);
    // close() takes the same path as the title bar's button and returns true only if the window
    // accepted it.
    QVERIFY(help->close());
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(help.isNull());
    // The main window must forget the destroyed window too, since the next click on Command2
    // decides by this whether a new one is needed.
    QVERIFY(!main.existingHelpWindow());

    parts(main).Command2->click();
    frmHelp* again = main.existingHelpWindow();
    QVERIFY(again);
    QVERIFY(again->isVisible());
    // The position went with the old window, so the new one starts at the top, unlike after the
    // Close button.
    QCOMPARE(again->VScroll1->value(), 0);
    QCOMPARE(again->frameGeometry().size(), twips::sizeToPixels(6210, 5025));
}

void tst_help::window() {
    frmHelp help;
    QCOMPARE(help.windowTitle(), QStringLiteral("Corvalo Help"));
    QVERIFY(help.isHidden());
    const Qt::WindowFlags flags = help.windowFlags();
    // Not a dialog, which Qt makes transient for its owner: decorated as a tool window on X11.
    QCOMPARE(help.windowType(), Qt::Window);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(help.minimumSize(), QSize(408, 311));
    QCOMPARE(help.maximumSize(), QSize(408, 311));
}

void tst_help::frameControls() {
    frmHelp help;
    // The height of 289 pixels is the 4335 twips that the scroll range uses as its viewport, so a
    // change here has to go with one there.
    QCOMPARE(help.Picture1->geometry(), QRect(8, 8, 377, 289));
    QCOMPARE(help.Picture1->frameWidth(), 2);
    QCOMPARE(help.VScroll1->geometry(), QRect(384, 8, 17, 289));
    QCOMPARE(help.Command1->text(), QStringLiteral("Close"));
    QCOMPARE(help.Command1->geometry(), QRect(320, 328, 81, 17));

    // As a child of the viewport the page is clipped to it, and its position counts from the
    // viewport's corner. That is why scrolling shows as a negative y.
    QCOMPARE(help.Picture2->parentWidget(), help.Picture1->viewport());
    QCOMPARE(help.Picture2->size(), QSize(377, 745));
    // A child widget does not paint its own background unless this is set, so the white palette
    // colour checked next would otherwise not show.
    QVERIFY(help.Picture2->autoFillBackground());
    QCOMPARE(help.Picture2->palette().color(QPalette::Window), QColor(Qt::white));
}

void tst_help::keyboardOrder() {
    frmHelp help;
    QStringList order;
    QWidget* widget = help.VScroll1;
    // The focus chain is a ring through all widgets of the window, including those that Tab skips.
    // The test comes after the step because the walk starts on the widget that also ends it.
    do {
        // TabFocus is one bit of the policy, also set in StrongFocus and WheelFocus, so it is
        // masked out and not compared.
        if (widget->focusPolicy() & Qt::TabFocus) {
            order << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != help.VScroll1);
    QCOMPARE(order, (QStringList{"VScroll1", "Picture1", "Command1", "Picture2"}));
}

// Texts are compared whole, so the space at the end of some callouts counts. The two body texts
// are aligned left; title, subtitle and callouts are centred.
void tst_help::labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("leftAligned");
    QTest::addColumn<QString>("text");
    // Places in twips from the page layout, divided by 15.
    QTest::newRow("title") << "Label1" << QRect(0, 8, 357, 24) << 15.75 << false << "Corvalo";
    QTest::newRow("subtitle") << "Label4" << QRect(0, 32, 361, 17) << 12.0 << false
                              << "Help Document";
    QTest::newRow("main text") << "Label9" << QRect(8, 56, 353, 57) << 8.25 << true
                               << "Below is a screen shot of the Corvalo main form, this is what "
                                  "you first see when you start Corvalo. It is a dynamic "
                                  "historgram of the CPU, physical and virtual memory "
                                  "performance. The graph moves right to left at a user "
                                  "specified rate.";
    QTest::newRow("close callout")
        << "Label8" << QRect(267, 327, 97, 25) << 6.75 << false << "Close Corvalo. ";
    QTest::newRow("settings text") << "Label10" << QRect(8, 408, 353, 33) << 8.25 << true
                                   << "Below is the settings screen where you can specify "
                                      "graph attributes such as color, line thickness, "
                                      "display on top option, and sampling rate.";
    QTest::newRow("background callout")
        << "Label16" << QRect(161, 643, 65, 33) << 6.75 << false << "Select background color";
    QTest::newRow("slider callout") << "Label17" << QRect(240, 648, 129, 25) << 6.75 << false
                                    << "Select data sampling and plotting time interval. ";
    QTest::newRow("on top callout")
        << "Label15" << QRect(100, 691, 209, 25) << 6.75 << false
        << "Select to force Corvalo to always be displayed in front of other applications. ";
}

void tst_help::labels() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(double, points);
    QFETCH(bool, leftAligned);
    QFETCH(QString, text);

    frmHelp help;
    // Only direct children count: the label must sit on the page itself to scroll with it and to
    // have its geometry in page coordinates.
    auto* label = help.Picture2->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->geometry(), pixels);
    // This is the family asked for and not the one the system found, so the check holds on
    // machines without Arial.
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pointSizeF(), points);
    // The alignment also carries vertical bits, which would spoil a direct comparison.
    const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
    QCOMPARE(horizontal, Qt::Alignment(leftAligned ? Qt::AlignLeft : Qt::AlignHCenter));
    QVERIFY(label->wordWrap());
    // An unfilled label lets the picture behind it show around the text.
    QVERIFY(!label->autoFillBackground());
}

void tst_help::labelsLieInFrontOfPictures() {
    frmHelp help;
    const QList<QLabel*> labels = help.Picture2->findChildren<QLabel*>();
    int overPictures = 0;
    for (QLabel* label : labels) {
        // The pictures are QLabels too and would be found at their own centres, so they are left
        // out.
        if (label == help.Image1 || label == help.Image3) {
            continue;
        }
        const QPoint centre = label->geometry().center();
        if (help.Image3->geometry().contains(centre) || help.Image1->geometry().contains(centre)) {
            ++overPictures;
            // childAt returns the topmost child at a point, so a label lying behind would give the
            // picture here. Label8, for example, has its centre at (315, 339), inside the main
            // window picture.
            QCOMPARE(help.Picture2->childAt(centre), label);
        }
    }
    // The count keeps the loop from passing without having checked anything, as it would if the
    // labels or pictures moved apart.
    QCOMPARE(overPictures, 13);
}

void tst_help::pictures_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("main window") << "Image3"
                                 << "help-main" << QRect(0, 120, 362, 274);
    QTest::newRow("settings window") << "Image1"
                                     << "help-settings" << QRect(0, 440, 364, 284);
}

// Each picture on the page at its place, as drawn for the screen's ratio.
void tst_help::pictures() {
    QFETCH(QString, label);
    QFETCH(QString, picture);
    QFETCH(QRect, geometry);
    frmHelp help;
    const auto* image = help.Picture2->findChild<QLabel*>(label, Qt::FindDirectChildrenOnly);
    QVERIFY(image);
    QCOMPARE(image->geometry(), geometry);
    // Checked before the comparison, because two null images are equal and a picture missing on
    // both sides would pass.
    QVERIFY(!image->pixmap().isNull());
    // QPixmap has no comparison of contents, so both go through QImage. The expected picture is
    // made for the label's own ratio, as another ratio could give other pixels.
    QCOMPARE(image->pixmap().toImage(),
             corvalo::pictureFor(picture, image->devicePixelRatioF()).toImage());
}

QTEST_MAIN(tst_help)
#include "tst_help.moc"
