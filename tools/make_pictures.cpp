// Draws every picture the program carries and writes them as PNG files (and the icon once more
// as SVG):
//   make_pictures <output-dir>
// The output is committed under src/resources/pictures, so building the program never needs
// this tool or the fonts it uses.
//
// Pictures drawn on one Qt version reproduce byte for byte on that version only; the version
// goes beside them (drawn-with-qt.txt), and elsewhere they are compared with a tolerance for
// antialiasing:
//   make_pictures --compare <committed-dir> <drawn-dir>
//
// Screens of twice the usual density get their own pictures, under the name Qt gives such
// pictures (<name>@2x.png). Each scale is drawn by a run of its own on a screen of that device
// pixel ratio: Qt's styles draw at the highest ratio of any screen there is, so a denser
// screen beside the usual one would change how the windows in the help pictures look at 1x.
//   make_pictures --scale <1|2> <output-dir>

#include "pictures/Pictures.h"
#include "resources/Resources.h"
#include "support/PictureCompare.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr std::array kScales{1, 2};

struct Picture {
    QString fileName;
    std::function<QImage()> draw;
};

std::vector<Picture> picturesAt(int scale) {
    using namespace corvalo::pictures;
    const std::vector<std::pair<const char*, QImage (*)(int)>> scaled{
        {"splash", drawSplash},
        {"percent-axis", drawPercentAxis},
        {"help-main", drawHelpMainWindow},
        {"help-settings", drawHelpSettingsWindow},
    };
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    std::vector<Picture> pictures;
    for (const auto& [name, draw] : scaled)
        pictures.push_back({QString::fromLatin1(name) + suffix + QStringLiteral(".png"),
                            [draw, scale] { return draw(scale); }});
    // The icons come in sizes enough; they need no denser versions.
    if (scale == 1) {
        for (const int size : corvalo::kIconSizes)
            pictures.push_back(
                {QStringLiteral("icon-%1.png").arg(size), [size] { return drawIcon(size); }});
    }
    return pictures;
}

bool writePicture(const QDir& dir, const Picture& picture) {
    const QImage image = picture.draw();
    const QString path = dir.filePath(picture.fileName);
    QImageWriter writer(path, "png");
    // Qt's PNG writer compresses best with its default setting; small values of
    // setCompression() store the pixels nearly raw.
    if (image.isNull() || !writer.write(image)) {
        std::fprintf(stderr, "make_pictures: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

// The offscreen platform's own screen, 800 x 600 logical pixels at 96 dpi, in device pixels for
// Qt's scale factor `scale`.
QByteArray screenAt(int scale) {
    return QStringLiteral(R"({ "screens": [ { "name": "offscreen", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96 } ] })")
        .arg(800 * scale)
        .arg(600 * scale)
        .toUtf8();
}

// The icon for any size, beside the pixel ones.
bool writeScalableIcon(const QDir& dir) {
    const QString path = dir.filePath(QStringLiteral("icon.svg"));
    QFile file(path);
    const QByteArray document = corvalo::pictures::drawScalableIcon();
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int drawAtScale(int argc, char* argv[], int scale, const QString& outputDir) {
    // Drawing needs no screen; the offscreen platform keeps the tool usable anywhere. The help
    // pictures photograph the program's windows, so they must not take on the look or the
    // window frames of whatever desktop the tool happens to run on: always offscreen, always
    // the same style.
    // A denser screen by Qt's own scale factor: not every Qt version passes the offscreen
    // platform's "dpr" on to the widgets. The screen keeps its 800 x 600 logical pixels, so
    // that the windows photographed fit on it at every scale.
    QTemporaryFile screens;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (scale != 1) {
        const QByteArray configuration = screenAt(scale);
        if (!screens.open() || screens.write(configuration) != configuration.size() ||
            !screens.flush()) {
            std::fprintf(stderr, "make_pictures: cannot write the screen configuration\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    }
    // The readouts in the help pictures group digits by the locale; the committed pictures
    // must come out the same whoever makes them.
    qputenv("LC_ALL", "C.UTF-8");
    // The help pictures show the program's own windows, and widgets need a QApplication.
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    corvalo::initResources();
    QDir dir(outputDir);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_pictures: cannot create %s\n", qPrintable(outputDir));
        return 1;
    }
    bool allWritten = true;
    for (const Picture& picture : picturesAt(scale)) {
        allWritten = writePicture(dir, picture) && allWritten;
    }
    if (scale == 1)
        allWritten = writeScalableIcon(dir) && allWritten;
    return allWritten ? 0 : 1;
}

int drawEveryScale(int argc, char* argv[], const QString& outputDir) {
    QCoreApplication app(argc, argv);
    QDir dir(outputDir);
    QFile version(dir.filePath(QStringLiteral("drawn-with-qt.txt")));
    if (!dir.mkpath(QStringLiteral(".")) || !version.open(QIODevice::WriteOnly) ||
        version.write(QByteArray(qVersion()) + '\n') < 0 || !version.flush()) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(version.fileName()));
        return 1;
    }
    bool allDrawn = true;
    for (const int scale : kScales) {
        std::fflush(stdout);
        const int result =
            QProcess::execute(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--scale"), QString::number(scale), outputDir});
        allDrawn = result == 0 && allDrawn;
    }
    return allDrawn ? 0 : 1;
}

int compareAll(const QString& committedDir, const QString& drawnDir) {
    const QStringList names =
        QDir(committedDir).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    bool alike = !names.isEmpty();
    for (const QString& name : names) {
        const QString difference = corvalo::test::pictureDifference(
            QImage(QDir(committedDir).filePath(name)), QImage(QDir(drawnDir).filePath(name)));
        if (!difference.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(difference));
            alike = false;
        }
    }
    return alike ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return compareAll(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 2)
        return drawEveryScale(argc, argv, QString::fromLocal8Bit(argv[1]));
    if (argc == 4 && std::strcmp(argv[1], "--scale") == 0) {
        const int scale = std::atoi(argv[2]);
        if (std::find(kScales.begin(), kScales.end(), scale) != kScales.end())
            return drawAtScale(argc, argv, scale, QString::fromLocal8Bit(argv[3]));
    }
    std::fprintf(stderr, "usage: make_pictures <output-dir>\n"
                         "       make_pictures --compare <committed-dir> <drawn-dir>\n");
    return 2;
}
