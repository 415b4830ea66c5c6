#include "graph/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvalo {

namespace {

int toPixel(double coordinate) {
    // Far-off coordinates are clamped so that the walker's step count stays bounded.
    constexpr double kLimit = 1 << 20;
    const double clamped = std::clamp(coordinate, -kLimit, kLimit);
    // Halves away from zero, without the library call: this runs for every line end.
    return static_cast<int>(clamped + (clamped < 0 ? -0.5 : 0.5));
}

template <PixelCanvas::Mode M> inline void put(std::uint32_t* p, std::uint32_t pixel) {
    if constexpr (M == PixelCanvas::Mode::Merge)
        *p |= pixel;
    else
        *p = pixel;
}

} // namespace

PixelCanvas::PixelCanvas(QImage& image) : image_(image) {
    // An image that could not be allocated, or of another depth, takes no drawing.
    if (image.isNull() || image.depth() != 32)
        return;
    bits_ = reinterpret_cast<std::uint32_t*>(image.bits());
    width_ = image.width();
    height_ = image.height();
    stride_ = image.bytesPerLine() / 4;
}

void PixelCanvas::fill(std::uint32_t pixel) {
    if (bits_)
        image_.fill(pixel);
}

void PixelCanvas::fillRect(int left, int top, int right, int bottom, std::uint32_t pixel,
                           Mode mode) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    std::uint32_t* row = bits_ + top * stride_;
    for (int y = top; y <= bottom; ++y, row += stride_) {
        if (mode == Mode::Merge)
            for (int x = left; x <= right; ++x)
                row[x] |= pixel;
        else
            for (int x = left; x <= right; ++x)
                row[x] = pixel;
    }
}

template <PixelCanvas::Mode M>
void PixelCanvas::walk(int x, int y, int xEnd, int yEnd, int width, std::uint32_t pixel) {
    const int dx = std::abs(xEnd - x), dy = std::abs(yEnd - y);
    const int stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int across = -(width - 1) / 2;
    const int steps = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    // A thick line is a span across the direction of travel at every step.
    const qsizetype spanStep = xMajor ? stride_ : 1;
    const qsizetype majorStep = xMajor ? stepX : stepY * stride_;
    const qsizetype minorStep = xMajor ? stepY * stride_ : stepX;
    std::uint32_t* p = bits_ + (y + (xMajor ? across : 0)) * stride_ + x + (xMajor ? 0 : across);
    int error = steps / 2;
    for (int i = 0; i <= steps; ++i) {
        std::uint32_t* q = p;
        for (int k = 0; k < width; ++k, q += spanStep)
            put<M>(q, pixel);
        error -= minor;
        if (error < 0) {
            error += steps;
            p += minorStep;
        }
        p += majorStep;
    }
}

void PixelCanvas::drawLine(double fx1, double fy1, double fx2, double fy2, int width,
                           std::uint32_t pixel, Mode mode) {
    width = std::max(width, 1);
    const int x1 = toPixel(fx1), y1 = toPixel(fy1), x2 = toPixel(fx2), y2 = toPixel(fy2);
    const int before = (width - 1) / 2, after = width / 2;
    const int left = std::min(x1, x2) - before, right = std::max(x1, x2) + after;
    const int top = std::min(y1, y2) - before, bottom = std::max(y1, y2) + after;
    if (right < 0 || left >= width_ || bottom < 0 || top >= height_)
        return;

    // Grid lines and flat stretches of a trace are rectangles.
    if (x1 == x2 || y1 == y2) {
        fillRect(left, top, right, bottom, pixel, mode);
        return;
    }
    if (left >= 0 && right < width_ && top >= 0 && bottom < height_) {
        if (mode == Mode::Merge)
            walk<Mode::Merge>(x1, y1, x2, y2, width, pixel);
        else
            walk<Mode::Copy>(x1, y1, x2, y2, width, pixel);
    } else {
        walkClipped(x1, y1, x2, y2, width, pixel, mode);
    }
    // Square ends close the notches where a thick line meets the next at an angle.
    if (width > 1) {
        fillRect(x1 - before, y1 - before, x1 + after, y1 + after, pixel, mode);
        fillRect(x2 - before, y2 - before, x2 + after, y2 + after, pixel, mode);
    }
}

void PixelCanvas::walkClipped(int x, int y, int xEnd, int yEnd, int width, std::uint32_t pixel,
                              Mode mode) {
    const int dx = std::abs(xEnd - x), dy = std::abs(yEnd - y);
    const int stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int before = (width - 1) / 2, after = width / 2;
    const int steps = xMajor ? dx : dy;
    int error = steps / 2;
    for (int i = 0; i <= steps; ++i) {
        if (xMajor)
            fillRect(x, y - before, x, y + after, pixel, mode);
        else
            fillRect(x - before, y, x + after, y, pixel, mode);
        error -= xMajor ? dy : dx;
        if (error < 0) {
            error += steps;
            (xMajor ? y : x) += xMajor ? stepY : stepX;
        }
        (xMajor ? x : y) += xMajor ? stepX : stepY;
    }
}

void PixelCanvas::drawFrame(std::uint32_t pixel) {
    fillRect(0, 0, width_ - 1, 0, pixel, Mode::Copy);
    fillRect(0, height_ - 1, width_ - 1, height_ - 1, pixel, Mode::Copy);
    fillRect(0, 0, 0, height_ - 1, pixel, Mode::Copy);
    fillRect(width_ - 1, 0, width_ - 1, height_ - 1, pixel, Mode::Copy);
}

} // namespace corvalo
