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

QFont versionFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(kVersionHeight - 3);
    font.setBold(true);
    return font;
}

// Name and version together sit in the middle of the picture, the version centred under the
// name's ink rather than under its box, since the ink is what the eye sees.
void paintNameAndVersion(QPainter& painter) {
    const QImage ink = brushInk(corvaloStrokes(), {kWidth, kHeight}, kNameBox, kHandSeed);
    const QRect bounds = inkBounds(ink);
    const int groupHeight = bounds.height() + kVersionGap + kVersionHeight;
    const int shift = (kHeight - groupHeight) / 2 - bounds.top();
    painter.drawImage(0, shift, ink);
    painter.setFont(versionFont());
    painter.setPen(Qt::black);
    const QRectF line(bounds.left(), bounds.bottom() + shift + kVersionGap, bounds.width(),
                      kVersionHeight);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromLatin1(kVersion));
}

void paintFrame(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
}

} // namespace

QImage drawSplash() {
    QImage image = drawMainBoard({kWidth, kHeight}, kBoardSeed);
    fadeLikeOldPhoto(image, kBoardContrast, kFadeSeed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintNameAndVersion(painter);
    paintFrame(painter);
    painter.end();
    // The picture keeps to 256 colours, like the splash pictures of its day.
    return withFewColours(image, 256);
}

} // namespace corvalo::pictures
