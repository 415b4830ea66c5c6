/*
 * Tests the plot along its path from sample to pixel. Free fractions enter a PlotModel through
 * AdvanceSeries, become line segments in twips for a given PlotScale, and are drawn into an image
 * placed by a FrameGeometry. The layout tests work on a local model and need no window; two others
 * go through real widgets, one by the main window fixture and one by a PlotView. Throughout, index
 * 0 is the newest sample, a fraction of 0 lies on the top edge, and larger fractions lie lower.
 * Tests that read pixels hide every trace first and then show what they check.
 */
#include "graph/CompactFrame.h"
#include "graph/PlotLayout.h"
#include "graph/PlotModel.h"
#include "graph/PlotRender.h"
#include "graph/PlotView.h"
#include "graph/SampleValues.h"
#include "support/MainWindowFixture.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QPaintEvent>
#include <QtTest>

using namespace corvalo;

namespace {

// The frame the plot shows of `model`, drawn by the compact frame of the direct X path or by
// the ordinary path, with a grey border.
QImage drawnFrame(const PlotModel& model, const FrameGeometry& g, bool compact) {
    QImage image;
    if (compact) {
        // The frame is new on each call, so this covers a first update with nothing drawn before
        // it. It ends with this block, so the converted image must hold pixels of its own.
        CompactFrame frame;
        frame.update(model, g);
        // The border grey goes in with the colour table here and straight to renderPlot below, so
        // a test can expect the same pixels from either path.
        image = compactToRgb(frame.image(), compactColourTable(model, 0xFF808080),
                             frame.image().rect());
    } else {
        renderPlot(model, g, 0xFF808080, image);
    }
    return image;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is no test: it
// fills the rows for the slot of the same name, which then runs once per row, so the two must be
// renamed together or QFETCH finds no data.
class tst_graph : public QObject {
    Q_OBJECT
private slots:
    void advanceShiftsHistoryAndStoresNewest();
    void advanceLaysOutSegmentsAtScale();
    void advanceBeforeFirstLayoutStaysOnTopEdge();
    void advanceShiftedIsLaidOutAfresh();
    void revealSequence_data();
    void revealSequence();
    void setTraceVisibleCoversSampledSegments_data();
    void setTraceVisibleCoversSampledSegments();
    void hideAllTracesHidesEverySegment();
    void gridLayoutFollowsScale();
    void gridShownLaterIsLaidOutForThePlot();
    void sampleValues_data();
    void sampleValues();
    void borderAtPixelRatio_data();
    void borderAtPixelRatio();
    void plotMergesShownTracesOverTheGrid_data();
    void plotMergesShownTracesOverTheGrid();
    void fillingTraceEndsAtItsOldestSample_data();
    void fillingTraceEndsAtItsOldestSample();
    void frameRepaintsAllInsideTheBorder();
};

void tst_graph::advanceShiftsHistoryAndStoresNewest() {
    PlotModel model;
    const PlotScale scale{2055, 1, 1, 200, 200};
    // One sample more than the history keeps: 0.001 from the first pass is pushed out by the last,
    // which leaves 0.002 at index 100.
    for (int i = 1; i <= 102; ++i)
        AdvanceSeries(model, PmemSeries, i / 1000.0, scale);
    const auto& history = model.histories[PmemSeries];
    QCOMPARE(history[0], 0.102);
    QCOMPARE(history[1], 0.101);
    QCOMPARE(history[100], 0.002); // the oldest sample falls off the end
    QCOMPARE(model.histories[CpuSeries][0], 0.0);
}

void tst_graph::advanceLaysOutSegmentsAtScale() {
    PlotModel model;
    // The default window's plot: 5070 x 2075 twips.
    const PlotScale scale = plotScaleFor(5070, 2075);
    // The second call pushes 0.25 to index 1, so segment 0 runs from the newest sample back to the
    // one before it, and segment 1 from there to a history entry still at its starting 0.
    AdvanceSeries(model, CpuSeries, 0.25, scale);
    AdvanceSeries(model, CpuSeries, 0.5, scale);

    const auto& segments = model.traces[CpuSeries].segments;
    // Half and a quarter of the usable 2075 - 90.
    QCOMPARE(segments[0].y1, 992.5f);
    QCOMPARE(segments[0].y2, 496.25f);
    QCOMPARE(segments[1].y1, 496.25f);
    // QCOMPARE allows floats a small relative error, but against 0.0f that error is nothing, so
    // only an exact zero passes.
    QCOMPARE(segments[1].y2, 0.0f); // not yet sampled: the top edge
    // 5000, 4950 and 50 at 5070 / 5055.
    QCOMPARE(segments[0].x1, 5014.83691f);
    QCOMPARE(segments[0].x2, 4964.68848f);
    QCOMPARE(segments[99].x1, 50.1483688f);
    QCOMPARE(segments[99].x2, 0.0f);
    // Consecutive segments meet.
    for (int i = 0; i < 99; ++i) {
        QCOMPARE(segments[i].x2, segments[i + 1].x1);
        QCOMPARE(segments[i].y2, segments[i + 1].y1);
    }
}

// Before any layout the scale is all defaults, and samples may already arrive. The x places must
// then collapse to 0. For y the 90 twips taken off the height can show: at height 0 a sample of
// 1.0 gives (0 - 90) x 1.0 = -90, which is still on or above the top edge.
void tst_graph::advanceBeforeFirstLayoutStaysOnTopEdge() {
    PlotModel model;
    AdvanceSeries(model, VmemSeries, 1.0, PlotScale{});
    for (const LineSegment& segment : model.traces[VmemSeries].segments) {
        QCOMPARE(segment.x1, 0.0f);
        QVERIFY(segment.y1 <= 0.0f && segment.y1 >= -90.0f);
    }
}

// A sample at the scale of the last one shifts the segments; they must be those a layout
// from the history gives, also across changes of scale.
void tst_graph::advanceShiftedIsLaidOutAfresh() {
    PlotModel model;
    const std::array<PlotScale, 3> scales{plotScaleFor(5070, 2075), plotScaleFor(9000, 6000),
                                          plotScaleFor(400, 300)};
    for (int tick = 0; tick < 150; ++tick) {
        // The scale changes at ticks 40, 80 and 120, the last time back to the first one. In
        // between, 39 ticks in a row keep their scale, so both the shift and the full layout are
        // exercised.
        const PlotScale& scale = scales[(tick / 40) % scales.size()];
        // Gives uneven values below 1, such as 0, 0.37, 0.74 and 0.11, so a segment shifted to the
        // wrong place differs from its neighbour.
        const double value = std::fmod(0.37 * tick, 1.0);
        // The copy is taken anew on each tick and before the sample goes in, so both models start
        // from the same history. Clearing laidOutAt makes the copy's last scale differ from the
        // new one, which forces its layout from the history.
        PlotModel afresh = model;
        afresh.traces[CpuSeries].laidOutAt = {};
        AdvanceSeries(model, CpuSeries, value, scale);
        AdvanceSeries(afresh, CpuSeries, value, scale);
        for (int i = 0; i < kSegmentCount; ++i) {
            const LineSegment &a = model.traces[CpuSeries].segments[i],
                              &b = afresh.traces[CpuSeries].segments[i];
            // Compared with == and not QCOMPARE, as shifted segments must equal the laid out ones
            // to the last bit, without the tolerance for floats.
            QVERIFY2(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2,
                     qPrintable(QStringLiteral("tick %1, segment %2").arg(tick).arg(i)));
        }
    }
}

void tst_graph::revealSequence_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("visibleSegments");
    QTest::newRow("tick 1") << 1 << 1;
    QTest::newRow("tick 100") << 100 << 100;
    QTest::newRow("tick 101") << 101 << 100;
}

void tst_graph::revealSequence() {
    QFETCH(int, ticks);
    QFETCH(int, visibleSegments);
    PlotModel model;
    HideAllTraces(model);
    std::int16_t sampleCount = 0;
    // The count goes up before the call, so the first tick passes 1, and it stays at
    // kHistoryLength once the history is full. That is why tick 101 shows no more than tick 100.
    for (int t = 0; t < ticks; ++t) {
        if (sampleCount < kHistoryLength)
            ++sampleCount;
        RevealSegments(model, sampleCount, {true, true, false});
    }
    for (int s = 0; s < kSeriesCount; ++s) {
        const auto& segments = model.traces[s].segments;
        const int shown = static_cast<int>(std::count_if(
            segments.begin(), segments.end(), [](const LineSegment& l) { return l.visible; }));
        // The third series is switched off in the flags above, so it must stay fully hidden
        // however many samples there are.
        QCOMPARE(shown, s == VmemSeries ? 0 : visibleSegments);
        if (s != VmemSeries) // the visible ones are always the newest
            QVERIFY(segments[visibleSegments - 1].visible);
    }
}

// The expected number is the sample count plus one, held to the 100 segments: 5 gives 6, 0 gives
// 1, and both 100 and 101 give 100.
void tst_graph::setTraceVisibleCoversSampledSegments_data() {
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<int>("visibleSegments");
    QTest::newRow("5 ticks: one more than revealed") << 5 << 6;
    QTest::newRow("100 ticks") << 100 << 100;
    QTest::newRow("101 ticks") << 101 << 100;
    QTest::newRow("before any tick") << 0 << 1;
}

void tst_graph::setTraceVisibleCoversSampledSegments() {
    QFETCH(int, sampleCount);
    QFETCH(int, visibleSegments);
    PlotModel model;
    HideAllTraces(model);
    SetTraceSegmentsVisible(model, PmemSeries, true, static_cast<std::int16_t>(sampleCount));
    const auto& segments = model.traces[PmemSeries].segments;
    for (int i = 0; i < kSegmentCount; ++i)
        QCOMPARE(segments[i].visible, i < visibleSegments);

    // Hiding clears every segment whatever the count, so none shown under an earlier, larger count
    // can stay behind.
    SetTraceSegmentsVisible(model, PmemSeries, false, static_cast<std::int16_t>(sampleCount));
    for (const LineSegment& segment : segments)
        QVERIFY(!segment.visible);
}

void tst_graph::hideAllTracesHidesEverySegment() {
    PlotModel model;
    HideAllTraces(model);
    for (const Trace& trace : model.traces)
        for (const LineSegment& segment : trace.segments)
            QVERIFY(!segment.visible);
}

void tst_graph::gridLayoutFollowsScale() {
    PlotModel model;
    LayOutGrid(model, plotScaleFor(5070, 2075), 5070, 2075);
    // Steps of 200 x 2075 / 2055 down and of 200 x 5070 / 5055 across, from the first step on.
    const std::array<float, PlotModel::kHorizontalGridLines> rows{
        201.946472f, 403.892944f, 605.839417f, 807.785889f, 1009.73236f,
        1211.67883f, 1413.62524f, 1615.57178f, 1817.51831f};
    const std::array<float, PlotModel::kVerticalGridLines> columns{
        200.593475f, 401.186951f, 601.780396f, 802.373901f, 1002.96741f, 1203.56079f, 1404.1543f,
        1604.7478f,  1805.34131f, 2005.93481f, 2206.52832f, 2407.12158f, 2607.71509f, 2808.30859f,
        3008.9021f,  3209.49561f, 3410.08911f, 3610.68262f, 3811.27612f, 4011.86963f, 4212.46289f,
        4413.05664f, 4613.6499f,  4814.24316f, 5014.83691f};
    // Line c lies at c + 1 steps, so none falls on the plot's own edge at 0. The ninth row, for
    // instance, is 9 x 201.946 = 1817.518. Equal y1 and y2 keep the line level.
    for (int c = 0; c < PlotModel::kHorizontalGridLines; ++c) {
        QCOMPARE(model.gridH[c].y1, rows[c]);
        QCOMPARE(model.gridH[c].y2, rows[c]);
        QCOMPARE(model.gridH[c].x2, 5070.0f);
    }
    for (int c = 0; c < PlotModel::kVerticalGridLines; ++c) {
        QCOMPARE(model.gridV[c].x1, columns[c]);
        QCOMPARE(model.gridV[c].x2, columns[c]);
        QCOMPARE(model.gridV[c].y1, 0.0f);
        QCOMPARE(model.gridV[c].y2, 2075.0f);
    }
}

// A grid hidden from start-up and shown after the window took another size: the lines go to the
// plot as it is, not to their design places or wherever the last layout with the grid left them.
void tst_graph::gridShownLaterIsLaidOutForThePlot() {
    corvalo::test::MainWindowFixture f;
    // The setting has to be in place before the window starts, as the case is a grid that was off
    // from the beginning.
    f.seed(QStringLiteral("Graph"), QStringLiteral("EnableGrid"), QStringLiteral("0"));
    frmMain& main = f.startShown();
    main.setPlacement({105, 45, 7995, 3990}); // a plot of 6720 x 2990 twips
    // Lets the resize reach the plot, so that the height checked next is that of the new
    // placement.
    QCoreApplication::processEvents();
    QCOMPARE(main.scale().plotHeight, 2990.0);
    const PlotModel& plot = main.plot();
    QCOMPARE(plot.gridH[0], (GridLine{0, 1800, 5400, 1800})); // still at its design place

    // The box acts at once through its signal, so the layout is checked without running events.
    // The plot reference taken above sees the change because it refers to the window's own model.
    f.showSettings().Check2->setChecked(true);
    QVERIFY(plot.gridVisible);
    QCOMPARE(plot.gridH[0].y1, 290.9976f); // 200 x 2990 / 2055
    QCOMPARE(plot.gridH[8].y1, 2618.978f);
    QCOMPARE(plot.gridH[8].x2, 6720.0f);
    QCOMPARE(plot.gridV[0].x1, 265.8754f); // 200 x 6720 / 5055
    QCOMPARE(plot.gridV[24].x2, 6646.884f);
    QCOMPARE(plot.gridV[24].y2, 2990.0f);
}

void tst_graph::sampleValues_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<double>("freeFraction");
    QTest::newRow("all in use") << qint64(1) << qint64(0) << 0.0;
    // The numbers are made qint64 before the shift, since 24 << 30 does not fit in an int.
    QTest::newRow("24 GiB, 6 free") << (qint64(24) << 30) << (qint64(6) << 30) << 0.25;
    QTest::newRow("nothing known yet") << qint64(0) << qint64(0) << 1.0;
    QTest::newRow("more free than total") << qint64(100) << qint64(150) << 1.0;
}

void tst_graph::sampleValues() {
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(double, freeFraction);
    QCOMPARE(memoryFreeFraction({total, available}), freeFraction);
    QCOMPARE(cpuFreeFraction(100), 0.0);
    QCOMPARE(cpuFreeFraction(0), 1.0);
}

// Size and border are each the logical figure times the ratio, rounded on its own. At 1.25 a
// height of 30 is 37.5 and becomes 38, while the border of 1.25 becomes 1; at 1.5 the border
// becomes 2.
void tst_graph::borderAtPixelRatio_data() {
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("device");
    QTest::addColumn<int>("border"); // device pixels along each edge
    QTest::newRow("1") << QSize(44, 30) << 1.0 << QSize(44, 30) << 1;
    QTest::newRow("1.25: the border rounds down") << QSize(44, 30) << 1.25 << QSize(55, 38) << 1;
    QTest::newRow("1.5") << QSize(44, 30) << 1.5 << QSize(66, 45) << 2;
    QTest::newRow("1.5, odd size: halves round up") << QSize(45, 31) << 1.5 << QSize(68, 47) << 2;
    QTest::newRow("2") << QSize(44, 30) << 2.0 << QSize(88, 60) << 2;
    QTest::newRow("no ratio yet: as 1") << QSize(44, 30) << 0.0 << QSize(44, 30) << 1;
}

// The border is whole device pixels, as wide on every edge, and the plot starts inside it.
void tst_graph::borderAtPixelRatio() {
    QFETCH(QSize, logical);
    QFETCH(double, ratio);
    QFETCH(QSize, device);
    QFETCH(int, border);
    const FrameGeometry g = plotFrameGeometry(logical, ratio);
    QCOMPARE(g.size, device);
    QCOMPARE(g.border, border);
    QCOMPARE(g.at(0), double(border));
    QCOMPARE(g.at(0), double(border));

    PlotModel model;
    HideAllTraces(model);
    // With the traces hidden too, nothing is left to draw inside the border, so each pixel there
    // must be the black background.
    model.gridVisible = false;
    QImage image;
    renderPlot(model, g, 0xFF808080, image);
    QCOMPARE(image.size(), device);
    const auto onBorder = [&](int at, int length) { return at < border || at >= length - border; };
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x) {
            const bool edge = onBorder(x, device.width()) || onBorder(y, device.height());
            QCOMPARE(image.pixel(x, y), edge ? 0xFF808080u : 0xFF000000u);
        }
}

void tst_graph::plotMergesShownTracesOverTheGrid_data() {
    QTest::addColumn<bool>("compact");
    QTest::newRow("ordinary path") << false;
    QTest::newRow("compact frame through its colours") << true;
}

void tst_graph::plotMergesShownTracesOverTheGrid() {
    // Two shown segments cross on a grid line; a third lies hidden across both.
    QFETCH(bool, compact);
    // Segments and grid lines are stored in twips, so pixel places are converted on the way in. At
    // ratio 1 they come out on the same pixels, shifted by the border.
    const auto at = [](int pixels) { return static_cast<float>(pixels * twips::perPixel()); };
    PlotModel model;
    HideAllTraces(model);
    for (GridLine& line : model.gridV)
        line = {at(-50), 0, at(-50), 0}; // out of sight
    for (GridLine& line : model.gridH)
        line = {at(-50), 0, at(-50), 0};
    model.gridV[0] = {at(20), at(0), at(20), at(40)};
    // Model colours have red in the lowest byte, as in 0x00BBGGRR, while the pixels read back
    // below are 0xFFRRGGBB. So 0x00000040 here returns as 0xFF400000.
    model.gridColour = 0x00000040;                // dark red
    model.traces[CpuSeries].colour = 0x0000FF00;  // green
    model.traces[PmemSeries].colour = 0x00FF0000; // blue
    model.traces[CpuSeries].segments[0] = {at(0), at(0), at(40), at(40), true};
    model.traces[PmemSeries].segments[0] = {at(0), at(40), at(40), at(0), true};
    model.traces[VmemSeries].segments[0] = {at(0), at(30), at(40), at(30), false};

    // The border is 1 here, which leaves 42 pixels inside, enough for the places 0 to 40 used
    // above.
    const FrameGeometry g = plotFrameGeometry(QSize(44, 44), 1.0);
    const QImage image = drawnFrame(model, g, compact);
    const int o = g.border;
    // Crossing colours are joined by a bitwise OR, and so the order of drawing the traces does not
    // show: 00FF00 | 0000FF | 400000 is 40FFFF.
    QCOMPARE(image.pixel(o + 20, o + 20), 0xFF40FFFFu); // green | blue | the grid's red
    QCOMPARE(image.pixel(o + 10, o + 10), 0xFF00FF00u); // green over the background
    QCOMPARE(image.pixel(o + 30, o + 10), 0xFF0000FFu);
    QCOMPARE(image.pixel(o + 20, o + 35), 0xFF400000u); // the grid alone: it replaces the black
    for (int x = 0; x <= 40; ++x) // the hidden segment left nothing of its own
        if (x != 10 && x != 30 && x != 20)
            QCOMPARE(image.pixel(o + x, o + 30), 0xFF000000u);
}

void tst_graph::fillingTraceEndsAtItsOldestSample_data() {
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("hiddenFor"); // ticks with the Show box clear, from the start
    for (const bool compact : {false, true}) {
        const char* path = compact ? "compact frame" : "ordinary path";
        for (const int ticks : {1, 2, 5, 100, 101, 130})
            QTest::addRow("%s, tick %d", path, ticks) << compact << ticks << 0;
        // The box is ticked after the last tick, so every segment is shown while the trace has no
        // sample at all. In the row below three samples follow, and only those may be joined.
        QTest::addRow("%s, shown after 101 ticks", path) << compact << 101 << 101;
        QTest::addRow("%s, shown after 101 ticks, 3 samples", path) << compact << 104 << 101;
    }
}

void tst_graph::fillingTraceEndsAtItsOldestSample() {
    // A flat trace at half free while the graph fills: the oldest shown point is the first
    // sample; nothing rises from it towards the top edge where no sample was ever taken.
    QFETCH(bool, compact);
    QFETCH(int, ticks);
    QFETCH(int, hiddenFor);
    PlotModel model;
    HideAllTraces(model);
    model.gridVisible = false;
    const PlotScale scale = plotScaleFor(5070, 2075);
    std::int16_t sampleCount = 0;
    // The Show box ticked after `hiddenFor` ticks shows every segment, none of them sampled.
    const auto showAfterHiding = [&](int t) {
        // A hiddenFor of 0 means the trace was never hidden, so there is no moment to show it.
        // Otherwise this acts once, at the tick where hiding ends.
        if (hiddenFor > 0 && t == hiddenFor)
            SetTraceSegmentsVisible(model, CpuSeries, true, sampleCount);
    };
    for (int t = 0; t < ticks; ++t) {
        showAfterHiding(t);
        if (sampleCount < kHistoryLength)
            ++sampleCount;
        // While hidden, the shared sample count goes on rising but this series gets no sample.
        // That lets the count reach 101 with an empty history behind it.
        if (t < hiddenFor)
            continue;
        AdvanceSeries(model, CpuSeries, 0.5, scale);
        RevealSegments(model, sampleCount, {true, false, false});
    }
    // Needed when hiding lasts to the end: with 101 of 101 ticks hidden, the loop never reaches t
    // == 101. In the other rows this call does nothing.
    showAfterHiding(ticks);

    const FrameGeometry g = plotFrameGeometry(QSize(338, 138), 1.0);
    const QImage image = drawnFrame(model, g, compact);
    const int row =
        static_cast<int>(std::lround(g.at(static_cast<float>((scale.plotHeight - 90) * 0.5))));
    // Counts the samples the trace really got, held to the history's length: 104 ticks with 101
    // hidden leave 3, and 130 with none hidden leave 101.
    const int samples = std::min(ticks - hiddenFor, kHistoryLength);
    // Sample 0 is the newest, and each older one lies a span further left. With the 5000 and 50 of
    // the layout test, the third sample lies at (5000 - 2 x 50) x 5070 / 5055, about 4914.5 twips.
    const auto columnOf = [&](int sample) {
        return static_cast<int>(std::lround(
            g.at((kNewestSampleX - kSegmentSpan * static_cast<float>(sample)) * scale.xScale)));
    };
    int leftmost = image.width();
    for (int y = g.border; y < image.height() - g.border; ++y)
        for (int x = g.border; x < image.width() - g.border; ++x) {
            if (image.pixel(x, y) == 0xFF000000u)
                continue;
            QVERIFY2(y == row, qPrintable(QStringLiteral("trace pixel at %1,%2").arg(x).arg(y)));
            leftmost = std::min(leftmost, x);
        }
    // With nothing drawn, leftmost keeps its starting value, the image width, which no pixel can
    // give.
    if (samples <= 1)
        QCOMPARE(leftmost, image.width()); // no segment joins two samples yet
    else
        QCOMPARE(leftmost, std::max(g.border, columnOf(samples - 1)));
}

// The macro needs only the class definition, so a member function may still be defined below it.
QTEST_MAIN(tst_graph)
// Where frames go through Qt's paint, each repaints all that lies inside the border, every
// column and row of it.
void tst_graph::frameRepaintsAllInsideTheBorder() {
    // Collects the regions of all paint events sent to the widget it watches. Returning false lets
    // each event go on, so the widget still paints.
    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } painted;
    QWidget window;
    auto* view = new PlotView(&window);
    view->setGeometry(0, 0, 338, 138);
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* surface = view->findChild<QWidget*>();
    QVERIFY(surface);
    // Lets the paints caused by showing the window finish before the filter goes in; otherwise
    // they could fill the region without any frame being presented.
    QCoreApplication::processEvents();
    surface->installEventFilter(&painted);
    view->presentOnTick(1000);
    // A paint may come only once the event loop runs, so this waits for it and does not check at
    // once.
    QTRY_VERIFY(!painted.region.isEmpty());
    const int border = PlotView::kBorderPixels;
    // The recorded region is in the surface's coordinates and the expected one in the view's, so
    // the comparison needs both to share an origin.
    QCOMPARE(painted.region, QRegion(view->rect().adjusted(border, border, -border, -border)));
}

#include "tst_graph.moc"
