/*
 * Fades a picture in two passes: a mean over neighbouring pixels softens it, then each pixel loses
 * half its colour, moves towards paper white and gets a little random grain. The grain takes one
 * draw per pixel, row by row, so the same seed and picture size repeat it.
 */
#include "MainBoard.h"

#include "Seeded.h"

#include <QColor>

#include <algorithm>

namespace corvalo::pictures {
namespace {

// The warm white an old print fades towards.
const QColor kPaper{0xfb, 0xf9, 0xf2};
constexpr double kColourKept = 0.5; // the rest of the colour goes grey

// Each pixel the mean of the square `reach` pixels round it.
QImage softened(const QImage& image, int reach) {
    // Results go into a copy, so the means are taken from unsoftened pixels only.
    QImage soft = image.copy();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int r = 0;
            int g = 0;
            int b = 0;
            int n = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    // Past the edge the border pixel is counted again, so n is the full square
                    // everywhere: 9 for a reach of 1, 25 for 2.
                    const int sx = std::clamp(x + dx, 0, image.width() - 1);
                    const int sy = std::clamp(y + dy, 0, image.height() - 1);
                    const QRgb p = image.pixel(sx, sy);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++n;
                }
            }
            soft.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    }
    return soft;
}

int toChannel(double value) {
    return std::clamp(static_cast<int>(value + 0.5), 0, 255);
}

QRgb faded(QRgb pixel, double strength, double grain) {
    const double grey = 0.30 * qRed(pixel) + 0.59 * qGreen(pixel) + 0.11 * qBlue(pixel);
    const auto channel = [&](int value, int paper) {
        // At strength 0.3 and no grain, black gives red 251 - 251 * 0.3 = 175.7, stored as 176.
        // All three channels share one grain value, so it shifts lightness rather than hue.
        const double washed = grey + (value - grey) * kColourKept;
        return toChannel(paper + (washed - paper) * strength + grain);
    };
    return qRgb(channel(qRed(pixel), kPaper.red()), channel(qGreen(pixel), kPaper.green()),
                channel(qBlue(pixel), kPaper.blue()));
}

} // namespace

void fadeLikeOldPhoto(QImage& image, double strength, std::uint64_t seed, int scale) {
    Seeded rng(seed);
    image = softened(image.convertToFormat(QImage::Format_RGB32), scale);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, faded(image.pixel(x, y), strength, rng.uniform(-2.0, 2.0)));
        }
    }
}

} // namespace corvalo::pictures
