#include "graph/CompactFrame.h"
#include "graph/DirectSurface.h"
#include "graph/PlotRender.h"
#include "graph/SampleValues.h"
#include "support/PlotFrames.h"
#include "ui/Twips.h"

#include <QtTest>

// The compact frames and the bands they send, against the ordinary paint path, without a
// display; what reaches an X display is tested in tst_x11screen.

using namespace corvalo;
using namespace corvalo::test;

class tst_present : public QObject {
    Q_OBJECT
private slots:
    void bothPathsShowTheSamePixels_data();
    void bothPathsShowTheSamePixels();
    void linesBesideAnErasedOneKeepTheirPixels_data();
    void linesBesideAnErasedOneKeepTheirPixels();
    void aRepaintCoversEveryPixelQtShows_data();
    void aRepaintCoversEveryPixelQtShows();
};

void tst_present::bothPathsShowTheSamePixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("gridShown");
    QTest::addColumn<bool>("pmemShown");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("spiky");
    QTest::newRow("default plot") << QSize(338, 138) << 1 << true << true << 1.0 << false;
    QTest::newRow("width 2") << QSize(338, 138) << 2 << true << true << 1.0 << false;
    QTest::newRow("width 5 at 1.5") << QSize(338, 138) << 5 << true << true << 1.5 << false;
    QTest::newRow("width 20 at 2") << QSize(338, 138) << 20 << true << true << 2.0 << false;
    QTest::newRow("a trace hidden") << QSize(338, 138) << 2 << true << false << 1.0 << false;
    QTest::newRow("grid off at 2") << QSize(338, 138) << 1 << false << true << 2.0 << false;
    QTest::newRow("large at 1.5") << QSize(1211, 583) << 3 << true << true << 1.5 << false;
    QTest::newRow("large, width 20") << QSize(1211, 583) << 20 << true << true << 1.0 << false;
    // Long segments, steep and thick ones among them.
    QTest::newRow("very wide, width 20") << QSize(3600, 400) << 20 << true << true << 1.0 << false;
    QTest::newRow("very wide, width 1") << QSize(3600, 400) << 1 << false << true << 1.0 << false;
    QTest::newRow("tiny") << QSize(7, 5) << 2 << true << true << 1.0 << false;
    // Lines that stay where they were beside lines that move: thick lines a few pixels apart.
    QTest::newRow("spikes, width 20 at 2") << QSize(338, 138) << 20 << true << true << 2.0 << true;
    QTest::newRow("spikes, width 7") << QSize(338, 138) << 7 << false << true << 1.0 << true;
    QTest::newRow("spikes, width 1") << QSize(338, 138) << 1 << true << true << 1.0 << true;
}

void tst_present::bothPathsShowTheSamePixels() {
    // The compact frame, drawn again only where traces were or are and turned into pixels
    // through the colour table, shows what the ordinary path draws whole, frame after frame;
    // and the changed bands carry every pixel that changed.
    QFETCH(QSize, size);
    QFETCH(int, width);
    QFETCH(bool, gridShown);
    QFETCH(bool, pmemShown);
    QFETCH(double, ratio);
    QFETCH(bool, spiky);

    const PlotScale scale = scaleFor(size);
    PlotModel model;
    HideAllTraces(model);
    LayOutGrid(model, scale, size.width() * twips::perPixel(), size.height() * twips::perPixel());
    model.traces[VmemSeries].width = width;
    model.traces[CpuSeries].colour = 0x000080FF;
    model.gridColour = 0x00203040;
    model.background = 0x00100008;
    const FrameGeometry g = plotFrameGeometry(size, ratio);

    CompactFrame frame;
    QImage presented;
    ColourTable presentedTable{};
    for (int tick = 1; tick <= 24; ++tick) {
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, spiky ? spikyAt(tick, s) : sampleAt(tick, s), scale);
        RevealSegments(model, static_cast<std::int16_t>(tick), {true, true, true});
        if (tick == 8) { // options change between frames
            model.traces[CpuSeries].width = width;
            model.gridVisible = gridShown;
            SetTraceSegmentsVisible(model, PmemSeries, pmemShown, static_cast<std::int16_t>(tick));
        }
        if (tick == 16)
            model.traces[PmemSeries].colour = 0x00FF00FF;

        const ColourTable table = compactColourTable(model, kPlotBorder);
        frame.update(model, g);
        QCOMPARE(firstDifference(compactToRgb(frame.image(), table, frame.image().rect()),
                                 ordinaryFrame(model, g)),
                 QString());

        if (presented.isNull() || table != presentedTable) {
            presented = frame.image().copy();
            presentedTable = table;
            continue;
        }
        for (const QRect& r : frame.bands())
            copyRect(frame.image(), presented, r);
        QCOMPARE(firstDifference(presented, frame.image()), QString());
    }
}

void tst_present::linesBesideAnErasedOneKeepTheirPixels_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("width 1") << 1;
    QTest::newRow("width 7") << 7;
    QTest::newRow("width 20") << 20;
}

// A line erased because it moved takes its trace's pixels away where it crossed lines of
// that trace that stay; those are drawn again. Scrolling alone rarely shows it, since a line
// that moves keeps the end it shares with the flat line beside it: here one end moves alone.
void tst_present::linesBesideAnErasedOneKeepTheirPixels() {
    QFETCH(int, width);
    const QSize size(338, 138);
    const PlotScale scale = scaleFor(size);
    PlotModel model;
    LayOutGrid(model, scale, size.width() * twips::perPixel(), size.height() * twips::perPixel());
    model.traces[PmemSeries].width = width;
    for (int tick = 0; tick < kSegmentCount + 1; ++tick)
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, 0.3 + 0.2 * s, scale);
    const FrameGeometry g = plotFrameGeometry(size, 1.0);
    CompactFrame frame;
    frame.update(model, g);

    LineSegment& moved = model.traces[PmemSeries].segments[40];
    moved.y2 = moved.y2 > 1000 ? moved.y2 - 1000 : moved.y2 + 1000;
    frame.update(model, g);
    QCOMPARE(firstDifference(compactToRgb(frame.image(), compactColourTable(model, kPlotBorder),
                                          frame.image().rect()),
                             ordinaryFrame(model, g)),
             QString());
}

void tst_present::aRepaintCoversEveryPixelQtShows_data() {
    QTest::addColumn<QRect>("logical");
    QTest::addColumn<double>("ratio");
    QTest::newRow("at 1") << QRect(3, 4, 5, 6) << 1.0;
    // Device columns 2.5 to 5: Qt shows 3 and 4, the rectangle touches 2 to 4.
    QTest::newRow("at 1.25") << QRect(2, 0, 2, 1) << 1.25;
    // Device pixels 1.5 to 3: Qt shows 2, the rectangle touches 1 and 2.
    QTest::newRow("one pixel at 1.5") << QRect(1, 1, 1, 1) << 1.5;
    QTest::newRow("at 1.5") << QRect(7, 3, 11, 9) << 1.5;
    QTest::newRow("at 2") << QRect(3, 5, 7, 2) << 2.0;
}

// Frames sent past Qt leave its own copy of the window behind: a repaint that left out a
// device pixel Qt puts on the screen would show that copy there. Qt shows the paint of a
// logical rectangle as this scaling of its region rounds it.
void tst_present::aRepaintCoversEveryPixelQtShows() {
    QFETCH(QRect, logical);
    QFETCH(double, ratio);
    const QSize deviceSize(1000, 1000);
    const QRect painted = deviceRect(logical, ratio, deviceSize);
    const QRect shown = QTransform::fromScale(ratio, ratio).map(QRegion(logical)).boundingRect();
    QVERIFY(painted.contains(shown));
    // And every pixel the rectangle touches, for the frames that go past Qt.
    const QRectF touched(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                         logical.height() * ratio);
    QVERIFY(QRectF(painted).contains(touched));
    // Never past the surface.
    QCOMPARE(deviceRect(QRect(QPoint(0, 0), deviceSize / ratio + QSize(1, 1)), ratio, deviceSize),
             QRect(QPoint(0, 0), deviceSize));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_present)
#include "tst_present.moc"
