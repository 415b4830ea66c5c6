/*
 * Builds the program's windows once with the application laying out left to right and once right
 * to left, and checks that nothing moves or looks different. Windows sets the direction, opens the
 * four windows and puts the direction back when it goes. describeTree turns a window into lines of
 * text, so that a difference points to one widget; the picture test covers what geometry does not
 * tell. Only strings, images and rectangles are carried from one build to the next, as the first
 * windows are gone by then.
 */
#include "help/frmHelp.h"
#include "support/MainWindowFixture.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

using namespace corvalo;
using namespace corvalo::test;

namespace {

// The slider's handle as the slider itself draws it: QSlider reverses a horizontal scale
// under right to left.
QRect sliderHandle(const QSlider& slider) {
    // QSlider fills its own option in a protected method, so the fields are copied by hand here;
    // one left out could make the style answer for a different slider.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    // Without inverted appearance a horizontal slider has false here under left to right and true
    // under right to left; one held at left to right gives false in both builds.
    option.upsideDown = slider.orientation() == Qt::Horizontal
                            ? slider.invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider.invertedAppearance();
    // The style answers in the slider's logical coordinates; it draws the handle mirrored.
    return QStyle::visualRect(option.direction, option.rect,
                              slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderHandle, &slider));
}

// Gives the place of the box alone, inside the widget: mirroring moves it to the other end while
// the widget's geometry stays the same.
QRect checkIndicator(const QCheckBox& check) {
    QStyleOptionButton option;
    option.initFrom(&check);
    return check.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &check);
}

QRect groupTitle(const QGroupBox& group) {
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    // The title's rectangle depends on the width of its text and on its alignment, which initFrom
    // does not copy.
    option.text = group.title();
    option.textAlignment = group.alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                         &group);
}

QString describeRect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// One line per widget of the window, the window first: where it lies and which way it lays
// out, and where the parts a style mirrors are drawn inside it.
QStringList describeTree(QWidget& window) {
    // findChildren follows the order of the child lists, so an index means the same widget in both
    // builds as long as the windows are built alike.
    QList<QWidget*> widgets{&window};
    widgets << window.findChildren<QWidget*>();
    QStringList lines;
    for (int i = 0; i < widgets.size(); ++i) {
        const QWidget* w = widgets[i];
        // The window's name and the index mark the line. The window itself is put at 0,0, because
        // its place on the screen is no part of the layout.
        QString line = QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(window.objectName().isEmpty() ? window.metaObject()->className()
                                                              : window.objectName())
                           .arg(i)
                           .arg(w->metaObject()->className(),
                                describeRect(w == &window ? QRect({}, w->size()) : w->geometry()),
                                w->layoutDirection() == Qt::LeftToRight ? "ltr" : "rtl");
        // AlignLeft means the leading edge to Qt and turns into AlignRight when the label is right
        // to left, which its geometry does not show.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            line += QStringLiteral(" align %1")
                        .arg(int(
                            QStyle::visualAlignment(label->layoutDirection(), label->alignment())));
        if (const auto* check = qobject_cast<const QCheckBox*>(w))
            line += QStringLiteral(" indicator ") + describeRect(checkIndicator(*check));
        if (const auto* group = qobject_cast<const QGroupBox*>(w))
            line += QStringLiteral(" title ") + describeRect(groupTitle(*group));
        if (const auto* slider = qobject_cast<const QSlider*>(w))
            line += QStringLiteral(" handle ") + describeRect(sliderHandle(*slider));
        lines << line;
    }
    return lines;
}

// Every window of the program's own, made while the application lays out in `direction`.
struct Windows {
    // Declared first and so destroyed last: the splash window, made from the main window, goes
    // before it.
    MainWindowFixture fixture;
    std::unique_ptr<frmSplash> splash;
    frmSettings* settings = nullptr;
    frmHelp* help = nullptr;

    explicit Windows(Qt::LayoutDirection direction) {
        QGuiApplication::setLayoutDirection(direction);
        frmMain& main = fixture.startShown();
        splash = std::make_unique<frmSplash>(main);
        settings = &fixture.showSettings();
        settings->Slider1->setValue(1000);
        main.Command2_Click();
        help = main.existingHelpWindow();
        QCoreApplication::processEvents();
    }

    // The direction is application-wide and would otherwise carry over into the next test.
    ~Windows() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // The order is that of the window column in the data rows, 0 to 3.
    QList<QWidget*> all() { return {fixture.main.get(), splash.get(), settings, help}; }
};

} // namespace

class tst_direction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsKeepTheirLeftToRightPlaces_data();
    void controlsKeepTheirLeftToRightPlaces();
    void windowsLookTheSame_data();
    void windowsLookTheSame();
    void sliderHandleSitsAtTheSamePlace();
    void helpScrollBarStaysOnTheRight();
};

void tst_direction::initTestCase() {
    // The first settings window painted draws its slider's ticks in other shades than every
    // later one, in either direction: the windows compared are later ones.
    Windows warmUp(Qt::LeftToRight);
    // grab paints the window at once, which uses up that first painting.
    warmUp.settings->grab();
}

void tst_direction::controlsKeepTheirLeftToRightPlaces_data() {
    QTest::addColumn<int>("window");
    QTest::newRow("main") << 0;
    QTest::newRow("splash") << 1;
    QTest::newRow("settings") << 2;
    QTest::newRow("help") << 3;
}

void tst_direction::controlsKeepTheirLeftToRightPlaces() {
    QFETCH(int, window);
    QStringList leftToRight;
    {
        // The inner block ends the first set of windows before the second is made under the other
        // direction.
        Windows windows(Qt::LeftToRight);
        QWidget* w = windows.all()[window];
        QVERIFY(w);
        leftToRight = describeTree(*w);
    }
    Windows windows(Qt::RightToLeft);
    QWidget* w = windows.all()[window];
    QVERIFY(w);
    const QStringList rightToLeft = describeTree(*w);
    QCOMPARE(rightToLeft.size(), leftToRight.size());
    for (qsizetype i = 0; i < rightToLeft.size(); ++i)
        QCOMPARE(rightToLeft[i], leftToRight[i]);
}

void tst_direction::windowsLookTheSame_data() {
    controlsKeepTheirLeftToRightPlaces_data();
}

// What the user sees: the same picture, pixel for pixel.
void tst_direction::windowsLookTheSame() {
    QFETCH(int, window);
    QImage leftToRight;
    {
        Windows windows(Qt::LeftToRight);
        leftToRight = windows.all()[window]->grab().toImage();
    }
    Windows windows(Qt::RightToLeft);
    const QImage rightToLeft = windows.all()[window]->grab().toImage();
    // Two null images compare equal, so an empty grab has to be ruled out first.
    QVERIFY(!leftToRight.isNull());
    QCOMPARE(rightToLeft, leftToRight);
}

void tst_direction::sliderHandleSitsAtTheSamePlace() {
    const auto handleAt1000 = [](Qt::LayoutDirection direction) {
        Windows windows(direction);
        const QSlider& slider = *windows.settings->Slider1;
        // A slider that did not take 1000 gives a null rectangle, which the check below rejects
        // for the left-to-right build.
        if (slider.value() != 1000)
            return QRect();
        return sliderHandle(slider).translated(slider.pos());
    };
    const QRect leftToRight = handleAt1000(Qt::LeftToRight);
    QVERIFY(!leftToRight.isNull());
    QCOMPARE(handleAt1000(Qt::RightToLeft).x(), leftToRight.x());
}

void tst_direction::helpScrollBarStaysOnTheRight() {
    Windows windows(Qt::RightToLeft);
    const frmHelp& help = *windows.help;
    // right() is the last column inside the rectangle: a picture at x 0 and 100 wide has 99, and a
    // bar beginning at 100 passes.
    QVERIFY(help.VScroll1->geometry().left() >= help.Picture1->geometry().right());
    QCOMPARE(help.VScroll1->layoutDirection(), Qt::LeftToRight);
}

QTEST_MAIN(tst_direction)
#include "tst_direction.moc"
