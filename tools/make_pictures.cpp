// Draws every picture the program carries and writes them as PNG files:
//   make_pictures <output-dir>
// The output is committed under src/resources/pictures, so building the program never needs
// this tool or the fonts it uses.

#include "pictures/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Picture {
    const char* fileName;
    std::function<QImage()> draw;
};

std::vector<Picture> allPictures() {
    using namespace corvalo::pictures;
    return {
        {"splash.png", drawSplash},
        {"percent-axis.png", drawPercentAxis},
        {"icon-32.png", drawIcon32},
        {"icon-16.png", drawIcon16},
        // The help pictures join here, e.g. {"help-main.png", drawHelpMainWindow}.
    };
}

bool writePicture(const QDir& dir, const Picture& picture) {
    const QImage image = picture.draw();
    const QString path = dir.filePath(QString::fromLatin1(picture.fileName));
    QImageWriter writer(path, "png");
    // Highest compression keeps the committed files small; PNG stays lossless.
    writer.setCompression(9);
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
    // Drawing needs no screen; the offscreen platform keeps the tool usable anywhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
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
