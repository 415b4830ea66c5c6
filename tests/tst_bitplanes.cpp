#include "graph/BitPlanes.h"
#include "graph/CompactFrame.h"
#include "graph/PlotModel.h"

#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <vector>

// The 1-bit images of a compact frame's layers: rows packed as the X server's setup says, and
// the layers' colours, which must draw exactly what the colour table does.

using namespace corvalo;

namespace {

// Pixel x of a packed row, read as the X protocol lays a bitmap out: rows of units of
// `scanlineUnit` bits, stored in the byte order, their bits in the bit order.
bool pixelOf(const std::vector<std::uint8_t>& packed, int x, const BitmapFormat& f) {
    const int unitBytes = f.scanlineUnit / 8;
    const int unit = x / f.scanlineUnit;
    const int inUnit = x % f.scanlineUnit;
    const int bit = f.leastBitFirst ? inUnit : f.scanlineUnit - 1 - inUnit; // by significance
    const int byteOfValue = bit / 8;
    const int byteInMemory = f.leastByteFirst ? byteOfValue : unitBytes - 1 - byteOfValue;
    return (packed[std::size_t(unit * unitBytes + byteInMemory)] >> (bit % 8)) & 1;
}

} // namespace

class tst_bitplanes : public QObject {
    Q_OBJECT
private slots:
    void rowsPackAsTheServerReadsThem_data();
    void rowsPackAsTheServerReadsThem();
    void layersDrawTheTable_data();
    void layersDrawTheTable();
    void tableThatIsNoOrGoesAsPixels();
    void runsCoverTheSetBits();
    void boxHoldsTheSetBits();
    void smallFramesGoAsPixels_data();
    void smallFramesGoAsPixels();
};

void tst_bitplanes::rowsPackAsTheServerReadsThem_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("pad");
    QTest::addColumn<bool>("leastBitFirst");
    QTest::addColumn<bool>("leastByteFirst");
    QTest::newRow("Xvfb and Xorg on x86") << 32 << 32 << true << true;
    QTest::newRow("bytes, most significant bit first") << 8 << 8 << false << true;
    QTest::newRow("16-bit units, most significant first") << 16 << 32 << false << false;
    QTest::newRow("32-bit units, bit order against byte order") << 32 << 32 << false << true;
    QTest::newRow("16-bit units, bit order against byte order") << 16 << 16 << false << true;
    QTest::newRow("32-bit units, least bit first, bytes swapped") << 32 << 32 << true << false;
    QTest::newRow("8-bit units padded to 16") << 8 << 16 << true << true;
}

void tst_bitplanes::rowsPackAsTheServerReadsThem() {
    // Every width across the vector path's blocks and its tail, from anywhere in the frame to
    // its very last pixel, for each layer's bit: once in the server's order each pixel lies
    // where the server reads it and the padding is clear; the layers seen are those of the
    // pixels.
    QFETCH(int, unit);
    QFETCH(int, pad);
    QFETCH(bool, leastBitFirst);
    QFETCH(bool, leastByteFirst);
    const BitmapFormat format{unit, pad, leastBitFirst, leastByteFirst};
    QVERIFY(isWritable(format));
    const BitmapFormat packed{8, pad, true, true};
    QImage frame(349, 5, QImage::Format_Grayscale8);
    std::uint32_t state = 12345;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            state = state * 1103515245 + 12345;
            frame.scanLine(y)[x] = static_cast<std::uint8_t>(state >> 16);
        }
    QList<QRect> rects;
    for (int width : {1, 7, 15, 16, 17, 31, 33, 48, 63, 65, 100, 333})
        for (int offset : {0, 1, 3, 13})
            rects << QRect(offset, 1, width, 3);
    rects << QRect(348, 4, 1, 1) << QRect(300, 2, 49, 3) << QRect(0, 0, 349, 5);
    for (const QRect& rect : rects) {
        const int bytes = bitmapRowBytes(rect.width(), format);
        QCOMPARE(bytes % (pad / 8), 0);
        QVERIFY(bytes * 8 >= rect.width() && bytes * 8 < rect.width() + pad);
        const std::size_t planeBytes = std::size_t(bytes) * std::size_t(rect.height());
        std::vector<std::uint8_t> planes(planeBytes * kLayerBits, 0xA5);
        const std::uint8_t seen = packLayers(frame, rect, packed, planes.data());
        std::uint8_t expectedSeen = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                expectedSeen |= frame.constScanLine(y)[x];
        QCOMPARE(seen, std::uint8_t(expectedSeen & 0x1F));
        for (int layer = 0; layer < kLayerBits; ++layer) {
            std::uint8_t* plane = planes.data() + planeBytes * std::size_t(layer);
            toServerOrder(plane, int(planeBytes), format);
            for (int y = 0; y < rect.height(); ++y) {
                const std::vector<std::uint8_t> row(plane + std::size_t(bytes) * std::size_t(y),
                                                    plane +
                                                        std::size_t(bytes) * std::size_t(y + 1));
                const std::uint8_t* pixels = frame.constScanLine(rect.top() + y) + rect.left();
                for (int x = 0; x < bytes * 8; ++x) {
                    const bool expected = x < rect.width() && (pixels[x] >> layer & 1);
                    if (pixelOf(row, x, format) != expected)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2, %3 x %4), layer %5: (%6, %7)")
                                             .arg(rect.x())
                                             .arg(rect.y())
                                             .arg(rect.width())
                                             .arg(rect.height())
                                             .arg(layer)
                                             .arg(x)
                                             .arg(y)));
                }
            }
        }
    }
}

void tst_bitplanes::layersDrawTheTable_data() {
    QTest::addColumn<ColorValue>("background");
    QTest::addColumn<ColorValue>("grid");
    QTest::addColumn<ColorValue>("trace0");
    QTest::addColumn<ColorValue>("trace1");
    QTest::newRow("design colours")
        << ColorValue(0) << kDesignGridColour << kDesignTraceColours[0] << kDesignTraceColours[1];
    // A trace adds different bits over the background and over the grid.
    QTest::newRow("bits that overlap") << ColorValue(0x808080) << ColorValue(0x404040)
                                       << ColorValue(0x0000FF) << ColorValue(0x00FF80);
    QTest::newRow("white background") << ColorValue(0xFFFFFF) << ColorValue(0x123456)
                                      << ColorValue(0x00FF00) << ColorValue(0xFFFFFF);
}

void tst_bitplanes::layersDrawTheTable() {
    // The base with every shown trace's value ORed over it is each entry of the table, the
    // border's entries the border: the layers draw exactly the 32-bit pixels.
    QFETCH(ColorValue, background);
    QFETCH(ColorValue, grid);
    QFETCH(ColorValue, trace0);
    QFETCH(ColorValue, trace1);
    PlotModel model;
    model.background = background;
    model.gridColour = grid;
    model.traces[0].colour = trace0;
    model.traces[1].colour = trace1;
    model.traces[2].colour = 0x00C08000;
    const ColourTable table = compactColourTable(model, 0xFFA0A0A0);
    const std::optional<LayerColours> layers = layerColoursFor(table);
    QVERIFY(layers);
    for (int i = 0; i < compact::kColours; ++i) {
        std::uint32_t drawn = i & compact::kGrid ? layers->grid : layers->background;
        for (int s = 0; s < kSeriesCount; ++s)
            if (i & compact::traceBit(s))
                drawn |= layers->traces[std::size_t(s)];
        if (i & compact::kBorder)
            drawn = layers->border;
        QCOMPARE(drawn, table[std::size_t(i)] & 0xFFFFFF);
    }
}

void tst_bitplanes::tableThatIsNoOrGoesAsPixels() {
    PlotModel model;
    model.background = 0x808080;
    const ColourTable table = compactColourTable(model, 0xFFA0A0A0);
    QVERIFY(layerColoursFor(table));
    ColourTable changed = table;
    changed[compact::kGrid | compact::traceBit(1) | compact::traceBit(2)] ^= 0x000100;
    QVERIFY(!layerColoursFor(changed));
    changed = table;
    changed[compact::kBorder | compact::kGrid] = 0xFF000000;
    QVERIFY(!layerColoursFor(changed));
    // The unused byte is not a colour.
    changed = table;
    changed[compact::traceBit(0)] &= 0x00FFFFFF;
    QVERIFY(layerColoursFor(changed));
}

namespace {

// Rows of a grid's columns, a row of a horizontal line, a dotted row, then the columns again,
// packed with the leftmost pixel in bit 0 of byte 0.
constexpr int kWidth = 45, kRowBytes = 8, kRows = 9;
std::vector<std::uint8_t> packedPattern() {
    std::vector<std::uint8_t> packed(kRowBytes * kRows, 0);
    const auto set = [&](int x, int y) {
        packed[std::size_t(y * kRowBytes + x / 8)] |= static_cast<std::uint8_t>(1u << (x % 8));
    };
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool column = x == 0 || x == 7 || x == 8 || (x >= 30 && x < 33) || x == 44;
            if ((y == 4 && x >= 2) || (y == 5 && x % 2 == 1) || (y != 4 && y != 5 && column))
                set(x, y);
        }
    }
    return packed;
}

bool isSet(const std::vector<std::uint8_t>& packed, int x, int y) {
    return (packed[std::size_t(y * kRowBytes + x / 8)] >> (x % 8)) & 1;
}

} // namespace

void tst_bitplanes::runsCoverTheSetBits() {
    // Each set pixel lies in exactly one rectangle and no other pixel in any; the alike rows
    // share theirs.
    const std::vector<std::uint8_t> packed = packedPattern();
    std::vector<QRect> runs;
    QVERIFY(appendRuns(packed.data(), kRowBytes, kWidth, kRows, 1000, runs));
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto covering = std::count_if(runs.begin(), runs.end(),
                                                [&](const QRect& r) { return r.contains(x, y); });
            QCOMPARE(covering, isSet(packed, x, y) ? 1 : 0);
        }
    // 4 column runs above the line, 1 line, 22 dots, 4 column runs below.
    QCOMPARE(runs.size(), std::size_t(4 + 1 + 22 + 4));
    runs.clear();
    QVERIFY(!appendRuns(packed.data(), kRowBytes, kWidth, kRows, 10, runs));
    QCOMPARE(runs.size(), std::size_t(10));
}

void tst_bitplanes::boxHoldsTheSetBits() {
    std::vector<std::uint8_t> packed(kRowBytes * kRows, 0);
    QVERIFY(bytesHolding(packed.data(), kRowBytes, kRows).isEmpty());
    packed[3 * kRowBytes + 2] = 0x10;
    packed[6 * kRowBytes + 5] = 0x01;
    QCOMPARE(bytesHolding(packed.data(), kRowBytes, kRows), QRect(QPoint(2, 3), QPoint(5, 6)));
    packed[8 * kRowBytes + 7] = 0x80; // the last byte of the last row
    QCOMPARE(bytesHolding(packed.data(), kRowBytes, kRows), QRect(QPoint(2, 3), QPoint(7, 8)));
}

void tst_bitplanes::smallFramesGoAsPixels_data() {
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<bool>("layers");
    QTest::newRow("nothing changed") << qint64(0) << false;
    QTest::newRow("a frame of the default plot") << qint64(9200) << false;
    QTest::newRow("just below the edge") << qint64(16 * 1024 - 1) << false;
    QTest::newRow("at the edge") << qint64(16 * 1024) << true;
    QTest::newRow("the default plot whole") << qint64(338 * 138) << true;
    QTest::newRow("a frame of a plot of 3763 x 2100") << qint64(487000) << true;
    QTest::newRow("beyond 32 bits") << (qint64(1) << 33) << true;
}

void tst_bitplanes::smallFramesGoAsPixels() {
    QFETCH(qint64, pixels);
    QFETCH(bool, layers);
    QCOMPARE(layersPay(pixels), layers);
}

QTEST_APPLESS_MAIN(tst_bitplanes)
#include "tst_bitplanes.moc"
