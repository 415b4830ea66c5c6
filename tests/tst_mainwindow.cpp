#include "support/MainWindowFixture.h"

#include "app/ReadingCadence.h"
#include "settings/ColorSwatch.h"
#include "settings/StoredPlacement.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QtTest>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

namespace {

int visibleSegments(const frmMain& main, int series) {
    const auto& segments = main.plot().traces[series].segments;
    return static_cast<int>(std::count_if(segments.begin(), segments.end(),
                                          [](const LineSegment& s) { return s.visible; }));
}

// Start-up with the CPU readings timed by `now`. The test wakes the window as the sampling
// timer would; the reading timer runs, but fires only where the test runs the event loop.
frmMain& startClocked(MainWindowFixture& f, std::int64_t& now) {
    frmMain& main = f.create();
    main.setReadingClock([&now] { return now; });
    main.Form_Load();
    parts(main).Timer1.stop();
    return main;
}

} // namespace

class tst_mainwindow : public QObject {
    Q_OBJECT
private slots:
    void startupWithEmptyStoreAppliesFirstRunOptions();
    void startupHidesEverySegment();
    void ticksPlotEachShownSeries();
    void tickRevealsOneSegmentAtATime();
    void readingJoinsTickThatIsDue();
    void readingTimerFallsBackToHalfASecond();
    void failedCpuReadingStopsReadingsAndTellsOnce();
    void failedMemoryReadKeepsLastGoodSample();
    void hiddenSeriesFreezesButLabelFollows();
    void elapsedCaptionsFollowThePeriod();
    void resizeLaysOutPlotAndScale();
    void layoutKeepsToTheScreens();
    void placementReachesTheFileBeforeTheTick_data();
    void placementReachesTheFileBeforeTheTick();
};

void tst_mainwindow::startupWithEmptyStoreAppliesFirstRunOptions() {
    MainWindowFixture f;
    frmMain& main = f.start();
    const PlotModel& plot = main.plot();
    for (int s = 0; s < kSeriesCount; ++s) {
        QCOMPARE(plot.traces[s].width, 2);
        QCOMPARE(plot.traces[s].colour, kDesignTraceColours[s]);
        QCOMPARE(parts(main).Picture1->colour(s), toQColor(kDesignTraceColours[s]));
    }
    QVERIFY(plot.gridVisible);
    QCOMPARE(plot.gridColour, ColorValue{3289650});
    QCOMPARE(plot.gridWidth, 2);
    QCOMPARE(plot.background, ColorValue{0});
    QVERIFY(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(parts(main).Timer1.interval(), 1000);
    QVERIFY(main.isVisible());

    frmSettings* settings = main.existingSettingsWindow();
    QVERIFY(settings);
    QVERIFY(!settings->isVisible());
    QCOMPARE(settings->Text1->text(), QStringLiteral("2"));
    QCOMPARE(settings->VScroll1->value(), 4);
    QCOMPARE(settings->VScroll4->value(), 4);
    QCOMPARE(settings->Swatch4->colour(), ColorValue{3289650});
    QCOMPARE(settings->Swatch5->colour(), ColorValue{0});
    QVERIFY(settings->Check1->isChecked());
    QCOMPARE(settings->Slider1->value(), 1000);
    QCOMPARE(settings->Line1->lineWidth(), 2);
    // Nothing is written until there is something to save.
    QVERIFY(!QFile::exists(f.settingsPath) || f.stored("Graph", "Width1") == "<none>");
}

void tst_mainwindow::startupHidesEverySegment() {
    MainWindowFixture f;
    frmMain& main = f.start();
    QCOMPARE(parts(main).SampleCount, std::int16_t{0});
    for (int s = 0; s < kSeriesCount; ++s)
        QCOMPARE(visibleSegments(main, s), 0);
    // The first reading is taken at once: no counter has moved, so it measured nothing.
    QCOMPARE(parts(main).LastCpuUsage, 0);
    QCOMPARE(f.showSettings().lblCPU[5]->text(), QStringLiteral("0%"));
}

void tst_mainwindow::ticksPlotEachShownSeries() {
    MainWindowFixture f;
    frmMain& main = f.start();
    parts(main).LastCpuUsage = 25;
    f.platform.memory.physical = {4LL << 30, 1LL << 30}; // three quarters in use
    f.ticks(3);

    const double usable = main.scale().plotHeight - 90;
    QVERIFY(usable > 0);
    const auto& cpu = main.plot().traces[CpuSeries].segments[0];
    const auto& pmem = main.plot().traces[PmemSeries].segments[0];
    QCOMPARE(cpu.y1, static_cast<float>(usable * 0.75));
    QCOMPARE(pmem.y1, static_cast<float>(usable * 0.25));
    QCOMPARE(pmem.x1, 5000 * main.scale().xScale);
    QCOMPARE(parts(main).SampleCount, std::int16_t{3});
    QCOMPARE(f.platform.memoryReads, 3);

    // A hidden window's readouts are written as it is shown.
    frmSettings* settings = main.existingSettingsWindow();
    QCOMPARE(settings->lblPmem[1]->text(), QStringLiteral("0 K (0 MB)"));
    f.showSettings();
    QCOMPARE(settings->lblPmem[1]->text(), QStringLiteral("4,194,304 K (4096 MB)"));
    QCOMPARE(settings->lblPmem[3]->text(), QStringLiteral("3,145,728 K (3072 MB)"));
    QCOMPARE(settings->lblCPU[1]->text(), QStringLiteral("8664"));
    QCOMPARE(settings->lblCPU[3]->text(), QStringLiteral("4"));

    // The name label follows its trace's newest point.
    const int expectedTop = twips::toPixels(pmem.y1 - 30.0);
    QCOMPARE(parts(main).Picture1->top(PmemSeries), expectedTop);
}

void tst_mainwindow::tickRevealsOneSegmentAtATime() {
    MainWindowFixture f;
    frmMain& main = f.start();
    f.ticks(1);
    QCOMPARE(visibleSegments(main, CpuSeries), 1);
    f.ticks(99);
    QCOMPARE(visibleSegments(main, VmemSeries), 100);
    f.ticks(5);
    QCOMPARE(parts(main).SampleCount, std::int16_t{101});
    QCOMPARE(visibleSegments(main, PmemSeries), 100);
}

void tst_mainwindow::readingJoinsTickThatIsDue() {
    MainWindowFixture f;
    std::int64_t now = 1'000'000;
    frmMain& main = startClocked(f, now);
    main.SetSamplingPeriod(1000);
    const int queries = f.platform.cpuQueries;
    // A quarter busy since the start-up's reading.
    f.platform.cpu.idleTime += 3'750'000;
    f.platform.cpu.systemTime += 5'000'000;

    now += 100; // the reading is 400 ms off: left to its timer
    main.Timer1_Timer();
    QCOMPARE(f.platform.cpuQueries, queries);

    now += kCpuReadingMs - 100 - kCpuReadingSlackMs / 2; // nearly due: this tick takes and plots it
    main.Timer1_Timer();
    QCOMPARE(f.platform.cpuQueries, queries + 1);
    QCOMPARE(parts(main).LastCpuUsage, 25);
    QCOMPARE(main.plot().histories[CpuSeries][0], 0.75);
    QVERIFY(parts(main).tmrRefresh.isActive());
}

// Ticks every 1500 ms, 260 ms out of step with the readings: the readings move toward the
// ticks, and once in step, where two in three come alone, the reading timer runs at 500 ms
// again, not at the interval of the last step.
void tst_mainwindow::readingTimerFallsBackToHalfASecond() {
    MainWindowFixture f;
    const std::int64_t start = 1'000'000;
    std::int64_t now = start;
    frmMain& main = startClocked(f, now);
    now += 260;
    main.SetSamplingPeriod(1500);
    std::int64_t tickAt = now + 1500;
    std::int64_t readingAt = start + parts(main).tmrRefresh.interval();
    std::vector<std::int64_t> readings;
    while (now < start + 30'000) {
        const int queries = f.platform.cpuQueries;
        if (readingAt < tickAt) {
            now = readingAt;
            QVERIFY(QMetaObject::invokeMethod(&parts(main).tmrRefresh, "timeout"));
        } else {
            now = tickAt;
            tickAt += 1500;
            main.Timer1_Timer();
            if (f.platform.cpuQueries == queries)
                continue;
        }
        // Restarted, or repeating at its interval.
        readingAt = now + parts(main).tmrRefresh.interval();
        if (f.platform.cpuQueries != queries)
            readings.push_back(now);
    }
    QCOMPARE(parts(main).tmrRefresh.interval(), kCpuReadingMs);
    QVERIFY(readings.size() > 10);
    for (std::size_t i = readings.size() - 10; i < readings.size(); ++i)
        QCOMPARE(readings[i] - readings[i - 1], std::int64_t{kCpuReadingMs});
}

void tst_mainwindow::failedCpuReadingStopsReadingsAndTellsOnce() {
    MainWindowFixture f;
    f.platform.cpuQueryOk = false;
    frmMain& main = f.create();
    // The box's own event loop runs the sampling timer while the user reads it.
    f.whileMessageShows = [&main] {
        for (int i = 0; i < 3; ++i)
            main.Timer1_Timer();
    };
    main.Form_Load();
    QCoreApplication::processEvents();
    // While start-up still hides the main window the message waits for it.
    QVERIFY(f.messages.isEmpty());
    main.existingSplashWindow()->Timer1_Timer(); // the hand-over shows the main window
    QCoreApplication::processEvents();
    QCOMPARE(f.messages, QStringList{QStringLiteral("Error while retrieving CPU usage")});
    QCOMPARE(f.messagesOverShownWindow, QList<bool>{true});
    // Ticks taken while the box showed are not hidden again by the start-up.
    QCOMPARE(parts(main).SampleCount, std::int16_t{3});
    QCOMPARE(visibleSegments(main, PmemSeries), 3);
    QVERIFY(!parts(main).tmrRefresh.isActive());
    QCOMPARE(f.showSettings().lblCPU[5]->text(), QStringLiteral(":("));
    QCOMPARE(parts(main).LastCpuUsage, 0);
    parts(main).Timer1.stop();
    const int queries = f.platform.cpuQueries;
    main.Timer1_Timer();
    QCOMPARE(main.plot().histories[CpuSeries][0], 1.0); // plotted as fully free
    QCOMPARE(f.platform.cpuQueries, queries);           // nor does a tick read again
}

void tst_mainwindow::failedMemoryReadKeepsLastGoodSample() {
    MainWindowFixture f;
    frmMain& main = f.start();
    f.platform.memory.physical = {1000, 250};
    f.ticks(1);
    f.platform.physicalOk = false;
    f.platform.memory.physical = {1000, 1000};
    f.platform.memory.virtualSpace = {1000, 500};
    f.ticks(1);
    QCOMPARE(main.plot().histories[PmemSeries][0], 0.25);
    QCOMPARE(main.plot().histories[PmemSeries][1], 0.25);
    QCOMPARE(main.plot().histories[VmemSeries][0], 0.5);
}

void tst_mainwindow::hiddenSeriesFreezesButLabelFollows() {
    MainWindowFixture f;
    frmMain& main = f.start();
    f.ticks(5);
    frmSettings* settings = main.existingSettingsWindow();
    settings->DisplayData[PmemSeries]->setChecked(false);
    QCOMPARE(visibleSegments(main, PmemSeries), 0);
    QVERIFY(!parts(main).Picture1->isShown(PmemSeries));
    QVERIFY(settings->Swatch2->isHidden());
    QVERIFY(settings->Text2->isHidden());
    QVERIFY(settings->VScroll2->isHidden());
    QVERIFY(!settings->Line2->isHidden());

    const auto before = main.plot().histories[PmemSeries];
    f.ticks(3);
    QCOMPARE(main.plot().histories[PmemSeries], before);

    settings->DisplayData[PmemSeries]->setChecked(true);
    QCOMPARE(visibleSegments(main, PmemSeries), 9); // SampleCount 8, plus one
    QVERIFY(parts(main).Picture1->isShown(PmemSeries));
    QVERIFY(!settings->Swatch2->isHidden());
}

void tst_mainwindow::elapsedCaptionsFollowThePeriod() {
    MainWindowFixture f;
    frmMain& main = f.start();
    QCOMPARE(parts(main).PlotXLabel[4]->text(), QStringLiteral("0"));
    f.ticks(1);
    QCOMPARE(parts(main).PlotXLabel[4]->text(), QStringLiteral("100"));
    main.existingSettingsWindow()->Slider1->setValue(10);
    QCOMPARE(parts(main).Timer1.interval(), 10);
    f.ticks(1);
    QCOMPARE(parts(main).PlotXLabel[1]->text(), QStringLiteral("0.25"));
    QCOMPARE(parts(main).PlotXLabel[4]->text(), QStringLiteral("1"));
    QCOMPARE(parts(main).PlotXLabel[0]->text(), QStringLiteral("0"));
}

void tst_mainwindow::resizeLaysOutPlotAndScale() {
    MainWindowFixture f;
    frmMain& main = f.start();
    main.setPlacement({100, 50, 9000, 5000});
    QCoreApplication::processEvents();
    const TwipRect outer = main.placement();
    QCOMPARE(main.scale().plotHeight, outer.height - 1000.0);
    QCOMPARE(parts(main).PlotArea->width(), twips::toPixels(outer.width - 1275));
    QCOMPARE(parts(main).Command1->x(), twips::toPixels(outer.width - 1305));
}

// A window manager's answer far larger than the screens (fluxbox's 65534 pixels, worked out from
// a negative base size) lays the window out for no more than the screens hold.
void tst_mainwindow::layoutKeepsToTheScreens() {
    MainWindowFixture f;
    frmMain& main = f.start();
    const QSize before = main.size();
    main.resize(32767, 32767);
    QResizeEvent answer(main.size(), before);
    QCoreApplication::sendEvent(&main, &answer);
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    QVERIFY(screens.width() < 32767);
    const QRect plot = parts(main).PlotArea->geometry();
    QVERIFY2(plot.right() < screens.width() && plot.bottom() < screens.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(plot.width()).arg(plot.height())));
    QVERIFY(parts(main).Command1->geometry().bottom() < screens.height());
}

void tst_mainwindow::placementReachesTheFileBeforeTheTick_data() {
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<QSize>("growBy");
    QTest::newRow("moved") << QPoint(60, 40) << QSize();
    QTest::newRow("resized") << QPoint() << QSize(45, 30);
}

// At the longest period the next tick is three seconds away; the placement reaches the file
// within about a second of the move all the same, as the store writes it.
void tst_mainwindow::placementReachesTheFileBeforeTheTick() {
    QFETCH(QPoint, moveBy);
    QFETCH(QSize, growBy);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    main.SetSamplingPeriod(3000);
    parts(main).Timer1.start();
    main.move(main.pos() + moveBy);
    main.resize(main.size() + growBy);
    QCoreApplication::processEvents();
    const TwipRect moved = main.placement();
    const auto inTheFile = [&f] {
        const SettingsStore reader(f.settingsPath);
        return readPlacement(reader, formPlacementKeys());
    };
    QVERIFY(inTheFile() != moved);
    QVERIFY(QTest::qWaitFor([&] { return inTheFile() == moved; }, 1200));
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
