// The splash picture: the name lettered by brush over a faded main board, the version beneath
// and a thin black frame.

#include "Pictures.h"

#include "Lettering.h"
#include "MainBoard.h"
#include "Quantize.h"
#include "Version.h"

#include <QFont>
#include <QPainter>

namespace corvalo::pictures {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 275;
constexpr std::uint64_t kBoardSeed = 0xC0A7A10B0A4DULL;
constexpr std::uint64_t kFadeSeed = 0xFADE2;
constexpr std::uint64_t kHandSeed = 0xB4A5;
constexpr double kBoardContrast = 0.30;

constexpr int kVersionGap = 6;     // between the foot of the name and the version
constexpr int kVersionHeight = 18; // pixel size of the version's type

const QRectF kNameBox(16, 10, 368, 210);

QFont versionFont(int scale) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize((kVersionHeight - 3) * scale);
    font.setBold(true);
    return font;
}

// Name and version together sit in the middle of the picture, the version centred under the
// name's ink rather than under its box, since the ink is what the eye sees. Everything here is
// in the picture's own pixels, `scale` to each pixel of its design size.
void paintNameAndVersion(QPainter& painter, int scale) {
    const QSize canvas(kWidth * scale, kHeight * scale);
    const QRectF box(kNameBox.topLeft() * scale, kNameBox.size() * scale);
    const QImage ink = brushInk(corvaloStrokes(), canvas, box, kHandSeed, scale);
    const QRect bounds = inkBounds(ink);
    const int groupHeight = bounds.height() + (kVersionGap + kVersionHeight) * scale;
    const int shift = (canvas.height() - groupHeight) / 2 - bounds.top();
    painter.drawImage(0, shift, ink);
    painter.setFont(versionFont(scale));
    painter.setPen(Qt::black);
    const QRectF line(bounds.left(), bounds.bottom() + shift + kVersionGap * scale, bounds.width(),
                      kVersionHeight * scale);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromLatin1(kVersion));
}

// One design pixel wide: `scale` pixels of the picture.
void paintFrame(QPainter& painter, QSize size, int scale) {
    const int width = size.width();
    const int height = size.height();
    painter.fillRect(0, 0, width, scale, Qt::black);
    painter.fillRect(0, height - scale, width, scale, Qt::black);
    painter.fillRect(0, 0, scale, height, Qt::black);
    painter.fillRect(width - scale, 0, scale, height, Qt::black);
}

} // namespace

QImage drawSplash(int scale) {
    QImage image = drawMainBoard({kWidth, kHeight}, kBoardSeed, scale);
    fadeLikeOldPhoto(image, kBoardContrast, kFadeSeed, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintNameAndVersion(painter, scale);
    paintFrame(painter, image.size(), scale);
    painter.end();
    // The picture keeps to 256 colours, like the splash pictures of its day.
    return withFewColours(image, 256);
}

} // namespace corvalo::pictures
