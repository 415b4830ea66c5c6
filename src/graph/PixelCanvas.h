#pragma once

#include <QImage>
#include <QLine>
#include <QRect>

#include <algorithm>
#include <cstdint>

namespace corvalo {

// Draws the plot's straight lines straight into an image of 32-bit pixels, or of one byte a
// pixel for the compact frame. Qt's raster engine strokes a wide pen as a polygon, which costs
// milliseconds for a few hundred short segments; the plot needs neither antialiasing nor
// joins, so a plain line walker does the same in microseconds.
template <typename Pixel> class BasicPixelCanvas {
public:
    enum class Mode {
        Copy,  // the pen replaces the pixel
        Merge, // each pixel the bitwise OR of pen and pixel
        Erase, // the pen's bits cleared from each pixel
    };

    explicit BasicPixelCanvas(QImage& image);

    // Drawing stays inside `clip` (the whole image unless set).
    void setClip(const QRect& clip);
    void fill(Pixel pixel);
    // A line between two pixel positions, `width` pixels thick, end points included.
    void drawLine(double x1, double y1, double x2, double y2, int width, Pixel pixel, Mode mode);
    // The same between pixel ends as linePixelEnds() gives them.
    void drawLine(const QLine& ends, int width, Pixel pixel, Mode mode);
    // A frame `thickness` pixels wide along the image's edges.
    void drawFrame(Pixel pixel, int thickness = 1);

    // The pixels from (left, top) to (right, bottom) inclusive, clipped.
    void fillRect(int left, int top, int right, int bottom, Pixel pixel, Mode mode);

private:
    // How a line's width lies at each step: a single pixel (a dot), a column of pixels across a
    // flat line, or a run of pixels of a row across a steep one.
    enum class Span { Dot, Column, Row };
    // Steps along a line that lies wholly inside the clip: no clipping per pixel.
    template <Mode M> void walk(int x, int y, int xEnd, int yEnd, int width, Pixel pixel);
    template <Mode M, Span S>
    void walkSpans(Pixel* p, int steps, int minor, qsizetype majorStep, qsizetype minorStep,
                   int width, Pixel pixel);
    void walkClipped(int x, int y, int xEnd, int yEnd, int width, Pixel pixel, Mode mode);
    template <Mode M> static void put(Pixel* p, Pixel pixel);

    Pixel* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    qsizetype stride_ = 0; // in pixels
    QRect clip_;
};

using PixelCanvas = BasicPixelCanvas<std::uint32_t>;
using CompactCanvas = BasicPixelCanvas<std::uint8_t>;

// The pixels at which drawLine() puts a line's ends: two lines of one width with the same ends
// touch the same pixels.
// The pixel at which drawLine() puts a line's end at this position. Inline: a frame asks it for
// every line of every trace.
inline QPoint endPixel(double x, double y) {
    const auto toPixel = [](double coordinate) {
        // Far-off coordinates are clamped so that the walker's step count stays bounded.
        constexpr double kLimit = 1 << 20;
        const double clamped = std::clamp(coordinate, -kLimit, kLimit);
        // Halves away from zero, without the library call.
        return static_cast<int>(clamped + (clamped < 0 ? -0.5 : 0.5));
    };
    return QPoint(toPixel(x), toPixel(y));
}

inline QLine linePixelEnds(double x1, double y1, double x2, double y2) {
    return QLine(endPixel(x1, y1), endPixel(x2, y2));
}

// The pixels that drawLine() can touch for a line, as a rectangle inside `clip`; empty for a
// line that lies wholly outside it.
QRect lineBounds(double x1, double y1, double x2, double y2, int width, const QRect& clip);
// The same for a line whose pixel ends are known. Inline, and intersected here rather than by
// QRect, whose call costs more than the rest: this runs for every line a frame erases or draws.
inline QRect lineBounds(const QLine& ends, int width, const QRect& clip) {
    width = std::max(width, 1);
    const int before = (width - 1) / 2, after = width / 2;
    const int left = std::max(std::min(ends.x1(), ends.x2()) - before, clip.left());
    const int top = std::max(std::min(ends.y1(), ends.y2()) - before, clip.top());
    const int right = std::min(std::max(ends.x1(), ends.x2()) + after, clip.right());
    const int bottom = std::min(std::max(ends.y1(), ends.y2()) + after, clip.bottom());
    if (left > right || top > bottom)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace corvalo
