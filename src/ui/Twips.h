#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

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

} // namespace corvalo::twips
