#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cmath>

namespace corvalo {

// A rectangle in twips: a window's outer frame, a control's place.
struct TwipRect {
    double left = 0, top = 0, width = 0, height = 0;
    QRectF toRectF() const { return {left, top, width, height}; }
    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

struct TwipPoint {
    double left = 0, top = 0;
};

} // namespace corvalo

// The program's geometry is kept in twips (1440 per inch); widgets take pixels. This is the
// one place where the two meet.
namespace corvalo::twips {

// Twips per pixel at the primary screen's logical DPI: 15 at 96 DPI. Read once.
double perPixel();

inline int toPixels(double twips) {
    return static_cast<int>(std::lround(twips / perPixel()));
}
inline double fromPixels(int pixels) {
    return pixels * perPixel();
}

inline QPoint toPixels(double left, double top) {
    return {toPixels(left), toPixels(top)};
}
inline QSize sizeToPixels(double width, double height) {
    return {toPixels(width), toPixels(height)};
}
inline QRect rectToPixels(double left, double top, double width, double height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}
inline QRect toPixels(const TwipRect& rect) {
    return rectToPixels(rect.left, rect.top, rect.width, rect.height);
}
inline TwipRect fromPixels(const QRect& rect) {
    return {fromPixels(rect.x()), fromPixels(rect.y()), fromPixels(rect.width()),
            fromPixels(rect.height())};
}

} // namespace corvalo::twips
