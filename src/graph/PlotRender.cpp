#include "graph/PlotRender.h"

#include "graph/PixelCanvas.h"
#include "ui/Twips.h"

#include <algorithm>
#include <cmath>

namespace corvalo {

FrameGeometry plotFrameGeometry(QSize logicalSize, double devicePixelRatio) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    FrameGeometry geometry;
    // At least one pixel each way, so that an empty widget still gets a valid image. At ratio 1.5
    // a width of 301 becomes 452.
    geometry.size = QSize(std::max(1, static_cast<int>(std::lround(logicalSize.width() * ratio))),
                          std::max(1, static_cast<int>(std::lround(logicalSize.height() * ratio))));
    geometry.border = std::max(1, static_cast<int>(std::lround(kPlotBorderPixels * ratio)));
    geometry.pixelsPerTwip = ratio / twips::perPixel();
    return geometry;
}

void renderPlot(const PlotModel& model, const FrameGeometry& g, QRgb border, QImage& image) {
    if (image.size() != g.size || image.format() != QImage::Format_RGB32)
        image = QImage(g.size, QImage::Format_RGB32);
    PixelCanvas canvas(image);
    canvas.fill(toRgb(model.background));
    if (model.gridVisible) {
        const std::uint32_t pixel = toRgb(model.gridColour);
        auto draw = [&](const GridLine& l) {
            canvas.drawLine(g.at(l.x1), g.at(l.y1), g.at(l.x2), g.at(l.y2), model.gridWidth, pixel,
                            PixelCanvas::Mode::Copy);
        };
        std::for_each(model.gridV.begin(), model.gridV.end(), draw);
        std::for_each(model.gridH.begin(), model.gridH.end(), draw);
    }
    // Merged into what lies beneath: where traces cross, or cross the grid, the pixel holds
    // the bitwise OR of their colours, as the compact frame's colour table gives it. No trace
    // is in front, and the order they are drawn in changes no pixel.
    for (int s = kSeriesCount - 1; s >= 0; --s) {
        const Trace& trace = model.traces[s];
        const std::uint32_t pixel = toRgb(trace.colour);
        for (const LineSegment& l : trace.segments)
            if (isDrawn(l))
                canvas.drawLine(g.at(l.x1), g.at(l.y1), g.at(l.x2), g.at(l.y2), trace.width, pixel,
                                PixelCanvas::Mode::Merge);
    }
    canvas.drawFrame(border, g.border);
}

} // namespace corvalo
