/*
 * Checks two things about incremental drawing: that a frame updated piece by piece shows the same
 * pixels as a whole paint of the same model, and that the bands found between two frames cover
 * what changed. The first test runs one model through 24 ticks and keeps its frame, table and last
 * presented copy from tick to tick. The second feeds hand-made images to changedBands and expects
 * exact rectangles. Qt Test calls each _data slot first, then runs the slot of the same name once
 * for each row.
 */
#include "graph/CompactFrame.h"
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
    void bandsHoldEveryChange_data();
    void bandsHoldEveryChange();
};

// The grid and Pmem options take effect only at tick 8. The width applies to Vmem from the start
// and to the CPU trace from tick 8, so a row covers both a steady thickness and a change of it.
void tst_present::bothPathsShowTheSamePixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("gridShown");
    QTest::addColumn<bool>("pmemShown");
    QTest::addColumn<double>("ratio");
    QTest::newRow("default plot") << QSize(338, 138) << 1 << true << true << 1.0;
    QTest::newRow("width 2") << QSize(338, 138) << 2 << true << true << 1.0;
    QTest::newRow("width 5 at 1.5") << QSize(338, 138) << 5 << true << true << 1.5;
    QTest::newRow("width 20 at 2") << QSize(338, 138) << 20 << true << true << 2.0;
    QTest::newRow("a trace hidden") << QSize(338, 138) << 2 << true << false << 1.0;
    QTest::newRow("grid off at 2") << QSize(338, 138) << 1 << false << true << 2.0;
    QTest::newRow("large at 1.5") << QSize(1211, 583) << 3 << true << true << 1.5;
    QTest::newRow("large, width 20") << QSize(1211, 583) << 20 << true << true << 1.0;
    // Segments wider than a tile, steep and thick ones among them.
    QTest::newRow("very wide, width 20") << QSize(3600, 400) << 20 << true << true << 1.0;
    QTest::newRow("very wide, width 1") << QSize(3600, 400) << 1 << false << true << 1.0;
    QTest::newRow("tiny") << QSize(7, 5) << 2 << true << true << 1.0;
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

    const PlotScale scale = scaleFor(size);
    PlotModel model;
    HideAllTraces(model);
    // The grid is laid out in twips, hence the pixel size times perPixel().
    LayOutGrid(model, scale, size.width() * twips::perPixel(), size.height() * twips::perPixel());
    model.traces[VmemSeries].width = width;
    model.traces[CpuSeries].colour = 0x000080FF;
    model.gridColour = 0x00203040;
    model.background = 0x00100008;
    const FrameGeometry g = plotFrameGeometry(size, ratio);

    // Must outlive the loop: each update builds on what the ticks before it drew, and a new frame
    // at each tick would leave nothing incremental to test.
    CompactFrame frame;
    QImage presented;
    ColourTable presentedTable{};
    // 24 ticks give seven before the options change, eight up to the change of colour and nine
    // from there on.
    for (int tick = 1; tick <= 24; ++tick) {
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, sampleAt(tick, s), scale);
        RevealSegments(model, static_cast<std::int16_t>(tick), {true, true, true});
        if (tick == 8) { // options change between frames
            model.traces[CpuSeries].width = width;
            model.gridVisible = gridShown;
            SetTraceSegmentsVisible(model, PmemSeries, pmemShown, static_cast<std::int16_t>(tick));
        }
        if (tick == 16)
            model.traces[PmemSeries].colour = 0x00FF00FF;

        const ColourTable table = compactColourTable(model, kPlotBorder);
        const DirtyTiles& tiles = frame.update(model, g);
        // An empty text means no difference; otherwise the failure message carries the text that
        // firstDifference returned.
        QCOMPARE(firstDifference(compactToRgb(frame.image(), table, frame.image().rect()),
                                 ordinaryFrame(model, g)),
                 QString());

        // Bands compare compact values, not colours: after a change of table a pixel can keep its
        // value and still look different. The first frame and any new table are therefore taken
        // whole, and such a tick checks no bands.
        if (presented.isNull() || table != presentedTable) {
            presented = frame.image().copy();
            presentedTable = table;
            continue;
        }
        // Here presented still holds the frame of the tick before, so a changed pixel that the
        // bands miss stays old and fails the comparison below.
        for (const QRect& r : changedBands(presented, frame.image(), tiles))
            copyRect(frame.image(), presented, r);
        QCOMPARE(firstDifference(presented, frame.image()), QString());
    }
}

void tst_present::bandsHoldEveryChange_data() {
    QTest::addColumn<QList<QRect>>("changed");
    QTest::addColumn<QList<QRect>>("lookedAt"); // everything when empty
    QTest::addColumn<QList<QRect>>("bands");
    const int block = DirtyTiles::kBlockWidth;
    QTest::newRow("nothing changed") << QList<QRect>{} << QList<QRect>{} << QList<QRect>{};
    // Three pixels into the second block: the band must start at the pixel, not at the block's
    // edge.
    QTest::newRow("one pixel") << QList<QRect>{{block + 3, 2, 1, 1}} << QList<QRect>{}
                               << QList<QRect>{{block + 3, 2, 1, 1}};
    QTest::newRow("a row across: one band, the blocks joined")
        << QList<QRect>{{0, 3, 70, 1}} << QList<QRect>{} << QList<QRect>{{0, 3, 70, 1}};
    QTest::newRow("a flat line moved down: one band")
        << QList<QRect>{{0, 3, 70, 2}} << QList<QRect>{} << QList<QRect>{{0, 3, 70, 2}};
    // Rows 0 to 2 make one band over columns 1 to 3, though each row changed in one pixel. Row 3
    // is unchanged and ends it, so row 4 starts another.
    QTest::newRow("a run of rows, then a gap")
        << QList<QRect>{{1, 0, 1, 1}, {2, 1, 1, 1}, {3, 2, 1, 1}, {4, 4, 1, 1}} << QList<QRect>{}
        << QList<QRect>{{1, 0, 3, 3}, {4, 4, 1, 1}};
    QList<QRect> diagonal;
    for (int i = 0; i < 20; ++i)
        diagonal.append({i, i, 1, 1});
    // These numbers take a block as 8 pixels wide: 20 diagonal pixels fill two blocks and 4
    // columns of a third.
    QTest::newRow("a steep line: narrow bands down it")
        << diagonal << QList<QRect>{} << QList<QRect>{{0, 0, 8, 8}, {8, 8, 8, 8}, {16, 16, 4, 4}};
    // Joined, these would make 11 by 2, or 22 pixels; with 8-pixel blocks, apart they are 8 and 6.
    QTest::newRow("blocks over different rows stay apart")
        << QList<QRect>{{0, 1, block, 1}, {block, 1, 3, 2}} << QList<QRect>{}
        << QList<QRect>{{0, 1, block, 1}, {block, 1, 3, 2}};
    // Rows 0 and 2 to 5 are marked, so the change in row 1 goes unreported although the images
    // differ there.
    QTest::newRow("tiles not looked at")
        << QList<QRect>{{1, 1, 1, 1}, {1, 4, 1, 1}} << QList<QRect>{{0, 0, 70, 1}, {0, 2, 70, 4}}
        << QList<QRect>{{1, 4, 1, 1}};
}

void tst_present::bandsHoldEveryChange() {
    QFETCH(QList<QRect>, changed);
    QFETCH(QList<QRect>, lookedAt);
    QFETCH(QList<QRect>, bands);
    // 70 is no multiple of 8, so the last block is a partial one; 24 rows leave room for the
    // 20-row diagonal.
    const QSize size(70, 24);
    QImage after(size, QImage::Format_Grayscale8);
    // QImage leaves new pixels uninitialised, so both images are cleared before they are compared.
    after.fill(0);
    for (const QRect& r : changed)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(after.scanLine(y) + r.left(), r.width(), compact::traceBit(CpuSeries));
    QImage before(size, QImage::Format_Grayscale8);
    before.fill(0);
    DirtyTiles dirty;
    // With no rectangles listed, the second argument is true and the whole image is looked at.
    dirty.reset(size, lookedAt.isEmpty());
    for (const QRect& r : lookedAt)
        dirty.mark(r);
    const std::vector<QRect> found = changedBands(before, after, dirty);
    // Comparing lists makes the order of the bands count as well as their rectangles.
    QCOMPARE(QList<QRect>(found.begin(), found.end()), bands);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_present)
#include "tst_present.moc"
