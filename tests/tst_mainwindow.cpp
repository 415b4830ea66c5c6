#include "support/MainWindowFixture.h"

#include "app/ReadingCadence.h"
#include "graph/PlotLayout.h"
#include "settings/ColorSwatch.h"
#include "settings/StoredPlacement.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>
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

// Start-up with a CPU reading that fails; the box's own event loop runs the sampling timer
// three times while the user reads it.
frmMain& startWithFailingCpu(MainWindowFixture& f) {
    f.platform.cpuQueryOk = false;
    frmMain& main = f.create();
    f.whileMessageShows = [&main] {
        for (int i = 0; i < 3; ++i)
            main.Timer1_Timer();
    };
    main.Form_Load();
    QCoreApplication::processEvents();
    return main;
}

// The splash's hand-over shows the main window.
void showAfterSplash(frmMain& main) {
    main.existingSplashWindow()->Timer1_Timer();
    QCoreApplication::processEvents();
}

} // namespace

class tst_mainwindow : public QObject {
    Q_OBJECT
private slots:
    void firstRunDrawsTheDesignsTraces();
    void firstRunDrawsTheDesignsGrid();
    void firstRunShowsTheWindowOnTopSamplingEverySecond();
    void firstRunFillsTheHiddenSettingsWindow();
    void firstRunWritesNothing();
    void startupHidesEverySegment();
    void ticksPlotEachShownSeries();
    void tickRevealsOneSegmentAtATime();
    void readingJoinsTickThatIsDue();
    void readingTimerFallsBackToHalfASecond();
    void failedCpuReadingIsToldOnceTheWindowShows();
    void ticksWhileTheFailureIsToldStayShown();
    void failedCpuReadingStopsTheReadings();
    void failedCpuReadingShowsAsIdle();
    void failedMemoryReadKeepsLastGoodSample();
    void hiddenSeriesFreezesButLabelFollows();
    void elapsedCaptionsFollowThePeriod();
    void resizeLaysOutPlotAndScale();
    void layoutKeepsToTheScreens();
    void placementReachesTheFileBeforeTheTick_data();
    void placementReachesTheFileBeforeTheTick();
    void everyPartGoesWhereTheLayoutPutsIt_data();
    void everyPartGoesWhereTheLayoutPutsIt();
    void changeOfPeriodTakesTheWaitingReading();
    void changeOfPeriodShowsTheHeldFrame();
    void storedPeriodIsTheSamplingPeriod_data();
    void storedPeriodIsTheSamplingPeriod();
    void samplesTakenWhileHiddenFitTheWindow();
    void namesOfTracesCloseTogetherStayApart();
    void traceNameTellsItsOwnFigure_data();
    void traceNameTellsItsOwnFigure();
    void everyTickIsAFrameFromTheFrameInterval_data();
    void everyTickIsAFrameFromTheFrameInterval();
};

void tst_mainwindow::firstRunDrawsTheDesignsTraces() {
    MainWindowFixture f;
    frmMain& main = f.start();
    const PlotModel& plot = main.plot();
    for (int s = 0; s < kSeriesCount; ++s) {
        QCOMPARE(plot.traces[s].width, 2);
        QCOMPARE(plot.traces[s].colour, kDesignTraceColours[s]);
        QCOMPARE(parts(main).Picture1->colour(s), toQColor(kDesignTraceColours[s]));
    }
}

void tst_mainwindow::firstRunDrawsTheDesignsGrid() {
    MainWindowFixture f;
    const PlotModel& plot = f.start().plot();
    QVERIFY(plot.gridVisible);
    QCOMPARE(plot.gridColour, ColorValue{3289650});
    QCOMPARE(plot.gridWidth, 2);
    QCOMPARE(plot.background, ColorValue{0});
}

void tst_mainwindow::firstRunShowsTheWindowOnTopSamplingEverySecond() {
    MainWindowFixture f;
    frmMain& main = f.start();
    QVERIFY(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(parts(main).Timer1.interval(), 1000);
    QVERIFY(main.isVisible());
}

void tst_mainwindow::firstRunFillsTheHiddenSettingsWindow() {
    MainWindowFixture f;
    frmMain& main = f.start();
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
}

void tst_mainwindow::firstRunWritesNothing() {
    // Nothing is written until there is something to save.
    MainWindowFixture f;
    f.start();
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

void tst_mainwindow::failedCpuReadingIsToldOnceTheWindowShows() {
    MainWindowFixture f;
    frmMain& main = startWithFailingCpu(f);
    // While start-up still hides the main window the message waits for it.
    QVERIFY(f.messages.isEmpty());
    showAfterSplash(main);
    QCOMPARE(f.messages, QStringList{QStringLiteral("Error while retrieving CPU usage")});
    QCOMPARE(f.messagesOverShownWindow, QList<bool>{true});
    main.hide();
    main.show();
    QCoreApplication::processEvents();
    QCOMPARE(f.messages.size(), 1);
}

void tst_mainwindow::ticksWhileTheFailureIsToldStayShown() {
    // Ticks taken while the box showed are not hidden again by the start-up.
    MainWindowFixture f;
    frmMain& main = startWithFailingCpu(f);
    showAfterSplash(main);
    QCOMPARE(parts(main).SampleCount, std::int16_t{3});
    QCOMPARE(visibleSegments(main, PmemSeries), 3);
}

void tst_mainwindow::failedCpuReadingStopsTheReadings() {
    MainWindowFixture f;
    frmMain& main = startWithFailingCpu(f);
    showAfterSplash(main);
    QVERIFY(!parts(main).tmrRefresh.isActive());
    parts(main).Timer1.stop();
    const int queries = f.platform.cpuQueries;
    main.Timer1_Timer();
    QCOMPARE(f.platform.cpuQueries, queries); // nor does a tick read again
}

void tst_mainwindow::failedCpuReadingShowsAsIdle() {
    MainWindowFixture f;
    frmMain& main = startWithFailingCpu(f);
    showAfterSplash(main);
    QCOMPARE(f.showSettings().lblCPU[5]->text(), QStringLiteral(":("));
    QCOMPARE(parts(main).LastCpuUsage, 0);
    parts(main).Timer1.stop();
    main.Timer1_Timer();
    QCOMPARE(main.plot().histories[CpuSeries][0], 1.0); // plotted as fully free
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
    const auto inTheFile = [&f] {
        const SettingsStore reader(f.settingsPath);
        return readPlacement(reader, formPlacementKeys());
    };
    // Start-up's own placing and activation are over with first.
    QVERIFY(QTest::qWaitFor([&] { return inTheFile() == main.placement(); }, 1200));
    main.move(main.pos() + moveBy);
    main.resize(main.size() + growBy);
    QCoreApplication::processEvents();
    const TwipRect moved = main.placement();
    QVERIFY(inTheFile() != moved);
    QVERIFY(QTest::qWaitFor([&] { return inTheFile() == moved; }, 1200));
}

void tst_mainwindow::everyPartGoesWhereTheLayoutPutsIt_data() {
    QTest::addColumn<QSizeF>("outer"); // in twips
    QTest::addColumn<bool>("whileMinimised");
    QTest::newRow("first-run size") << QSizeF(6345, 3075) << false;
    QTest::newRow("larger") << QSizeF(9000, 5000) << false;
    QTest::newRow("low: fewer percent labels") << QSizeF(6345, 1600) << false;
    // The layout waits while the window is minimised, and follows as it comes back.
    QTest::newRow("resized while minimised") << QSizeF(9000, 5000) << true;
}

// The window's parts stand where the layout of its outer size puts them.
void tst_mainwindow::everyPartGoesWhereTheLayoutPutsIt() {
    QFETCH(QSizeF, outer);
    QFETCH(bool, whileMinimised);
    MainWindowFixture f;
    frmMain& main = f.start();
    if (whileMinimised)
        main.showMinimized();
    main.setPlacement({100, 50, outer.width(), outer.height()});
    QCoreApplication::processEvents();
    if (whileMinimised)
        main.showNormal();
    QCoreApplication::processEvents();
    const TwipRect placement = main.placement();
    const auto layout = computePlotLayout(placement.width, placement.height, false);
    QVERIFY(layout);
    const auto pixels = [](const TwipRect& r) {
        return twips::rectToPixels(r.left, r.top, r.width, r.height);
    };
    const corvalo::test::MainWindowParts p = parts(main);
    QCOMPARE(p.PlotArea->geometry(), pixels(layout->plotArea));
    QCOMPARE(p.Picture1->geometry(), pixels(layout->labelStrip));
    for (int i = 0; i < PlotLayout::kPercentLabels; ++i) {
        // Their right ends line up: "0" further in, "100" further out.
        const double left = i == 0 ? 345 : (i == PlotLayout::kPercentLabels - 1 ? 195 : 270);
        QCOMPARE(p.PlotYLabel[i]->x(), twips::toPixels(left));
        QCOMPARE(p.PlotYLabel[i]->y(), twips::toPixels(layout->percentLabelTops[i]));
        QCOMPARE(p.PlotYLabel[i]->isVisibleTo(&main), layout->percentLabelShown[i]);
    }
    QCOMPARE(p.Image1->y(), twips::toPixels(layout->axisTitleTop));
    for (int i = 0; i < PlotLayout::kElapsedLabels; ++i)
        QCOMPARE(p.PlotXLabel[i]->pos(),
                 twips::toPixels(layout->elapsedLabels[i].left, layout->elapsedLabels[i].top));
    const std::array<QPushButton*, 3> buttons{p.Command3, p.Command2, p.Command1};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons[i]->geometry(),
                 pixels({layout->buttonLefts[i], layout->buttonTop, layout->buttonWidth, 255}));
}

// A reading that waits for a tick a few milliseconds away is taken as the period changes: the
// tick it waited for starts afresh, and may come much later.
void tst_mainwindow::changeOfPeriodTakesTheWaitingReading() {
    MainWindowFixture f;
    std::int64_t now = 1'000'000;
    frmMain& main = startClocked(f, now);
    main.SetSamplingPeriod(1000); // ticks due 1000 ms on
    QTimer& readingTimer = parts(main).tmrRefresh;
    const int queries = f.platform.cpuQueries;
    now += kCpuReadingMs;
    QMetaObject::invokeMethod(&readingTimer, "timeout"); // far from a tick: read at once
    QCOMPARE(f.platform.cpuQueries, queries + 1);
    now += kCpuReadingMs - 10;
    QMetaObject::invokeMethod(&readingTimer, "timeout"); // 10 ms before a tick: waits for it
    QCOMPARE(f.platform.cpuQueries, queries + 1);
    main.SetSamplingPeriod(3000);
    QCOMPARE(f.platform.cpuQueries, queries + 2);
}

// At a short period a tick that comes too soon after the last frame holds its frame back for
// the next tick; a new period, which may be long, shows it at once.
void tst_mainwindow::changeOfPeriodShowsTheHeldFrame() {
    MainWindowFixture f;
    frmMain& main = f.start();
    main.SetSamplingPeriod(10);
    QSignalSpy frames(parts(main).PlotArea, &PlotView::presented);
    bool held = false;
    for (int tick = 0; tick < 10 && !held; ++tick) {
        const qsizetype before = frames.size();
        main.Timer1_Timer();
        held = frames.size() == before;
    }
    QVERIFY(held);
    const qsizetype before = frames.size();
    main.SetSamplingPeriod(2000);
    QCOMPARE(frames.size(), before + 1);
}

void tst_mainwindow::storedPeriodIsTheSamplingPeriod_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("period");
    // Where the slider starts: setting it to its own value changes nothing by itself.
    QTest::newRow("10 ms, the shortest") << "10" << 10;
    QTest::newRow("3000 ms, the longest") << "3000" << 3000;
    QTest::newRow("250 ms") << "250" << 250;
}

void tst_mainwindow::storedPeriodIsTheSamplingPeriod() {
    QFETCH(QString, stored);
    MainWindowFixture f;
    f.seed("Graph", "RefreshRate", stored);
    frmMain& main = f.start();
    QTEST(parts(main).Timer1.interval(), "period");
}

// While the splash shows, the main window is hidden, and sampling runs: the samples it takes
// then are drawn for the size the window will show at, the stored one.
void tst_mainwindow::samplesTakenWhileHiddenFitTheWindow() {
    MainWindowFixture f;
    f.seed("Form", "Width", "9000");
    f.seed("Form", "Height", "5000");
    f.platform.memory.physical = {4LL << 30, 1LL << 30}; // three quarters in use
    frmMain& main = f.create();
    main.Form_Load();
    parts(main).Timer1.stop();
    parts(main).tmrRefresh.stop();
    QVERIFY(!main.isVisible());
    main.Timer1_Timer();
    main.existingSplashWindow()->Timer1_Timer();
    QVERIFY(main.isVisible());
    QCOMPARE(main.scale().plotHeight, main.placement().height - 1000.0);
    const double usable = main.scale().plotHeight - 90;
    QCOMPARE(main.plot().traces[PmemSeries].segments[0].y1, static_cast<float>(usable * 0.25));
}

// Two traces at the same height: their names are moved apart just enough to stay readable; a
// hidden trace's name takes no room from the others.
void tst_mainwindow::namesOfTracesCloseTogetherStayApart() {
    MainWindowFixture f;
    frmMain& main = f.start();
    f.platform.memory.physical = {1000, 400};
    f.platform.memory.virtualSpace = {1000, 400};
    f.ticks(3);
    const TraceLabelStrip* strip = parts(main).Picture1;
    QVERIFY(!strip->labelRect(PmemSeries).intersects(strip->labelRect(VmemSeries)));
    const int ownTop = twips::toPixels(main.plot().traces[PmemSeries].segments[0].y1 - 30.0);
    QVERIFY(strip->top(PmemSeries) != ownTop || strip->top(VmemSeries) != ownTop);
    main.existingSettingsWindow()->DisplayData[VmemSeries]->setChecked(false);
    f.ticks(1);
    QCOMPARE(strip->top(PmemSeries), ownTop);
}

void tst_mainwindow::traceNameTellsItsOwnFigure_data() {
    QTest::addColumn<int>("series");
    QTest::addColumn<QString>("tip");
    QTest::newRow("<-CPU") << int(CpuSeries) << "CPU 37%";
    QTest::newRow("<-Pmem") << int(PmemSeries) << "Pmem 75%\n3072 MB in use of 4096 MB";
    QTest::newRow("<-Vmem") << int(VmemSeries) << "Vmem 25%\n2048 MB in use of 8192 MB";
}

// The pointer resting on a trace's name tells that Series' figure of the last tick.
void tst_mainwindow::traceNameTellsItsOwnFigure() {
    QFETCH(int, series);
    MainWindowFixture f;
    frmMain& main = f.start();
    parts(main).LastCpuUsage = 37;
    f.platform.memory.physical = {4LL << 30, 1LL << 30};
    f.platform.memory.virtualSpace = {8LL << 30, 6LL << 30};
    f.ticks(2);
    TraceLabelStrip* strip = parts(main).Picture1;
    const QPoint at = strip->labelRect(series).center();
    QHelpEvent help(QEvent::ToolTip, at, strip->mapToGlobal(at));
    QCoreApplication::sendEvent(strip, &help);
    QTEST(QToolTip::text(), "tip");
    QToolTip::hideText();
}

void tst_mainwindow::everyTickIsAFrameFromTheFrameInterval_data() {
    QTest::addColumn<int>("period");
    QTest::newRow("33 ms, the frame interval") << 33;
    QTest::newRow("1000 ms") << 1000;
}

// From a period of the frame interval on, each tick shows: the trace names move with it, also
// where the timer fires a little early.
void tst_mainwindow::everyTickIsAFrameFromTheFrameInterval() {
    QFETCH(int, period);
    MainWindowFixture f;
    frmMain& main = f.start();
    main.SetSamplingPeriod(period);
    QSignalSpy frames(parts(main).PlotArea, &PlotView::presented);
    const TraceLabelStrip* strip = parts(main).Picture1;
    for (int tick = 1; tick <= 4; ++tick) {
        f.platform.memory.physical = {1000, 1000 - 200 * tick};
        const int before = strip->top(PmemSeries);
        main.Timer1_Timer(); // sooner than the period
        QCOMPARE(frames.size(), tick);
        QVERIFY(strip->top(PmemSeries) != before);
    }
}

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
