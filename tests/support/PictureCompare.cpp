#include "support/PictureCompare.h"

#include <algorithm>

namespace corvalo::test {

namespace {

// Shades a pixel may take beyond those of its neighbours, per channel of 255: antialiased
// text and lines, and the style's shading of a control's bevel, which Qt 6.8's Fusion draws a
// little darker (a spin box's buttons). Any element of the pictures stands out from
// what surrounds it by more.
constexpr int kSlack = 56;

int channel(QRgb pixel, int c) {
    switch (c) {
    case 0:
        return qRed(pixel);
    case 1:
        return qGreen(pixel);
    case 2:
        return qBlue(pixel);
    default:
        return qAlpha(pixel);
    }
}

// Whether each channel of `pixel` lies within those of the 3 x 3 pixels around (x, y) in
// `around`, give or take the slack.
bool withinNeighbours(QRgb pixel, const QImage& around, int x, int y) {
    for (int c = 0; c < 4; ++c) {
        int low = 255;
        int high = 0;
        for (int ny = std::max(0, y - 1); ny <= std::min(around.height() - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(around.width() - 1, x + 1); ++nx) {
                const int value = channel(around.pixel(nx, ny), c);
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        const int value = channel(pixel, c);
        if (value < low - kSlack || value > high + kSlack)
            return false;
    }
    return true;
}

} // namespace

QString pictureDifference(const QImage& committed, const QImage& drawn) {
    if (committed.isNull() || drawn.isNull())
        return QStringLiteral("a picture is missing or unreadable");
    if (committed.size() != drawn.size())
        return QStringLiteral("%1x%2 where the committed one is %3x%4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(committed.width())
            .arg(committed.height());
    const QImage a = committed.convertToFormat(QImage::Format_ARGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb was = a.pixel(x, y);
            const QRgb is = b.pixel(x, y);
            if (was == is)
                continue;
            if (!withinNeighbours(is, a, x, y) || !withinNeighbours(was, b, x, y))
                return QStringLiteral("pixel (%1, %2) is #%3 where the committed one is #%4")
                    .arg(x)
                    .arg(y)
                    .arg(is, 8, 16, QLatin1Char('0'))
                    .arg(was, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace corvalo::test
