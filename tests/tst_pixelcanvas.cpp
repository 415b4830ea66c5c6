/*
 * Checks line drawing on small images by reading single pixels and counting colours. Each test
 * wraps a QImage in a PixelCanvas, fills it, draws through the canvas and then inspects the image
 * itself, since the canvas writes straight into it. The fill has to come first, because a new
 * QImage holds undefined pixels and merging builds on what is there.
 */
#include "graph/PixelCanvas.h"

#include <QtTest>

using namespace corvalo;

namespace {

// The top byte is opaque alpha, which QImage::pixel reports for RGB32 images; without it no
// comparison would match.
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kYellow = 0xFFFFFF00;
constexpr std::uint32_t kCyan = 0xFF00FFFF;

int countPixels(const QImage& image, std::uint32_t pixel) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == pixel;
    return count;
}

} // namespace

class tst_pixelcanvas : public QObject {
    Q_OBJECT
private slots:
    void mergeIsBitwiseOr();
    void copyReplacesPixels();
    void lineIncludesBothEnds_data();
    void lineIncludesBothEnds();
    void thickLineCoversItsWidth_data();
    void thickLineCoversItsWidth();
    void linesOutsideOrFarOffAreClipped_data();
    void linesOutsideOrFarOffAreClipped();
};

void tst_pixelcanvas::mergeIsBitwiseOr() {
    QImage image(20, 20, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    canvas.fill(kBlack);
    // Merging onto black leaves the colour itself, so only the crossing point mixes: FFFF00 or
    // 00FFFF gives FFFFFF.
    canvas.drawLine(0, 5, 19, 5, 1, kYellow, PixelCanvas::Mode::Merge);
    canvas.drawLine(10, 0, 10, 19, 1, kCyan, PixelCanvas::Mode::Merge);
    QCOMPARE(image.pixel(10, 5), 0xFFFFFFFFu); // yellow over cyan shows white
    QCOMPARE(image.pixel(3, 5), kYellow);
    QCOMPARE(image.pixel(10, 15), kCyan);
}

void tst_pixelcanvas::copyReplacesPixels() {
    QImage image(20, 20, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    // On a yellow ground a merged cyan line would turn white, so this tells copying from merging.
    canvas.fill(kYellow);
    canvas.drawLine(2, 2, 17, 2, 1, kCyan, PixelCanvas::Mode::Copy);
    QCOMPARE(image.pixel(5, 2), kCyan);
}

void tst_pixelcanvas::lineIncludesBothEnds_data() {
    QTest::addColumn<QLineF>("line");
    QTest::newRow("shallow") << QLineF(1, 1, 17, 6);
    QTest::newRow("steep backwards") << QLineF(15, 18, 12, 2);
    QTest::newRow("diagonal") << QLineF(0, 0, 19, 19);
    QTest::newRow("one point") << QLineF(7, 7, 7, 7);
}

void tst_pixelcanvas::lineIncludesBothEnds() {
    QFETCH(QLineF, line);
    QImage image(20, 20, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    canvas.fill(kBlack);
    canvas.drawLine(line.x1(), line.y1(), line.x2(), line.y2(), 1, kYellow,
                    PixelCanvas::Mode::Merge);
    QCOMPARE(image.pixel(line.p1().toPoint()), kYellow);
    QCOMPARE(image.pixel(line.p2().toPoint()), kYellow);
    // The longer axis sets the pixel count: (1,1) to (17,6) spans 16 columns and 5 rows, which
    // makes 17 pixels. The single point gives 0 + 1.
    const int longest = static_cast<int>(std::max(std::abs(line.dx()), std::abs(line.dy())));
    QCOMPARE(countPixels(image, kYellow), longest + 1); // one pixel per step, no gaps
}

void tst_pixelcanvas::thickLineCoversItsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("2") << 2;
    QTest::newRow("5") << 5;
}

void tst_pixelcanvas::thickLineCoversItsWidth() {
    QFETCH(int, width);
    QImage image(40, 40, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    canvas.fill(kBlack);
    // The line is flat, 29 columns by 4 rows, so its width shows as pixels stacked in a column.
    // The loop leaves out three columns at either end, where the shape of the line's ends could
    // matter.
    canvas.drawLine(5, 20, 34, 24, width, kYellow, PixelCanvas::Mode::Merge);
    // Every column the line crosses holds exactly `width` pixels of it.
    for (int x = 8; x <= 31; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 40; ++y)
            inColumn += image.pixel(x, y) == kYellow;
        QCOMPARE(inColumn, width);
    }
}

void tst_pixelcanvas::linesOutsideOrFarOffAreClipped_data() {
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("offset"); // where the small image lies in the large one
    QTest::addColumn<bool>("reachesInside");
    // The offset is the margin on every side of the large image: 60 makes it 130 pixels square and
    // moves this line to (10,10)-(40,55), wholly inside.
    QTest::newRow("wholly outside") << QLineF(-50, -50, -20, -5) << 3 << QPoint(60, 60) << false;
    QTest::newRow("across a corner") << QLineF(-5, -3, 6, 8) << 3 << QPoint(10, 10) << true;
    QTest::newRow("diagonal through") << QLineF(-20, 30, 30, -20) << 2 << QPoint(25, 25) << true;
    QTest::newRow("steep, through top and bottom")
        << QLineF(3, -40, 7, 50) << 5 << QPoint(0, 45) << true;
    // Coordinates far beyond any screen: the other image moves along the line's short axis
    // only, where nothing is clamped.
    QTest::newRow("far off, flat") << QLineF(-1e12, 5, 1e12, 5) << 4 << QPoint(0, 15) << true;
    // Twenty pixels around column 5 or 6 reach past both sides of the small image, so the line
    // covers all of it.
    QTest::newRow("far off, steep") << QLineF(5, -1e9, 6, 1e9) << 20 << QPoint(15, 0) << true;
}

void tst_pixelcanvas::linesOutsideOrFarOffAreClipped() {
    // A line clipped at the edges of a small image draws there what the same line draws in a
    // larger image that holds all of it, or at least all that reaches the small one.
    QFETCH(QLineF, line);
    QFETCH(int, width);
    QFETCH(QPoint, offset);
    QFETCH(bool, reachesInside);
    QImage small(10, 10, QImage::Format_RGB32);
    QImage large(10 + 2 * offset.x(), 10 + 2 * offset.y(), QImage::Format_RGB32);
    for (QImage* image : {&small, &large}) {
        PixelCanvas canvas(*image);
        canvas.fill(kBlack);
        // Only the large image shifts the line, by the same offset at which the small image's area
        // is cut out again below.
        const QPointF shift = image == &large ? QPointF(offset) : QPointF();
        const QLineF l = line.translated(shift);
        canvas.drawLine(l.x1(), l.y1(), l.x2(), l.y2(), width, kYellow, PixelCanvas::Mode::Merge);
    }
    QCOMPARE(small, large.copy(QRect(offset, small.size())));
    // Two images left black would also be equal; this makes sure that the line really reached the
    // 100 pixels, or stayed out.
    QCOMPARE(countPixels(small, kBlack) < 100, reachesInside);
}

QTEST_GUILESS_MAIN(tst_pixelcanvas)
#include "tst_pixelcanvas.moc"
