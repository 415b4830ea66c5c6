/*
 * Drives the hand-over from the splash window to the main window one timer tick at a time. The
 * tests build a new main window through the fixture and run Form_Load; most go through
 * loadWithoutTimers, which then stops the timers so that Timer1_Timer is called by hand. The first
 * tick shows the main window and leaves the splash up, and the next one closes the splash. The
 * splash object goes away only in runDeferredDeletes, so its destruction is read from a QPointer
 * after that call.
 */
#include "resources/Resources.h"
#include "support/MainWindowFixture.h"

#include "ui/Twips.h"

#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

namespace {

// Counts how often a window is shown, so that a second showing can be told from none.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    // Returning false passes the event on to the watched window; true would swallow it and keep
    // the window from handling its own show.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Start-up up to the splash's first tick; the timers are driven by hand.
frmMain& loadWithoutTimers(MainWindowFixture& f) {
    // The reference holds only as long as the fixture keeps its main window, so f has to outlive
    // every use of it.
    frmMain& main = f.create();
    main.Form_Load();
    parts(main).Timer1.stop();
    parts(main).tmrRefresh.stop();
    if (frmSplash* splash = main.existingSplashWindow())
        splash->Timer1.stop();
    return main;
}

} // namespace

class tst_splash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { corvalo::initResources(); }
    void loadHidesMainAndShowsSplash();
    void splashIsAFramelessPictureCentredOnTheScreen();
    void firstTickShowsMainAndKeepsSplash();
    void secondTickDestroysSplash();
    void mainAlreadyVisibleClosesSplashAtFirstTick();
    void clickingSplashDoesNothing();
    void samplingGoesOnWhileMainIsHidden();
    void closingMainDuringHandOverEndsTheProcess();
    void splashClosedEarlyHandsOverAtOnce();
    void splashStopsWhenMainIsGone();
};

void tst_splash::loadHidesMainAndShowsSplash() {
    MainWindowFixture f;
    frmMain& main = f.create();
    main.Form_Load();
    QVERIFY(!main.isVisible());
    frmSplash* splash = main.existingSplashWindow();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->Timer1.isActive());
    QCOMPARE(splash->Timer1.interval(), 1000);
    // Sampling does not wait for the hand-over.
    QVERIFY(parts(main).Timer1.isActive());
}

// At 15 twips to the pixel the design's 5985 x 4125 comes to 399 x 275, one column less than the
// picture. The sample points at x = 399 therefore prove that the last column is really shown.
void tst_splash::splashIsAFramelessPictureCentredOnTheScreen() {
    MainWindowFixture f;
    frmSplash* splash = loadWithoutTimers(f).existingSplashWindow();
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The design's 5985 x 4125 twips, but never a pixel short of the 400 x 275 picture.
    QCOMPARE(splash->frameGeometry().size(), QSize(400, 275));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel of tolerance is for integer halves: on a screen 1921 wide a 400 wide window placed
    // at 760 has its centre at 959, the screen at 960.
    QVERIFY(qAbs(splash->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(splash->frameGeometry().center().y() - screen.center().y()) <= 1);
    QCOMPARE(splash->cursor().shape(), Qt::SizeAllCursor);

    // Drawn unscaled from the top-left corner.
    const QImage shown = splash->grab().toImage();
    const QImage picture(QStringLiteral(":/pictures/splash.png"));
    QVERIFY(!picture.isNull());
    // The picture's right frame line included.
    for (const QPoint at :
         {QPoint(0, 0), QPoint(200, 137), QPoint(399, 274), QPoint(399, 0), QPoint(57, 211)})
        QCOMPARE(shown.pixelColor(at).rgb(), picture.pixelColor(at).rgb());
}

void tst_splash::firstTickShowsMainAndKeepsSplash() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    frmSplash* splash = main.existingSplashWindow();
    splash->Timer1_Timer();
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(main.isVisible());
    QCOMPARE(main.existingSplashWindow(), splash);
    QVERIFY(splash->isVisible());
}

void tst_splash::secondTickDestroysSplash() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    QPointer<frmSplash> splash = main.existingSplashWindow();
    // loadWithoutTimers stopped this timer. It is started again so that finding it inactive later
    // shows that a tick stopped it.
    splash->Timer1.start();
    splash->Timer1_Timer();
    splash->Timer1_Timer();
    QVERIFY(!splash->Timer1.isActive());
    QVERIFY(!splash->isVisible());
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(splash.isNull());
    QVERIFY(!main.existingSplashWindow());
    QVERIFY(main.isVisible());
}

void tst_splash::mainAlreadyVisibleClosesSplashAtFirstTick() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    QPointer<frmSplash> splash = main.existingSplashWindow();
    main.show();
    ShowCounter counter;
    // Installed after main.show(), so that this first showing is not counted and any count comes
    // from the tick.
    main.installEventFilter(&counter);
    splash->Timer1.start();
    splash->Timer1_Timer();
    QVERIFY(!splash->Timer1.isActive());
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(splash.isNull());
    QCOMPARE(counter.shows, 0);
    QVERIFY(main.isVisible());
}

void tst_splash::clickingSplashDoesNothing() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    QPointer<frmSplash> splash = main.existingSplashWindow();
    QTest::mouseClick(splash, Qt::LeftButton, {}, splash->rect().center());
    QTest::keyClick(splash, Qt::Key_Escape);
    // A splash that had scheduled its own deletion on the click or the key would be gone after
    // this, and the QPointer null.
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(!splash.isNull());
    QVERIFY(splash->isVisible());
    QVERIFY(!main.isVisible());
}

void tst_splash::samplingGoesOnWhileMainIsHidden() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    f.ticks(3);
    QVERIFY(!main.isVisible());
    QCOMPARE(parts(main).SampleCount, std::int16_t{3});
    // Three ticks must have reached the third segment, index 2, in every series although nothing
    // is on screen.
    for (int s = 0; s < kSeriesCount; ++s)
        QVERIFY(main.plot().traces[s].segments[2].visible);
    // A hidden window has no placement worth keeping.
    QCOMPARE(f.stored("Form", "Left"), QStringLiteral("<none>"));

    // The graph already holds those samples when the hand-over shows the window.
    main.existingSplashWindow()->Timer1_Timer();
    QVERIFY(main.isVisible());
    QCOMPARE(parts(main).SampleCount, std::int16_t{3});
}

void tst_splash::closingMainDuringHandOverEndsTheProcess() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    main.existingSplashWindow()->Timer1_Timer();
    QVERIFY(main.existingSplashWindow()->isVisible());
    // Clicked while both windows are up. The count must be exactly 1, so an end held back by the
    // splash fails as much as a second end.
    parts(main).Command1->click();
    QCOMPARE(f.processEnds, 1);
}

void tst_splash::splashClosedEarlyHandsOverAtOnce() {
    MainWindowFixture f;
    frmMain& main = loadWithoutTimers(f);
    QPointer<frmSplash> splash = main.existingSplashWindow();
    splash->Timer1.start();
    splash->close(); // the window system's close shortcut
    // No tick has been called here, so the showing can come only from the close itself.
    QVERIFY(main.isVisible());
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(splash.isNull());
}

void tst_splash::splashStopsWhenMainIsGone() {
    MainWindowFixture f;
    frmMain& main = f.create();
    main.Form_Load();
    QPointer<frmSplash> splash = main.existingSplashWindow();
    QVERIFY(splash->Timer1.isActive());
    f.main.reset();
    // Right after the main window is destroyed the splash may be gone already or just stopped and
    // hidden. The null test comes first, so a dead splash is not dereferenced.
    QVERIFY(splash.isNull() || (!splash->Timer1.isActive() && !splash->isVisible()));
    MainWindowFixture::runDeferredDeletes();
    QVERIFY(splash.isNull());
}

QTEST_MAIN(tst_splash)
#include "tst_splash.moc"
