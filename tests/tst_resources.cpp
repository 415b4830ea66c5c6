#include "help/frmHelp.h"
#include "resources/Resources.h"
#include "support/MainWindowFixture.h"
#include "support/PictureCompare.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace corvalo {

namespace {

QImage argb(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// How far apart two pictures of one size are: the mean difference of their channels, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * first.width() * first.height());
}

// The share of the picture's 2 x 2 blocks whose pixels are not all alike: none in a copy of a
// picture of half the size with every pixel doubled.
double shareOfUnevenBlocks(const QImage& image) {
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    int uneven = 0;
    int blocks = 0;
    for (int y = 0; y + 1 < picture.height(); y += 2) {
        for (int x = 0; x + 1 < picture.width(); x += 2) {
            const QRgb first = picture.pixel(x, y);
            uneven += picture.pixel(x + 1, y) != first || picture.pixel(x, y + 1) != first ||
                      picture.pixel(x + 1, y + 1) != first;
            ++blocks;
        }
    }
    return static_cast<double>(uneven) / blocks;
}

QScreen* screenOfRatio(qreal ratio) {
    for (QScreen* screen : QGuiApplication::screens())
        if (qFuzzyCompare(screen->devicePixelRatio(), ratio))
            return screen;
    return nullptr;
}

} // namespace

class tst_resources : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { corvalo::initResources(); }

    void pictureHasItsSize_data();
    void pictureHasItsSize();
    void groundIsTransparent_data();
    void groundIsTransparent();
    void axisTitleIsBlackInk_data();
    void axisTitleIsBlackInk();
    void splashHasBlackFrame_data();
    void splashHasBlackFrame();
    void programIconHasEverySize();
    void doublePictureIsDrawnAtItsSize_data();
    void doublePictureIsDrawnAtItsSize();
    void pictureForRatio_data();
    void pictureForRatio();
    void windowsFollowTheRatioOfTheirScreen_data();
    void windowsFollowTheRatioOfTheirScreen();
    void picturesFromAnotherQt_data();
    void picturesFromAnotherQt();
};

void tst_resources::pictureHasItsSize_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << ":/pictures/splash.png" << QSize(400, 275);
    QTest::newRow("splash 2x") << ":/pictures/splash@2x.png" << QSize(800, 550);
    QTest::newRow("percent axis") << ":/pictures/percent-axis.png" << QSize(11, 80);
    QTest::newRow("percent axis 2x") << ":/pictures/percent-axis@2x.png" << QSize(22, 160);
    for (const int size : kIconSizes)
        QTest::addRow("icon %d", size)
            << QStringLiteral(":/pictures/icon-%1.png").arg(size) << QSize(size, size);
    // The help page shows them unscaled, so their callout boxes meet its labels only at this size.
    QTest::newRow("help main") << ":/pictures/help-main.png" << QSize(362, 274);
    QTest::newRow("help main 2x") << ":/pictures/help-main@2x.png" << QSize(724, 548);
    QTest::newRow("help settings") << ":/pictures/help-settings.png" << QSize(364, 284);
    QTest::newRow("help settings 2x") << ":/pictures/help-settings@2x.png" << QSize(728, 568);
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
    QTest::newRow("percent axis 2x") << ":/pictures/percent-axis@2x.png";
    for (const int size : kIconSizes)
        QTest::addRow("icon %d", size) << QStringLiteral(":/pictures/icon-%1.png").arg(size);
}

// The top corners are ground in every one of these pictures (beside the monitor in the icons);
// the ground must let the window behind show through.
void tst_resources::groundIsTransparent() {
    QFETCH(QString, path);
    const QImage image = argb(path);
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, 0)), 0);
}

void tst_resources::axisTitleIsBlackInk_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("softEdges");
    QTest::addColumn<int>("minimumInk");
    // A pixel font: every pixel ink or ground.
    QTest::newRow("1x") << ":/pictures/percent-axis.png" << false << 100;
    // Type, smoothed at its edges.
    QTest::newRow("2x") << ":/pictures/percent-axis@2x.png" << true << 400;
}

// Every pixel of the title is clear ground or black ink, and there is ink.
void tst_resources::axisTitleIsBlackInk() {
    QFETCH(QString, path);
    QFETCH(bool, softEdges);
    QFETCH(int, minimumInk);
    const QImage image = argb(path);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                continue;
            }
            QCOMPARE(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), qRgb(0, 0, 0));
            if (!softEdges)
                QCOMPARE(qAlpha(pixel), 255);
            ++inked;
        }
    }
    QVERIFY(inked > minimumInk);
}

void tst_resources::splashHasBlackFrame_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("frameWidth");
    QTest::newRow("1x") << ":/pictures/splash.png" << 1;
    QTest::newRow("2x") << ":/pictures/splash@2x.png" << 2;
}

// As thin as a pixel of the picture's design size: one pixel at 1x, two at 2x.
void tst_resources::splashHasBlackFrame() {
    QFETCH(QString, path);
    QFETCH(int, frameWidth);
    const QImage image = QImage(path);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int inset = 0; inset < frameWidth; ++inset) {
        for (int x = 0; x <= right; ++x) {
            QCOMPARE(image.pixel(x, inset), qRgb(0, 0, 0));
            QCOMPARE(image.pixel(x, bottom - inset), qRgb(0, 0, 0));
        }
        for (int y = 0; y <= bottom; ++y) {
            QCOMPARE(image.pixel(inset, y), qRgb(0, 0, 0));
            QCOMPARE(image.pixel(right - inset, y), qRgb(0, 0, 0));
        }
    }
    // Inside the frame lies the faded board, far paler than the frame.
    QVERIFY(qGray(image.pixel(frameWidth, image.height() / 2)) > 128);
}

// Each size is its own picture, so the window system never has to scale one.
void tst_resources::programIconHasEverySize() {
    const QIcon icon = programIcon();
    QList<QSize> expected;
    for (const int size : kWindowIconSizes)
        expected << QSize(size, size);
    QCOMPARE(icon.availableSizes(), expected);
    QCOMPARE(programIcon().cacheKey(), icon.cacheKey()); // one icon, shared
    for (const int size : kWindowIconSizes)
        QCOMPARE(icon.pixmap(QSize(size, size), 1.0).toImage(),
                 QImage(QStringLiteral(":/pictures/icon-%1.png").arg(size))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void tst_resources::doublePictureIsDrawnAtItsSize_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"splash", "percent-axis", "help-main", "help-settings"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The 2x picture shows what the 1x one shows, but drawn anew at its size: a copy of the 1x
// picture with every pixel doubled would be exactly as coarse.
void tst_resources::doublePictureIsDrawnAtItsSize() {
    QFETCH(QString, name);
    const QImage single = argb(QStringLiteral(":/pictures/%1.png").arg(name));
    const QImage twice = argb(QStringLiteral(":/pictures/%1@2x.png").arg(name));
    const QImage reduced =
        twice.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(meanDifference(reduced, single) < 16,
             qPrintable(QString::number(meanDifference(reduced, single))));
    QVERIFY2(shareOfUnevenBlocks(twice) > 0.1,
             qPrintable(QString::number(shareOfUnevenBlocks(twice))));
}

void tst_resources::pictureForRatio_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("deviceSize");
    QTest::addColumn<qreal>("pictureRatio");
    QTest::addColumn<QString>("shownAsIs"); // the file shown unchanged, if any

    QTest::newRow("1x") << "percent-axis" << 1.0 << QSize(11, 80) << 1.0 << "percent-axis.png";
    QTest::newRow("below 1x") << "percent-axis" << 0.75 << QSize(11, 80) << 1.0
                              << "percent-axis.png";
    QTest::newRow("2x") << "percent-axis" << 2.0 << QSize(22, 160) << 2.0 << "percent-axis@2x.png";
    QTest::newRow("2x help") << "help-main" << 2.0 << QSize(724, 548) << 2.0 << "help-main@2x.png";
    // Between the two, the 2x picture reduced: one pixel of the picture to each of the screen.
    QTest::newRow("1.5x") << "percent-axis" << 1.5 << QSize(17, 120) << 1.5 << "";
    QTest::newRow("1.25x splash") << "splash" << 1.25 << QSize(500, 344) << 1.25 << "";
    QTest::newRow("3x splash") << "splash" << 3.0 << QSize(1200, 825) << 3.0 << "";
    // Without a 2x picture, the 1x one for Qt to scale as it draws.
    QTest::newRow("2x without 2x picture")
        << "icon-16" << 2.0 << QSize(16, 16) << 1.0 << "icon-16.png";
}

void tst_resources::pictureForRatio() {
    QFETCH(QString, name);
    QFETCH(qreal, ratio);
    QFETCH(QSize, deviceSize);
    QFETCH(qreal, pictureRatio);
    QFETCH(QString, shownAsIs);
    const QPixmap picture = pictureFor(name, ratio);
    QCOMPARE(picture.size(), deviceSize);
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    // Whatever the ratio, the picture takes the room of the 1x one, give or take the rounding
    // to whole pixels of the screen.
    const QSizeF logical = picture.deviceIndependentSize();
    const QSize single = QImage(QStringLiteral(":/pictures/%1.png").arg(name)).size();
    QVERIFY(std::abs(logical.width() - single.width()) * ratio <= 0.5 + 1e-9);
    QVERIFY(std::abs(logical.height() - single.height()) * ratio <= 0.5 + 1e-9);
    if (!shownAsIs.isEmpty())
        QCOMPARE(picture.toImage().convertToFormat(QImage::Format_ARGB32),
                 argb(QStringLiteral(":/pictures/") + shownAsIs));
}

void tst_resources::windowsFollowTheRatioOfTheirScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main window's axis title") << "main";
    QTest::newRow("help page's picture") << "help";
    QTest::newRow("splash") << "splash";
}

// Each window that shows a picture shows the one for the screen it is on, wherever it goes,
// and the 1x picture again when it comes back.
void tst_resources::windowsFollowTheRatioOfTheirScreen() {
    QFETCH(QString, window);
    test::MainWindowFixture f;
    std::unique_ptr<frmHelp> help;
    QWidget* shown = nullptr;
    QWidget* holder = nullptr; // what shows the picture
    QString picture;
    std::function<QImage()> shownPicture;
    if (window == QLatin1String("main")) {
        // The offscreen platform's frame is two device pixels wide, one pixel on the denser
        // screen: the main window would take that for a new frame and go back to its place.
        frmMain& main = f.create();
        main.setWindowFlag(Qt::FramelessWindowHint);
        main.Form_Load();
        test::parts(main).Timer1.stop();
        if (frmSplash* splash = main.existingSplashWindow())
            splash->close();
        shown = &main;
        holder = test::parts(main).Image1;
        picture = QStringLiteral("percent-axis");
        shownPicture = [&main] { return test::parts(main).Image1->pixmap().toImage(); };
    } else if (window == QLatin1String("help")) {
        help = std::make_unique<frmHelp>();
        shown = help.get();
        holder = help->Image3;
        picture = QStringLiteral("help-main");
        shownPicture = [&help] { return help->Image3->pixmap().toImage(); };
    } else {
        frmMain& main = f.create();
        main.Form_Load();
        test::parts(main).Timer1.stop();
        frmSplash* splash = main.existingSplashWindow();
        QVERIFY(splash);
        splash->Timer1.stop();
        shown = splash;
        holder = splash;
        picture = QStringLiteral("splash");
        // The picture fills the splash from its top-left corner.
        shownPicture = [splash] { return splash->grab().toImage(); };
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // A window's own place is where the test puts it; its size must stay.
    const auto placeOf = [holder] {
        return holder->isWindow() ? QRect(QPoint(), holder->size()) : holder->geometry();
    };
    const QRect place = placeOf();
    for (const qreal ratio : {2.0, 1.0}) {
        QScreen* screen = screenOfRatio(ratio);
        shown->move(screen->geometry().topLeft() + QPoint(40, 40));
        QCoreApplication::processEvents();
        QCOMPARE(shown->screen(), screen);
        shown->repaint();
        const QImage expected = pictureFor(picture, ratio).toImage();
        QCOMPARE(shownPicture()
                     .copy(QRect(QPoint(0, 0), expected.size()))
                     .convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
        // Nothing moves for it.
        QCOMPARE(placeOf(), place);
    }
}

// A line at a fractional place, as the same drawing may come out on another Qt version.
QImage antialiasedLine(qreal x) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(x, 5), QPointF(x + 20, 35));
    return image;
}

// The committed help picture with a part painted over in the colour beside it.
QImage helpPictureWithout(const QRect& part) {
    QImage image = argb(QStringLiteral(":/pictures/help-main.png"));
    const QColor beside = image.pixelColor(part.topLeft() - QPoint(2, 0));
    QPainter(&image).fillRect(part, beside);
    return image;
}

void tst_resources::picturesFromAnotherQt_data() {
    QTest::addColumn<QImage>("committed");
    QTest::addColumn<QImage>("drawn");
    QTest::addColumn<bool>("alike");
    const QImage help = argb(QStringLiteral(":/pictures/help-main.png"));
    QTest::newRow("the same") << help << help << true;
    QTest::newRow("an edge antialiased otherwise")
        << antialiasedLine(10) << antialiasedLine(10.4) << true;
    QTest::newRow("a button missing") << help << helpPictureWithout({279, 180, 57, 15}) << false;
    QTest::newRow("a callout missing") << help << helpPictureWithout({27, 205, 120, 27}) << false;
    QTest::newRow("a line drawn elsewhere") << antialiasedLine(10) << antialiasedLine(14) << false;
    QTest::newRow("another size") << help << help.copy(0, 0, 362, 270) << false;
    QTest::newRow("none drawn") << help << QImage() << false;
}

// Elsewhere than on the Qt version that drew them, the pictures drawn again are compared with
// the committed ones with room for antialiasing, and still not for a changed picture.
void tst_resources::picturesFromAnotherQt() {
    QFETCH(QImage, committed);
    QFETCH(QImage, drawn);
    QFETCH(bool, alike);
    const QString difference = test::pictureDifference(committed, drawn);
    QVERIFY2(difference.isEmpty() == alike, qPrintable(difference));
}

} // namespace corvalo

// Two screens side by side, the second twice as dense, so that a window can go from one ratio
// to the other. The ratio comes from Qt's own per-screen scale factors: not every Qt version
// passes the offscreen platform's "dpr" on to the widgets.
int main(int argc, char* argv[]) {
    QTemporaryFile screens;
    const QByteArray configuration = R"({ "screens": [
        { "name": "single", "x": 0, "y": 0, "width": 1920, "height": 1080,
          "logicalDpi": 96, "logicalBaseDpi": 96 },
        { "name": "double", "x": 1920, "y": 0, "width": 3840, "height": 2160,
          "logicalDpi": 96, "logicalBaseDpi": 96 } ] })";
    if (!screens.open() || screens.write(configuration) != configuration.size() || !screens.flush())
        qFatal("cannot write the screen configuration");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    qputenv("QT_SCREEN_SCALE_FACTORS", "single=1;double=2");
    QApplication app(argc, argv);
    corvalo::tst_resources test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resources.moc"
