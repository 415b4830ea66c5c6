/*
 * Paints the plot with QPainter, the whole of it each time: background, grid, traces, then border.
 * After a change to model(), scheduleRepaint() leads, at once or through the timer, to
 * paintEvent() and so to paintPlot(). paintEvent() restarts the clock by which scheduleRepaint()
 * measures the pause between frames. Model coordinates stay in twips and become pixels only while
 * painting.
 */
#include "graph/PlotArea.h"

#include "platform/Twips.h"

#include <QPaintEvent>
#include <QPainter>

namespace corvalo {

namespace {

QPen linePen(ColorValue colour, int width) {
    QPen pen(toQColor(colour));
    pen.setWidth(width);
    // Wide lines end and join round, as a plotted curve should.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

PlotArea::PlotArea(QWidget* parent) : QWidget(parent) {
    // Qt then skips erasing the widget first, which works only because paintPlot() fills the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void PlotArea::scheduleRepaint() {
    // A running timer already stands for a coming repaint. Otherwise, 5 ms after a paint the timer
    // waits 11 ms; after 20 ms, or before the first paint, the update is requested at once.
    if (frameTimer_.isActive())
        return;
    const qint64 since = sinceLastPaint_.isValid() ? sinceLastPaint_.elapsed() : kFrameIntervalMs;
    if (since >= kFrameIntervalMs)
        update();
    else
        frameTimer_.start(static_cast<int>(kFrameIntervalMs - since));
}

void PlotArea::paintEvent(QPaintEvent*) {
    sinceLastPaint_.start();
    QPainter painter(this);
    paintPlot(painter);
}

void PlotArea::paintPlot(QPainter& painter) {
    painter.fillRect(rect(), toQColor(model_.background));
    if (model_.gridVisible)
        paintGrid(painter);
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    // Back to front, so that the CPU trace is the one in front.
    for (int s = kSeriesCount - 1; s >= 0; --s)
        paintTrace(painter, model_.traces[s]);
    // Without this return to normal painting, the border would be ORed with the pixels beneath it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintBorder(painter);
}

void PlotArea::paintGrid(QPainter& painter) {
    const double scale = 1.0 / twips::perPixel();
    const double origin = kBorderPixels;
    std::size_t n = 0;
    auto add = [&](const GridLine& line) {
        gridLines_[n++] = QLineF(origin + line.x1 * scale, origin + line.y1 * scale,
                                 origin + line.x2 * scale, origin + line.y2 * scale);
    };
    for (const GridLine& line : model_.gridV)
        add(line);
    for (const GridLine& line : model_.gridH)
        add(line);
    painter.setPen(linePen(model_.gridColour, model_.gridWidth));
    painter.drawLines(gridLines_.data(), static_cast<int>(n));
}

void PlotArea::paintTrace(QPainter& painter, const Trace& trace) {
    const double scale = 1.0 / twips::perPixel();
    const double origin = kBorderPixels;
    painter.setPen(linePen(trace.colour, trace.width));

    // Consecutive segments share their end points, so runs of visible ones are drawn as one
    // polyline: one stroke instead of a hundred.
    int count = 0;
    // Null at the start and after a hidden segment, so the next visible one opens a new polyline.
    // Three joined segments make 4 points; a full run just fits points_.
    const LineSegment* previous = nullptr;
    auto flush = [&] {
        if (count > 1)
            painter.drawPolyline(points_.data(), count);
        count = 0;
    };
    for (const LineSegment& segment : trace.segments) {
        if (!segment.visible) {
            flush();
            previous = nullptr;
            continue;
        }
        const bool joins = previous && previous->x2 == segment.x1 && previous->y2 == segment.y1;
        if (!joins) {
            flush();
            points_[count++] = QPointF(origin + segment.x1 * scale, origin + segment.y1 * scale);
        }
        points_[count++] = QPointF(origin + segment.x2 * scale, origin + segment.y2 * scale);
        previous = &segment;
    }
    flush();
}

void PlotArea::paintBorder(QPainter& painter) {
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline covers one column and row more than the rectangle's size, so a widget
    // 100 pixels wide takes a rectangle of 99.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace corvalo
