// Draws every picture the program carries and writes them as PNG files:
//   make_pictures <output-dir>
// The output is committed under src/resources/pictures, so building the program never needs
// this tool or the fonts it uses.

#include "pictures/Pictures.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Picture {
    QString fileName;
    std::function<QImage()> draw;
};

std::vector<Picture> allPictures() {
    using namespace corvalo::pictures;
    std::vector<Picture> pictures{
        {QStringLiteral("splash.png"), drawSplash},
        {QStringLiteral("percent-axis.png"), drawPercentAxis},
        {QStringLiteral("help-main.png"), drawHelpMainWindow},
        {QStringLiteral("help-settings.png"), drawHelpSettingsWindow},
    };
    for (const int size : corvalo::kIconSizes)
        pictures.push_back(
            {QStringLiteral("icon-%1.png").arg(size), [size] { return drawIcon(size); }});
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

} // namespace

int main(int argc, char* argv[]) {
    // Drawing needs no screen; the offscreen platform keeps the tool usable anywhere. The help
    // pictures photograph the program's windows, so they must not take on the look or the
    // window frames of whatever desktop the tool happens to run on: always offscreen, always
    // the same style.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The readouts in the help pictures group digits by the locale; the committed pictures
    // must come out the same whoever makes them.
    qputenv("LC_ALL", "C.UTF-8");
    // The help pictures show the program's own windows, and widgets need a QApplication.
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    corvalo::initResources();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output-dir>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    bool allWritten = true;
    for (const Picture& picture : allPictures()) {
        allWritten = writePicture(dir, picture) && allWritten;
    }
    return allWritten ? 0 : 1;
}
