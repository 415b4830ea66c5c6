#include "resources/Resources.h"
#include <QImage>
#include <QtTest>

namespace corvalo {

class tst_resources : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { corvalo::initResources(); }

    void pictureHasItsSize_data();
    void pictureHasItsSize();
    void groundIsTransparent_data();
    void groundIsTransparent();
    void axisTitleIsBlackInk();
    void splashHasBlackFrame();
    void programIconHasEverySize();
};

void tst_resources::pictureHasItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << ":/pictures/splash.png" << QSize(400, 275);
    QTest::newRow("percent axis") << ":/pictures/percent-axis.png" << QSize(11, 80);
    for (const int size : kIconSizes)
        QTest::addRow("icon %d", size)
            << QStringLiteral(":/pictures/icon-%1.png").arg(size) << QSize(size, size);
    // The help page shows them unscaled, so their callout boxes meet its labels only at this size.
    QTest::newRow("help main") << ":/pictures/help-main.png" << QSize(362, 274);
    QTest::newRow("help settings") << ":/pictures/help-settings.png" << QSize(364, 284);
}

void tst_resources::pictureHasItsSize() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

void tst_resources::groundIsTransparent_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("percent axis") << ":/pictures/percent-axis.png";
    for (const int size : kIconSizes)
        QTest::addRow("icon %d", size) << QStringLiteral(":/pictures/icon-%1.png").arg(size);
}

// The top corners are ground in every one of these pictures (beside the monitor in the icons);
// the ground must let the window behind show through.
void tst_resources::groundIsTransparent() {
    QFETCH(QString, path);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, 0)), 0);
}

// Every pixel of the title is either clear ground or opaque black ink, and there is ink.
void tst_resources::axisTitleIsBlackInk() {
    const QImage image = QImage(QStringLiteral(":/pictures/percent-axis.png"))
                             .convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                continue;
            }
            QCOMPARE(pixel, qRgb(0, 0, 0));
            ++inked;
        }
    }
    QVERIFY(inked > 100);
}

void tst_resources::splashHasBlackFrame() {
    const QImage image = QImage(QStringLiteral(":/pictures/splash.png"));
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int x = 0; x <= right; ++x) {
        QCOMPARE(image.pixel(x, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(x, bottom), qRgb(0, 0, 0));
    }
    for (int y = 0; y <= bottom; ++y) {
        QCOMPARE(image.pixel(0, y), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(right, y), qRgb(0, 0, 0));
    }
}

// Each size is its own picture, so the window system never has to scale one.
void tst_resources::programIconHasEverySize() {
    const QIcon icon = programIcon();
    QList<QSize> expected;
    for (const int size : kIconSizes)
        expected << QSize(size, size);
    QCOMPARE(icon.availableSizes(), expected);
    for (const int size : kIconSizes)
        QCOMPARE(icon.pixmap(QSize(size, size)).toImage(),
                 QImage(QStringLiteral(":/pictures/icon-%1.png").arg(size))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace corvalo

QTEST_MAIN(corvalo::tst_resources)
#include "tst_resources.moc"
