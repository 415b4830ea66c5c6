#pragma once

#include <QImage>

#include <cstdint>

namespace corvalo {

// Draws the plot's straight lines straight into an image of 32-bit pixels, or of one byte a
// pixel for the compact frame. Qt's raster engine strokes a wide pen as a polygon, which costs
// milliseconds for a few hundred short segments; the plot needs neither antialiasing nor
// joins, so a plain line walker does the same in microseconds.
template <typename Pixel> class BasicPixelCanvas {
public:
    enum class Mode { Copy, Merge }; // Merge: each pixel the bitwise OR of pen and pixel

    explicit BasicPixelCanvas(QImage& image);

    void fill(Pixel pixel);
    // A line between two pixel positions, `width` pixels thick, end points included.
    void drawLine(double x1, double y1, double x2, double y2, int width, Pixel pixel, Mode mode);
    // A frame `thickness` pixels wide along the image's edges.
    void drawFrame(Pixel pixel, int thickness = 1);

    // The pixels from (left, top) to (right, bottom) inclusive, clipped to the image.
    void fillRect(int left, int top, int right, int bottom, Pixel pixel, Mode mode);

private:
    // Steps along a line that lies wholly inside the image: no clipping per pixel.
    template <Mode M> void walk(int x, int y, int xEnd, int yEnd, int width, Pixel pixel);
    void walkClipped(int x, int y, int xEnd, int yEnd, int width, Pixel pixel, Mode mode);

    Pixel* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    qsizetype stride_ = 0; // in pixels
};

using PixelCanvas = BasicPixelCanvas<std::uint32_t>;
using CompactCanvas = BasicPixelCanvas<std::uint8_t>;

// The pixel rows, top to bottom inclusive, that a line drawn as drawLine() draws it can
// touch; empty (top > bottom) for a line that lies wholly above or below the image.
struct RowSpan {
    int top = 0;
    int bottom = -1;
};
RowSpan lineRows(double x1, double y1, double x2, double y2, int width, int imageWidth,
                 int imageHeight);

} // namespace corvalo
