#include "support/MainWindowFixture.h"

#include "app/KeptPlacement.h"
#include "app/WindowPlacement.h"
#include "graph/PlotLayout.h"
#include "ui/Twips.h"
#include "ui/WindowFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

namespace {

using Settings = QMap<QString, QString>;

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The keys whose text the file gained or changed between two readings.
QStringList changedKeys(const Settings& before, const Settings& after) {
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key(), QStringLiteral("<none>")) != it.value())
            changed << it.key();
    return sorted(changed);
}

const QStringList kFormKeys = sorted(test::formPlacementKeyNames());
const QStringList kSettingsKeys = sorted(test::settingsPlacementKeyNames());
const QStringList kOptionKeys = test::optionKeyNames();

// Puts a window's outer frame where the user would drag it, in twips.
void dragFrame(QWidget& window, double left, double top, double width, double height) {
    const QRect outer = twips::rectToPixels(left, top, width, height);
    const QSize frame = window.frameGeometry().size() - window.size();
    window.move(outer.topLeft());
    window.resize(outer.size() - frame);
}

void setState(frmMain& main, const QString& state) {
    if (state == QLatin1String("minimised"))
        main.showMinimized();
    else if (state == QLatin1String("maximised"))
        main.showMaximized();
    else if (state == QLatin1String("hidden"))
        main.hide();
    QCoreApplication::processEvents();
}

void activate(QWidget& window) {
    window.activateWindow();
    QCoreApplication::processEvents();
}

// The Help button, or the Settings button, and the window it shows.
// One row for each tool window: the settings window, then the help window.
void addToolWindowRows() {
    QTest::addColumn<bool>("help");
    QTest::newRow("settings") << false;
    QTest::newRow("help") << true;
}

QPushButton* toolButton(frmMain& main, bool help) {
    return help ? parts(main).Command2 : parts(main).Command3;
}

QWidget* toolWindow(const frmMain& main, bool help) {
    return help ? static_cast<QWidget*>(main.existingHelpWindow())
                : static_cast<QWidget*>(main.existingSettingsWindow());
}

bool withinOnePixel(int actual, double expectedTwips) {
    return qAbs(actual - twips::toPixels(expectedTwips)) <= 1;
}

} // namespace

class tst_windowcommands : public QObject {
    Q_OBJECT
private slots:
    void settingsWindowGoesBesideMain_data();
    void settingsWindowGoesBesideMain();
    void helpWindowGoesAboveOrBelowMain_data();
    void helpWindowGoesAboveOrBelowMain();

    void restorablePlacement_data();
    void restorablePlacement();
    void keptOnScreen_data();
    void keptOnScreen();
    void titleBarOnScreen_data();
    void titleBarOnScreen();
    void restoreBringsTheTitleBarBack();
    void clientSizeWithinFrame_data();
    void clientSizeWithinFrame();
    void ownFramesCountWhole_data();
    void ownFramesCountWhole();
    void titleBarArrivingLateGivesClientSizeBack_data();
    void titleBarArrivingLateGivesClientSizeBack();
    void heldSizeMeetsForcedConfigure_data();
    void heldSizeMeetsForcedConfigure();
    void frameArrivingAfterResizeLaysOutAgain();
    void normalPlacementOnlyTells();
    void unknownPositionsAreNeverStored();
    void placedWindowsStayOnScreen_data();
    void placedWindowsStayOnScreen();

    void settingsButtonPlacesWindow_data();
    void settingsButtonPlacesWindow();
    void settingsButtonRecreatesClosedWindow();
    void helpButtonPlacesWindow_data();
    void helpButtonPlacesWindow();
    void buttonsLeaveWindowsAloneWhileMaximised_data();
    void buttonsLeaveWindowsAloneWhileMaximised();

    void tickWritesOnlyChangedKeys_data();
    void tickWritesOnlyChangedKeys();
    void tickSavesNothingUnlessNormalAndVisible_data();
    void tickSavesNothingUnlessNormalAndVisible();

    void startupRestoresPlacement_data();
    void startupRestoresPlacement();
    void activationFromOwnWindowRestoresPlacement_data();
    void activationFromOwnWindowRestoresPlacement();
    void activationFromAnotherProgramKeepsPlacement();
    void activationWhileMaximisedKeepsWindow();
    void sizeTheWindowManagerGivesIsKept();
    void sizeGivenOnMappingIsNotTheUsers_data();
    void sizeGivenOnMappingIsNotTheUsers();

    void closingWritesWhatIsUnsaved_data();
    void closingWritesWhatIsUnsaved();
    void closingWritesCurrentValues();
    void restartRestoresWhatClosingWrote();

    void helpButtonShowsSizedWindow();
    void buttonBringsBackMinimisedWindow_data();
    void buttonBringsBackMinimisedWindow();
    void closingGivesTheFocusBack_data();
    void closingGivesTheFocusBack();
};

// ---- where the windows go ------------------------------------------------------------------

void tst_windowcommands::settingsWindowGoesBesideMain_data() {
    QTest::addColumn<double>("mainLeft");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("settingsWidth");
    QTest::newRow("left edge 6390: right side") << 6390.0 << 6390.0 + 6345 + 50 << 6350.0;
    QTest::newRow("left edge 6395: no room on the left, 0") << 6395.0 << 0.0 << 6350.0;
    QTest::newRow("left edge 6400: no room on the left, 0") << 6400.0 << 0.0 << 6350.0;
    QTest::newRow("left edge 6401: left side") << 6401.0 << 1.0 << 6350.0;
    QTest::newRow("left edge 7000: left side") << 7000.0 << 600.0 << 6350.0;
    QTest::newRow("left edge 100: right side") << 100.0 << 6495.0 << 6350.0;
    // The side follows the width the window has: its own and 40 more.
    QTest::newRow("8490 wide, left edge 6401: right side")
        << 6401.0 << 6401.0 + 6345 + 50 << 8490.0;
    QTest::newRow("8490 wide, left edge 8530: right side")
        << 8530.0 << 8530.0 + 6345 + 50 << 8490.0;
    QTest::newRow("8490 wide, left edge 8600: left side") << 8600.0 << 60.0 << 8490.0;
}

void tst_windowcommands::settingsWindowGoesBesideMain() {
    QFETCH(double, mainLeft);
    QFETCH(double, expected);
    QFETCH(double, settingsWidth);
    QCOMPARE(settingsWindowLeft(mainLeft, 6345, settingsWidth), expected);
}

void tst_windowcommands::helpWindowGoesAboveOrBelowMain_data() {
    QTest::addColumn<double>("mainTop");
    QTest::addColumn<double>("helpHeight");
    QTest::addColumn<double>("expected");
    QTest::newRow("top 5555: below") << 5555.0 << 5025.0 << 5555.0 + 3075 + 50;
    QTest::newRow("top 5556: above") << 5556.0 << 5025.0 << 481.0;
    QTest::newRow("top 6000: above") << 6000.0 << 5025.0 << 925.0;
    QTest::newRow("top 6000, no room above: 0") << 6000.0 << 5950.0 << 0.0;
}

void tst_windowcommands::helpWindowGoesAboveOrBelowMain() {
    QFETCH(double, mainTop);
    QFETCH(double, helpHeight);
    QFETCH(double, expected);
    QCOMPARE(helpWindowTop(mainTop, 3075, helpHeight), expected);
}

// Two screens side by side, the first with a panel along its bottom; twips.
void tst_windowcommands::restorablePlacement_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("restorable");
    QTest::newRow("on the first screen") << QRectF(100, 50, 6345, 3075) << true;
    QTest::newRow("across both screens") << QRectF(25000, 50, 6345, 3075) << true;
    QTest::newRow("partly left of the desktop") << QRectF(-6000, 50, 6345, 3075) << true;
    QTest::newRow("right of both screens") << QRectF(60000, 50, 6345, 3075) << false;
    QTest::newRow("below both screens") << QRectF(100, 20000, 6345, 3075) << false;
    QTest::newRow("only under the panel") << QRectF(100, 16000, 6345, 200) << false;
    QTest::newRow("no width") << QRectF(100, 50, 0, 3075) << false;
    QTest::newRow("a few twips") << QRectF(100, 50, 12, 12) << false;
    QTest::newRow("narrower than a layout") << QRectF(100, 50, 1274, 3075) << false;
    QTest::newRow("as narrow as a layout") << QRectF(100, 50, 1275, 3075) << true;
    QTest::newRow("no client area under the frame") << QRectF(100, 50, 6345, 375) << false;
    QTest::newRow("as low as a layout") << QRectF(100, 50, 6345, 1000) << true;
    QTest::newRow("negative height") << QRectF(100, 50, 6345, -3075) << false;
    QTest::newRow("as wide as the desktop") << QRectF(0, 0, 57600, 3075) << true;
    QTest::newRow("wider than the desktop") << QRectF(0, 0, 57601, 3075) << false;
    QTest::newRow("taller than the desktop") << QRectF(0, 0, 6345, 16201) << false;
}

void tst_windowcommands::restorablePlacement() {
    QFETCH(QRectF, frame);
    QFETCH(bool, restorable);
    const QList<QRectF> usable{QRectF(0, 0, 28800, 15750), QRectF(28800, 0, 28800, 16200)};
    QCOMPARE(isRestorablePlacement(frame, usable, QSizeF(57600, 16200)), restorable);
}

void tst_windowcommands::keptOnScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside") << QRect(100, 100, 400, 300) << QPoint(100, 100);
    QTest::newRow("past the right edge") << QRect(500, 100, 400, 300) << QPoint(240, 100);
    QTest::newRow("past the bottom edge") << QRect(100, 400, 400, 300) << QPoint(100, 180);
    QTest::newRow("past both") << QRect(600, 470, 400, 300) << QPoint(240, 180);
    QTest::newRow("left of and above") << QRect(-50, -20, 400, 300) << QPoint(0, 0);
    QTest::newRow("exactly fills it") << QRect(0, 0, 640, 480) << QPoint(0, 0);
    QTest::newRow("larger than the area") << QRect(300, 200, 800, 600) << QPoint(0, 0);
}

void tst_windowcommands::keptOnScreen() {
    QFETCH(QRect, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(corvalo::keptOnScreen(frame, QRect(0, 0, 640, 480)), expected);
}

void tst_windowcommands::titleBarOnScreen_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QPointF>("expected");
    // Two screens side by side, the first with a panel along its bottom; title bars 375 tall.
    QTest::newRow("on a screen") << QRectF(100, 50, 6345, 3075) << QPointF(100, 50);
    QTest::newRow("across both") << QRectF(25000, 50, 6345, 3075) << QPointF(25000, 50);
    QTest::newRow("partly left of the desktop")
        << QRectF(-6000, 50, 6345, 3075) << QPointF(-6000, 50);
    QTest::newRow("title above the top") << QRectF(-45, -450, 6345, 3075) << QPointF(0, 0);
    QTest::newRow("title cut by the top") << QRectF(500, -100, 6345, 3075) << QPointF(500, 0);
    QTest::newRow("title below the panel")
        << QRectF(100, 15600, 6345, 3075) << QPointF(100, 15750 - 3075);
    QTest::newRow("above the second screen")
        << QRectF(40000, -2000, 6345, 3075) << QPointF(40000, 0);
}

void tst_windowcommands::titleBarOnScreen() {
    QFETCH(QRectF, frame);
    QFETCH(QPointF, expected);
    const QList<QRectF> usable{QRectF(0, 0, 28800, 15750), QRectF(28800, 0, 28800, 16200)};
    QCOMPARE(corvalo::titleBarOnScreen(frame, usable, 375), expected);
}

// A position written where the window system placed the window itself (a Wayland session)
// can put the title bar beyond the top of the screen.
void tst_windowcommands::restoreBringsTheTitleBarBack() {
    MainWindowFixture f;
    f.seed("Form", "Left", "-45");
    f.seed("Form", "Top", "-450");
    frmMain& main = f.startShown();
    QCOMPARE(main.frameGeometry().topLeft(), QPoint(0, 0));
    QCOMPARE(main.placement().width, 6345.0);
}

void tst_windowcommands::clientSizeWithinFrame_data() {
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("client");
    // An outer size of 423 x 205 pixels whose design leaves 8 x 34 for the frame.
    QTest::newRow("no frame") << QMargins() << QSize(423, 205);
    QTest::newRow("a usual frame") << QMargins(1, 20, 1, 5) << QSize(421, 180);
    QTest::newRow("the frame the design expected") << QMargins(4, 30, 4, 4) << QSize(415, 171);
    QTest::newRow("a large title bar") << QMargins(1, 32, 1, 5) << QSize(421, 171);
    QTest::newRow("large all round") << QMargins(6, 40, 6, 6) << QSize(415, 171);
}

void tst_windowcommands::clientSizeWithinFrame() {
    QFETCH(QMargins, frame);
    QFETCH(QSize, client);
    QCOMPARE(clientSizeWithin(QSize(423, 205), frame, QSize(8, 34)), client);
}

// A window manager's frame is counted only up to the room the design leaves for it, and the
// window grows by the rest. On Wayland the client area keeps the design's size, and the
// decoration adds to it: Qt's own title bar is not fitted inside the outer size, and where the
// compositor draws the frame (no margins on the surface) no band is left empty for Qt's.
void tst_windowcommands::ownFramesCountWhole_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("client");
    // The settings window: 423 x 223 pixels outer, room for 8 x 22 of frame. Qt's own title bar
    // on Wayland: 3 px on three sides, 30 px with the caption.
    const QMargins qtTitleBar(3, 30, 3, 3);
    QTest::newRow("xcb") << "xcb" << qtTitleBar << QSize(417, 201);
    QTest::newRow("wayland, Qt's title bar") << "wayland" << qtTitleBar << QSize(415, 201);
    QTest::newRow("wayland-egl, Qt's title bar") << "wayland-egl" << qtTitleBar << QSize(415, 201);
    QTest::newRow("wayland, the compositor's frame") << "wayland" << QMargins() << QSize(415, 201);
}

void tst_windowcommands::ownFramesCountWhole() {
    QFETCH(QString, platform);
    QFETCH(QMargins, frame);
    QFETCH(QSize, client);
    QCOMPARE(clientSizeWithin(QSize(423, 223), frame, QSize(8, 22), windowSystemTraits(platform)),
             client);
}

// KWin 6 without a decoration of its own says only after the window is up that the client
// draws the frame; Qt then fits its title bar into the surface's size, and a main window stored
// from that size would shrink by the title bar at every start. Only a client area smaller by
// exactly what the frame added since the window was sized is given back.
void tst_windowcommands::titleBarArrivingLateGivesClientSizeBack_data() {
    QTest::addColumn<QMargins>("askedFrame");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("givenBack");
    const QSize asked(415, 171);
    const QMargins qtTitleBar(3, 30, 3, 3);
    QTest::newRow("title bar taken from the client area")
        << QMargins() << qtTitleBar << QSize(409, 138) << true;
    QTest::newRow("title bar added outside") << QMargins() << qtTitleBar << asked << false;
    QTest::newRow("compositor's frame, none on the surface")
        << QMargins() << QMargins() << asked << false;
    QTest::newRow("frame known when sized") << qtTitleBar << qtTitleBar << QSize(409, 138) << false;
    QTest::newRow("another size, the user's")
        << QMargins() << qtTitleBar << QSize(300, 138) << false;
    QTest::newRow("frame taken away (full screen)")
        << qtTitleBar << QMargins() << QSize(421, 204) << false;
}

void tst_windowcommands::titleBarArrivingLateGivesClientSizeBack() {
    QFETCH(QMargins, askedFrame);
    QFETCH(QMargins, frame);
    QFETCH(QSize, client);
    QFETCH(bool, givenBack);
    const QSize asked(415, 171);
    const auto given = clientSizeTakenByFrame(client, asked, askedFrame, frame);
    QCOMPARE(given.has_value(), givenBack);
    if (given)
        QCOMPARE(*given, asked);
}

// A compositor may configure any window maximised, whatever its size limits (Qt's title bar on
// Wayland offers that on every window), and the surface must then take the configured size in
// full: limits that clamp it end the program. A held window sets none there, takes the size,
// and comes back to a normal window of its own size. Where fixed sizes hold, Qt's does it.
void tst_windowcommands::heldSizeMeetsForcedConfigure_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("wayland, maximised") << "wayland" << Qt::WindowMaximized;
    QTest::newRow("wayland, full screen") << "wayland" << Qt::WindowFullScreen;
    QTest::newRow("xcb") << "xcb" << Qt::WindowMaximized;
    // fluxbox makes a fixed-size window full screen on Alt+F11, though it does not offer it.
    QTest::newRow("xcb, full screen") << "xcb" << Qt::WindowFullScreen;
}

void tst_windowcommands::heldSizeMeetsForcedConfigure() {
    QFETCH(QString, platform);
    QFETCH(Qt::WindowState, state);
    const WindowSystemTraits system = windowSystemTraits(platform);
    QWidget window;
    const QSize held(320, 180);
    holdClientSize(window, held, system);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), held);
    if (system.keepsFixedSizes) {
        QCOMPARE(window.minimumSize(), held);
        QCOMPARE(window.maximumSize(), held);
        // A state the window manager forces on the window anyway is undone.
        window.windowHandle()->setWindowStates(state);
        QTRY_COMPARE(window.windowHandle()->windowStates(), Qt::WindowNoState);
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), held);
        return;
    }
    // Asked of the native window directly, as the title bar does, behind the widget's back.
    const QSize screen = window.screen()->geometry().size();
    QVERIFY(window.windowHandle()->maximumSize().expandedTo(screen) ==
            window.windowHandle()->maximumSize());
    QList<QSize> sizes;
    struct Recorder : QObject {
        QList<QSize>& sizes;
        explicit Recorder(QList<QSize>& list) : sizes(list) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize)
                sizes << static_cast<QResizeEvent*>(event)->size();
            return QObject::eventFilter(watched, event);
        }
    } recorder(sizes);
    window.installEventFilter(&recorder);
    window.windowHandle()->setWindowStates(state);
    QTRY_VERIFY(!sizes.isEmpty() && sizes.constLast() == held && window.windowState() == 0);
    QVERIFY2(sizes.size() >= 2 && sizes.first().width() > held.width(),
             "the configured size was never taken");
    QCOMPARE(window.windowHandle()->windowStates(), Qt::WindowNoState);
    // Nor does a resize from outside stick.
    window.resize(500, 400);
    QTRY_COMPARE(window.size(), held);
}

// A window manager may set a new frame after it has moved and resized the window (openbox does
// on maximising, under load), and nothing moves or resizes with it. The frame the window
// system tells then counts: the window keeps its outer size and the plot is laid out for it.
void tst_windowcommands::frameArrivingAfterResizeLaysOutAgain() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QWindow* native = main.windowHandle();
    QVERIFY(native && !native->frameMargins().isNull()); // the offscreen platform's frame
    const QSize outer = twips::sizeToPixels(main.placement().width, main.placement().height);
    // The frame goes; the client area stays where it was, so that Qt sends no move or resize.
    QSignalSpy resized(native, &QWindow::widthChanged);
    native->setFlags(native->flags() | Qt::FramelessWindowHint);
    native->setWindowStates(Qt::WindowNoState); // the offscreen platform frames it anew
    QCoreApplication::processEvents();
    QCOMPARE(native->frameMargins(), QMargins());
    QCOMPARE(resized.count(), 0);
    // What the window manager's new frame extents set off.
    auto* watcher = main.findChild<FrameWatcher*>();
    QVERIFY(watcher);
    watcher->check();
    QCoreApplication::processEvents();
    QCOMPARE(main.size(), outer);
    const auto layout = computePlotLayout(twips::fromPixels(outer.width()),
                                          twips::fromPixels(outer.height()), false);
    QVERIFY(layout);
    const TwipRect plot = layout->plotArea;
    QCOMPARE(parts(main).PlotArea->geometry(),
             twips::rectToPixels(plot.left, plot.top, plot.width, plot.height));
}

// Asking where the window belongs moves nothing, also while a frame that arrived has not yet
// put the window back: the answer is where it belongs, and the next look puts it there.
void tst_windowcommands::normalPlacementOnlyTells() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    const TwipRect placed = main.placement();
    QWindow* native = main.windowHandle();
    native->setFlags(native->flags() | Qt::FramelessWindowHint);
    native->setWindowStates(Qt::WindowNoState); // the offscreen platform unframes it at once
    QCoreApplication::processEvents();
    const QRect before = main.geometry();
    QCOMPARE(main.normalPlacement(), std::optional<TwipRect>(placed));
    QCOMPARE(main.geometry(), before);
    main.findChild<FrameWatcher*>()->check();
    QCOMPARE(main.placement(), placed);
    QVERIFY(main.geometry() != before);
}

// Where the window system tells no positions, sizes come back and go to the store, positions
// never: none is read, none written, and "Always on Top" says it cannot be had.
void tst_windowcommands::unknownPositionsAreNeverStored() {
    MainWindowFixture f;
    f.windowSystem = {false, false};
    f.seed("Form", "Width", "7500");
    f.seed("Form", "Height", "4500");
    frmMain& main = f.startShown();
    QCOMPARE(main.frameGeometry().size(), twips::sizeToPixels(7500, 4500));
    dragFrame(main, 3000, 1500, 8100, 4800);
    f.ticks(1);
    QVERIFY(f.store->sync());
    const auto saved = test::settingsOnDisk(f.settingsPath);
    QCOMPARE(saved.value("Form/Width"), QStringLiteral("8100"));
    QVERIFY(!saved.contains("Form/Left") && !saved.contains("Form/Top"));

    frmSettings& s = f.showSettings();
    QVERIFY(!s.Check1->isEnabled());
    QVERIFY(!s.Check1->toolTip().isEmpty());
    QVERIFY(s.Check1->isChecked()); // the choice is kept for a window system that can
    main.close();
    const auto closed = test::settingsOnDisk(f.settingsPath);
    QVERIFY(!closed.contains("Form/Left") && !closed.contains("Form/Top"));
    QVERIFY(!closed.contains("Settings/Left") && !closed.contains("Settings/Top"));
    QVERIFY(closed.contains("Settings/Width"));
    QCOMPARE(closed.value("Form/OnTop"), QStringLiteral("1"));
}

void tst_windowcommands::placedWindowsStayOnScreen_data() {
    QTest::addColumn<bool>("help");
    QTest::addColumn<QRectF>("mainFrame"); // twips
    QTest::newRow("settings beside a wide main window") << false << QRectF(100, 600, 24000, 3075);
    QTest::newRow("help below a tall main window") << true << QRectF(100, 5000, 6345, 12000);
}

void tst_windowcommands::placedWindowsStayOnScreen() {
    QFETCH(bool, help);
    QFETCH(QRectF, mainFrame);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, mainFrame.x(), mainFrame.y(), mainFrame.width(), mainFrame.height());
    toolButton(main, help)->click();
    QWidget* window = toolWindow(main, help);
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(usable.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())));
}

// ---- the buttons ---------------------------------------------------------------------------

// Places are on a grid of 15 twips (one pixel), so the nominal places are met within a pixel.
void tst_windowcommands::settingsButtonPlacesWindow_data() {
    QTest::addColumn<double>("mainLeft");
    QTest::addColumn<double>("expectedLeft");
    QTest::newRow("main at 105: right side") << 105.0 << 105.0 + 6345 + 50;
    QTest::newRow("main at 6390: right side") << 6390.0 << 6390.0 + 6345 + 50;
    // Left of the main window by the settings window's own width, which its figures set.
    QTest::newRow("main at 12000: left side") << 12000.0 << -1.0;
}

void tst_windowcommands::settingsButtonPlacesWindow() {
    QFETCH(double, mainLeft);
    QFETCH(double, expectedLeft);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, mainLeft, 1200, 6345, 3075);
    parts(main).Command3->click();

    frmSettings* settings = main.existingSettingsWindow();
    QVERIFY(settings->isVisible());
    if (expectedLeft < 0)
        expectedLeft = mainLeft - twips::fromPixels(settings->frameGeometry().width()) - 50;
    QVERIFY2(withinOnePixel(settings->frameGeometry().x(), expectedLeft),
             qPrintable(QString::number(settings->frameGeometry().x())));
    QCOMPARE(settings->frameGeometry().y(), main.frameGeometry().y());
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), settings);
}

void tst_windowcommands::settingsButtonRecreatesClosedWindow() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    parts(main).Command3->click();
    main.existingSettingsWindow()->Text1->setText(QStringLiteral("5"));
    main.existingSettingsWindow()->close();
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(!main.existingSettingsWindow());
    parts(main).Command3->click();
    frmSettings* settings = main.existingSettingsWindow();
    QVERIFY(settings);
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->Text1->text(), QStringLiteral("5"));
}

void tst_windowcommands::helpButtonPlacesWindow_data() {
    QTest::addColumn<double>("mainTop");
    QTest::addColumn<double>("expectedTop");
    QTest::newRow("main at 5550: below") << 5550.0 << 5550.0 + 3075 + 50;
    QTest::newRow("main at 5565: above") << 5565.0 << 5565.0 - 5025 - 50;
    QTest::newRow("main at 6000: above") << 6000.0 << 925.0;
}

void tst_windowcommands::helpButtonPlacesWindow() {
    QFETCH(double, mainTop);
    QFETCH(double, expectedTop);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, 1500, mainTop, 6345, 3075);
    parts(main).Command2->click();
    frmHelp* help = main.existingHelpWindow();
    QVERIFY(help->isVisible());
    QVERIFY2(withinOnePixel(help->frameGeometry().y(), expectedTop),
             qPrintable(QString::number(help->frameGeometry().y())));
    QCOMPARE(help->frameGeometry().x(), main.frameGeometry().x());
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), help);
}

void tst_windowcommands::buttonsLeaveWindowsAloneWhileMaximised_data() {
    addToolWindowRows();
}

void tst_windowcommands::buttonsLeaveWindowsAloneWhileMaximised() {
    QFETCH(bool, help);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QPushButton* button = toolButton(main, help);
    button->click();
    QWidget* window = toolWindow(main, help);
    const QPoint whereTheUserPutIt(30, 40);
    window->move(whereTheUserPutIt);
    window->hide();
    setState(main, QStringLiteral("maximised"));

    button->click();
    QVERIFY(window->isVisible());
    QCOMPARE(window->frameGeometry().topLeft(), whereTheUserPutIt);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), window);
    QVERIFY(main.isMaximized());
}

// ---- saving at each tick -------------------------------------------------------------------

void tst_windowcommands::tickWritesOnlyChangedKeys_data() {
    QTest::addColumn<bool>("seeded");   // Form keys at 1500, 1200, 6345 x 3075 before start-up
    QTest::addColumn<QRectF>("dragTo"); // twips; null: the window stays where it started
    QTest::addColumn<QStringList>("expected"); // "Section/Key=text" the file gains or changes
    // 100 and 50 lie between pixels (15 twips each); the window sits at the nearest ones.
    QTest::newRow("fresh store, not moved")
        << false << QRectF() << QStringList{"Form/Left=105", "Form/Top=45"};
    QTest::newRow("fresh store, moved") << false << QRectF(1500, 1200, 6345, 3075)
                                        << QStringList{"Form/Left=1500", "Form/Top=1200"};
    QTest::newRow("moved") << true << QRectF(3000, 1500, 6345, 3075)
                           << QStringList{"Form/Left=3000", "Form/Top=1500"};
    QTest::newRow("resized") << true << QRectF(1500, 1200, 7500, 4500)
                             << QStringList{"Form/Height=4500", "Form/Width=7500"};
    QTest::newRow("unchanged") << true << QRectF() << QStringList{};
}

void tst_windowcommands::tickWritesOnlyChangedKeys() {
    QFETCH(bool, seeded);
    QFETCH(QRectF, dragTo);
    QFETCH(QStringList, expected);
    MainWindowFixture f;
    if (seeded) {
        f.seed("Form", "Left", "1500");
        f.seed("Form", "Top", "1200");
        f.seed("Form", "Width", "6345");
        f.seed("Form", "Height", "3075");
    }
    frmMain& main = f.startShown();
    if (!dragTo.isNull())
        dragFrame(main, dragTo.x(), dragTo.y(), dragTo.width(), dragTo.height());
    const Settings before = test::settingsOnDisk(f.settingsPath);
    f.ticks(1);
    // The tick only tells the store; the store writes the file on its own time.
    QCOMPARE(test::settingsOnDisk(f.settingsPath), before);
    QVERIFY(f.store->sync());
    const Settings after = test::settingsOnDisk(f.settingsPath);
    QStringList changed;
    for (const QString& key : changedKeys(before, after))
        changed << key + QLatin1Char('=') + after.value(key);
    QCOMPARE(changed, expected);
    if (!seeded) // a fresh store holds nothing else
        QCOMPARE(after.size(), expected.size());
}

void tst_windowcommands::tickSavesNothingUnlessNormalAndVisible_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("maximised") << "maximised";
    QTest::newRow("hidden") << "hidden";
}

void tst_windowcommands::tickSavesNothingUnlessNormalAndVisible() {
    QFETCH(QString, state);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, 1500, 1200, 7500, 4500);
    setState(main, state);
    const Settings before = test::settingsOnDisk(f.settingsPath);
    f.ticks(2);
    QCOMPARE(test::settingsOnDisk(f.settingsPath), before);
    QCOMPARE(parts(main).SampleCount, std::int16_t{2}); // the rest of the tick runs
}

// ---- restoring -----------------------------------------------------------------------------

void tst_windowcommands::startupRestoresPlacement_data() {
    QTest::addColumn<QStringList>("stored"); // Left, Top, Width, Height
    QTest::addColumn<QRectF>("expected");    // twips
    const QRectF first(100, 50, 6345, 3075);
    QTest::newRow("stored") << QStringList{"1500", "1200", "7500", "4500"}
                            << QRectF(1500, 1200, 7500, 4500);
    QTest::newRow("partly on the screen")
        << QStringList{"9000", "1200", "6345", "3075"} << QRectF(9000, 1200, 6345, 3075);
    QTest::newRow("wholly right of every screen")
        << QStringList{"30000", "1200", "6345", "3075"} << first;
    QTest::newRow("wholly above every screen")
        << QStringList{"1500", "-9000", "6345", "3075"} << first;
    QTest::newRow("no size") << QStringList{"1500", "1200", "0", "0"} << first;
    QTest::newRow("left not a number")
        << QStringList{"left", "1200", "7500", "4500"} << QRectF(100, 1200, 7500, 4500);
    QTest::newRow("height not a number")
        << QStringList{"1500", "1200", "7500", "4,5e3x"} << QRectF(1500, 1200, 7500, 3075);
    QTest::newRow("larger than every screen")
        << QStringList{"1500", "1200", "300000000", "300000000"} << first;
    // 15 * 2^32 + 1500 twips: as a pixel count it would wrap round to 100.
    QTest::newRow("left beyond any pixel count")
        << QStringList{"64424510940", "1200", "6345", "3075"} << first;
    QTest::newRow("width empty") << QStringList{"1500", "1200", "", "4500"}
                                 << QRectF(1500, 1200, 6345, 4500);
}

void tst_windowcommands::startupRestoresPlacement() {
    QFETCH(QStringList, stored);
    QFETCH(QRectF, expected);
    MainWindowFixture f;
    const QStringList keys{"Left", "Top", "Width", "Height"};
    for (int i = 0; i < keys.size(); ++i)
        f.seed("Form", keys[i], stored[i]);
    frmMain& main = f.startShown();
    QCOMPARE(main.frameGeometry(),
             twips::rectToPixels(expected.x(), expected.y(), expected.width(), expected.height()));
}

void tst_windowcommands::activationFromOwnWindowRestoresPlacement_data() {
    QTest::addColumn<bool>("fromHelp");
    QTest::newRow("from the settings window") << false;
    QTest::newRow("from the help window") << true;
}

void tst_windowcommands::activationFromOwnWindowRestoresPlacement() {
    QFETCH(bool, fromHelp);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, 1500, 1200, 6345, 3075);
    f.ticks(1);
    const QRect saved = main.frameGeometry();

    // The user drags the window and goes to another of the program's windows and back
    // before the next tick: the drag was saved as it happened, and the window stays.
    dragFrame(main, 3000, 2400, 7500, 4500);
    QCoreApplication::processEvents();
    const QRect dragged = main.frameGeometry();
    QVERIFY(dragged != saved);
    (fromHelp ? parts(main).Command2 : parts(main).Command3)->click();
    QCoreApplication::processEvents();
    activate(main);
    QCOMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(main.frameGeometry(), dragged);
}

// A tiling window manager gives the window a tile of its own when it maps it, and answers
// nothing to a request for another size: the window keeps the tile, and is laid out for it.
void tst_windowcommands::sizeTheWindowManagerGivesIsKept() {
    QWidget window;
    const WindowSystemTraits x11;
    KeptPlacement placement(window, {}, x11);
    const TwipRect design{1500, 1200, 6345, 3075};
    placement.place(design);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect tile(window.geometry().topLeft(), QSize(1276, 984));
    window.windowHandle()->setGeometry(tile); // past the widget, as the window system's answer
    QTRY_COMPARE(window.size(), tile.size());
    placement.configured(window.size(), true);
    placement.place(design);
    QCOMPARE(window.size(), tile.size());
    QVERIFY(!placement.keepThroughFrame());
}

// Only the window manager sizes a window before it is on the screen: that size is its answer to
// the mapping (i3's tile), not the user's, until the window has the size it asked for again.
void tst_windowcommands::sizeGivenOnMappingIsNotTheUsers_data() {
    // Configured in turn, the first before exposure; an empty size stands for the one asked.
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<bool>("byWindowManager");
    const QSize asked, tile(1276, 980);
    QTest::newRow("tile") << QList<QSize>{tile} << true;
    QTest::newRow("tile, then another tile") << QList<QSize>{tile, QSize(638, 980)} << true;
    QTest::newRow("tile, then floated at the size asked") << QList<QSize>{tile, asked} << false;
    QTest::newRow("the size asked") << QList<QSize>{asked} << false;
    QTest::newRow("the size asked, then the user's")
        << QList<QSize>{asked, QSize(600, 300)} << false;
}

void tst_windowcommands::sizeGivenOnMappingIsNotTheUsers() {
    QFETCH(QList<QSize>, sizes);
    QFETCH(bool, byWindowManager);
    QWidget window;
    const WindowSystemTraits x11;
    KeptPlacement placement(window, {}, x11);
    placement.place({1500, 1200, 6345, 3075});
    for (qsizetype i = 0; i < sizes.size(); ++i)
        placement.configured(sizes[i].isEmpty() ? window.size() : sizes[i], i > 0);
    QCOMPARE(placement.sizedByWindowManager(), byWindowManager);
}

// Offscreen there is no other program to switch to; the window system's report of the focus
// leaving the program (a null focus window) stands for it.
void tst_windowcommands::activationFromAnotherProgramKeepsPlacement() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    f.ticks(1);
    dragFrame(main, 3000, 2400, 7500, 4500);
    const QRect dragged = main.frameGeometry();
    emit qApp->focusWindowChanged(nullptr);
    emit qApp->focusWindowChanged(main.windowHandle());
    QCOMPARE(main.frameGeometry(), dragged);
}

void tst_windowcommands::activationWhileMaximisedKeepsWindow() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    f.ticks(1);
    setState(main, QStringLiteral("maximised"));
    const QRect maximised = main.frameGeometry();
    parts(main).Command3->click();
    QCoreApplication::processEvents();
    activate(main);
    QVERIFY(main.isMaximized());
    QCOMPARE(main.frameGeometry(), maximised);
}

// ---- closing -------------------------------------------------------------------------------

void tst_windowcommands::closingWritesWhatIsUnsaved_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("settingsShown");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QStringList>("expected");
    const QStringList everything = sorted(kFormKeys + kSettingsKeys + kOptionKeys);
    QTest::newRow("Close button, settings hidden") << "normal" << false << true << kFormKeys;
    QTest::newRow("close box, settings hidden") << "normal" << false << false << kFormKeys;
    QTest::newRow("Close button, settings shown") << "normal" << true << true << everything;
    QTest::newRow("close box, settings shown") << "normal" << true << false << everything;
    // A minimised or maximised window writes no placement of its own as it closes; the one it
    // was dragged to while normal was saved as it moved.
    QTest::newRow("minimised, settings hidden") << "minimised" << false << true << kFormKeys;
    QTest::newRow("maximised, settings hidden") << "maximised" << false << true << kFormKeys;
    QTest::newRow("minimised, settings shown") << "minimised" << true << true << everything;
    QTest::newRow("maximised, settings shown") << "maximised" << true << false << everything;
}

void tst_windowcommands::closingWritesWhatIsUnsaved() {
    QFETCH(QString, state);
    QFETCH(bool, settingsShown);
    QFETCH(bool, byButton);
    QFETCH(QStringList, expected);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, 1500, 1200, 7500, 4500);
    QCoreApplication::processEvents(); // the drag is over
    if (settingsShown)
        parts(main).Command3->click();
    setState(main, state);
    parts(main).tmrRefresh.start();
    // The placement dragged to may already be on disk (a move saves it within a second); the
    // options and the settings window's placement wait for the close.
    const QStringList before = test::settingsOnDisk(f.settingsPath).keys();
    for (const QString& key : kSettingsKeys + kOptionKeys)
        QVERIFY2(!before.contains(key), qPrintable(key));

    if (byButton)
        parts(main).Command1->click();
    else
        main.close();

    // On disk at once: the process ends right after.
    QCOMPARE(sorted(test::settingsOnDisk(f.settingsPath).keys()), expected);
    QCOMPARE(f.processEnds, 1);
    QVERIFY(!parts(main).tmrRefresh.isActive());
    // The settings window's own closing (which would drop it) did not run.
    QVERIFY(main.existingSettingsWindow());
}

void tst_windowcommands::closingWritesCurrentValues() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    dragFrame(main, 1500, 1200, 7500, 4500);
    parts(main).Command3->click();
    frmSettings* settings = main.existingSettingsWindow();
    settings->move(twips::toPixels(450, 600));
    settings->Text1->setText(QStringLiteral("3"));
    settings->Slider1->setValue(250);
    settings->Check1->setChecked(false);
    parts(main).Command1->click();

    const Settings stored = test::settingsOnDisk(f.settingsPath);
    QCOMPARE(stored.value("Form/Left"), QStringLiteral("1500"));
    QCOMPARE(stored.value("Form/Top"), QStringLiteral("1200"));
    QCOMPARE(stored.value("Form/Width"), QStringLiteral("7500"));
    QCOMPARE(stored.value("Form/Height"), QStringLiteral("4500"));
    QCOMPARE(stored.value("Settings/Left"), QStringLiteral("450"));
    QCOMPARE(stored.value("Settings/Top"), QStringLiteral("600"));
    QCOMPARE(stored.value("Settings/Width"),
             QString::number(twips::fromPixels(settings->frameGeometry().width())));
    QCOMPARE(stored.value("Graph/Width1"), QStringLiteral("3"));
    QCOMPARE(stored.value("Graph/RefreshRate"), QStringLiteral("250"));
    QCOMPARE(stored.value("Form/OnTop"), QStringLiteral("0"));
    QCOMPARE(stored.value("Graph/Color1"), QStringLiteral("65535"));
}

void tst_windowcommands::restartRestoresWhatClosingWrote() {
    MainWindowFixture first;
    {
        frmMain& main = first.startShown();
        dragFrame(main, 1500, 1200, 7500, 4500);
        parts(main).Command3->click();
        frmSettings* settings = main.existingSettingsWindow();
        settings->Text1->setText(QStringLiteral("4"));
        settings->DisplayData[PmemSeries]->setChecked(false);
        settings->Slider1->setValue(500);
        parts(main).Command1->click();
        first.main.reset();
        first.store.reset();
    }

    MainWindowFixture next;
    next.settingsPath = first.settingsPath;
    next.store = std::make_unique<SettingsStore>(next.settingsPath);
    frmMain& main = next.startShown();
    QCOMPARE(main.frameGeometry(), twips::rectToPixels(1500, 1200, 7500, 4500));
    QCOMPARE(main.plot().traces[CpuSeries].width, 4);
    QVERIFY(!main.existingSettingsWindow()->DisplayData[PmemSeries]->isChecked());
    QCOMPARE(parts(main).Timer1.interval(), 500);
}

// ---- the help window -----------------------------------------------------------------------

void tst_windowcommands::helpButtonShowsSizedWindow() {
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QVERIFY(!main.existingHelpWindow());
    parts(main).Command2->click();
    frmHelp* help = main.existingHelpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->frameGeometry().size(), twips::sizeToPixels(6210, 5025));
    QCOMPARE(help->VScroll1->minimum(), 0);
    QCOMPARE(help->VScroll1->maximum(), 6840);
    QCOMPARE(help->VScroll1->value(), 0);
}

void tst_windowcommands::buttonBringsBackMinimisedWindow_data() {
    addToolWindowRows();
}

// The tool windows skip the taskbar: minimised, their buttons are the user's only way back.
void tst_windowcommands::buttonBringsBackMinimisedWindow() {
    QFETCH(bool, help);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QPushButton* button = toolButton(main, help);
    button->click();
    QWidget* window = toolWindow(main, help);
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    activate(main);
    button->click();
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

void tst_windowcommands::closingGivesTheFocusBack_data() {
    buttonBringsBackMinimisedWindow_data();
}

void tst_windowcommands::closingGivesTheFocusBack() {
    QFETCH(bool, help);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QPushButton* button = toolButton(main, help);
    button->click();
    QWidget* window = toolWindow(main, help);
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // As a window manager that gives the focus to none of the program's windows does.
    QWidget elsewhere;
    elsewhere.show();
    window->close();
    elsewhere.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
}

QTEST_MAIN(tst_windowcommands)
#include "tst_windowcommands.moc"
