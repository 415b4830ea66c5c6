#include "graph/PixelCanvas.h"

#include <QtTest>

using namespace corvalo;

namespace {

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
    void linesOutsideOrFarOffAreClipped();
};

void tst_pixelcanvas::mergeIsBitwiseOr() {
    QImage image(20, 20, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    canvas.fill(kBlack);
    canvas.drawLine(0, 5, 19, 5, 1, kYellow, PixelCanvas::Mode::Merge);
    canvas.drawLine(10, 0, 10, 19, 1, kCyan, PixelCanvas::Mode::Merge);
    QCOMPARE(image.pixel(10, 5), 0xFFFFFFFFu); // yellow over cyan shows white
    QCOMPARE(image.pixel(3, 5), kYellow);
    QCOMPARE(image.pixel(10, 15), kCyan);
}

void tst_pixelcanvas::copyReplacesPixels() {
    QImage image(20, 20, QImage::Format_RGB32);
    PixelCanvas canvas(image);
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
    canvas.drawLine(5, 20, 34, 24, width, kYellow, PixelCanvas::Mode::Merge);
    // Every column the line crosses holds exactly `width` pixels of it.
    for (int x = 8; x <= 31; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 40; ++y)
            inColumn += image.pixel(x, y) == kYellow;
        QCOMPARE(inColumn, width);
    }
}

void tst_pixelcanvas::linesOutsideOrFarOffAreClipped() {
    QImage image(10, 10, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    canvas.fill(kBlack);
    canvas.drawLine(-50, -50, -20, -5, 3, kYellow, PixelCanvas::Mode::Merge);
    canvas.drawLine(-1e12, 5, 1e12, 5, 4, kCyan, PixelCanvas::Mode::Copy);
    canvas.drawLine(5, -1e9, 6, 1e9, 20, kCyan, PixelCanvas::Mode::Merge);
    QCOMPARE(countPixels(image, kYellow), 0);
    QVERIFY(countPixels(image, kCyan) > 10);
}

QTEST_GUILESS_MAIN(tst_pixelcanvas)
#include "tst_pixelcanvas.moc"
