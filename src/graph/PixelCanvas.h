#pragma once

#include <QImage>

#include <cstdint>

namespace corvalo {

// Draws the plot's straight lines straight into a 32-bit image. Qt's raster engine strokes a
// wide pen as a polygon, which costs milliseconds for a few hundred short segments; the plot
// needs neither antialiasing nor joins, so a plain line walker does the same in microseconds.
class PixelCanvas {
public:
    enum class Mode { Copy, Merge }; // Merge: each pixel the bitwise OR of pen and pixel

    explicit PixelCanvas(QImage& image);

    void fill(std::uint32_t pixel);
    // A line between two pixel positions, `width` pixels thick, end points included.
    void drawLine(double x1, double y1, double x2, double y2, int width, std::uint32_t pixel,
                  Mode mode);
    void drawFrame(std::uint32_t pixel);

    // The pixels from (left, top) to (right, bottom) inclusive, clipped to the image.
    void fillRect(int left, int top, int right, int bottom, std::uint32_t pixel, Mode mode);

private:
    // Steps along a line that lies wholly inside the image: no clipping per pixel.
    template <Mode M> void walk(int x, int y, int xEnd, int yEnd, int width, std::uint32_t pixel);
    void walkClipped(int x, int y, int xEnd, int yEnd, int width, std::uint32_t pixel, Mode mode);

    QImage& image_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    qsizetype stride_ = 0; // in pixels
};

} // namespace corvalo
