#include "graph/PlotView.h"

#include "graph/PixelCanvas.h"
#include "ui/Twips.h"

#include <QPaintEvent>
#include <QPainter>

namespace corvalo {

namespace {

std::uint32_t toPixel(ColorValue colour) {
    return toQColor(colour).rgb();
}

} // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &PlotView::updateInterior);
}

void PlotView::updateInterior() {
    // Only what lies inside the border changes between frames. The axis captions overlap the
    // border by a pixel; leaving it out keeps them from being laid out and drawn again with
    // every frame.
    update(rect().adjusted(kBorderPixels, kBorderPixels, -kBorderPixels, -kBorderPixels));
}

void PlotView::scheduleRepaint() {
    frameStale_ = true;
    if (frameTimer_.isActive())
        return;
    const qint64 since = sinceLastPaint_.isValid() ? sinceLastPaint_.elapsed() : kFrameIntervalMs;
    if (since >= kFrameIntervalMs)
        updateInterior();
    else
        frameTimer_.start(static_cast<int>(kFrameIntervalMs - since));
}

void PlotView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frameStale_ = true;
}

void PlotView::paintEvent(QPaintEvent*) {
    sinceLastPaint_.start();
    QPainter painter(this);
    paintPlot(painter);
}

void PlotView::paintPlot(QPainter& painter) {
    if (frameStale_ || frame_.size() != size())
        renderFrame();
    painter.drawImage(0, 0, frame_);
}

void PlotView::renderFrame() {
    if (frame_.size() != size())
        frame_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    frameStale_ = false;

    PixelCanvas canvas(frame_);
    canvas.fill(toPixel(model_.background));
    const double scale = 1.0 / twips::perPixel();
    const double origin = kBorderPixels;
    auto draw = [&](float x1, float y1, float x2, float y2, int width, std::uint32_t pixel,
                    PixelCanvas::Mode mode) {
        canvas.drawLine(origin + x1 * scale, origin + y1 * scale, origin + x2 * scale,
                        origin + y2 * scale, width, pixel, mode);
    };

    if (model_.gridVisible) {
        const std::uint32_t pixel = toPixel(model_.gridColour);
        for (const GridLine& line : model_.gridV)
            draw(line.x1, line.y1, line.x2, line.y2, model_.gridWidth, pixel,
                 PixelCanvas::Mode::Copy);
        for (const GridLine& line : model_.gridH)
            draw(line.x1, line.y1, line.x2, line.y2, model_.gridWidth, pixel,
                 PixelCanvas::Mode::Copy);
    }
    // Back to front, so that the CPU trace is the one in front.
    for (int s = kSeriesCount - 1; s >= 0; --s) {
        const Trace& trace = model_.traces[s];
        const std::uint32_t pixel = toPixel(trace.colour);
        for (const LineSegment& segment : trace.segments)
            if (segment.visible)
                draw(segment.x1, segment.y1, segment.x2, segment.y2, trace.width, pixel,
                     PixelCanvas::Mode::Merge);
    }
    canvas.drawFrame(palette().color(QPalette::Dark).rgb());
}

} // namespace corvalo
