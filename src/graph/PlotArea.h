#pragma once

#include "graph/PlotModel.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>

class QPainter;

namespace corvalo {

// The plot: paints the grid plainly, then the traces from back to front with the merge
// pen, each pixel the bitwise OR of pen and pixel beneath.
class PlotArea : public QWidget {
    Q_OBJECT
public:
    // Width of the sunken border in pixels; segment coordinates start inside it.
    static constexpr int kBorderPixels = 1;
    // A screen shows about 60 frames a second; painting more often is wasted work.
    static constexpr int kFrameIntervalMs = 16;

    explicit PlotArea(QWidget* parent = nullptr);

    PlotModel& model() { return model_; }
    const PlotModel& model() const { return model_; }

    // Asks for a repaint, coalescing requests so that the plot paints at most once per
    // display frame however fast the sampling runs.
    void scheduleRepaint();

    // Paints the whole plot; paintEvent calls it, and so do the benchmarks.
    void paintPlot(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGrid(QPainter& painter);
    void paintTrace(QPainter& painter, const Trace& trace);
    void paintBorder(QPainter& painter);

    PlotModel model_;
    QTimer frameTimer_;
    QElapsedTimer sinceLastPaint_;
    // Scratch space for one polyline, kept so that painting allocates nothing.
    std::array<QPointF, kSegmentCount + 1> points_{};
    std::array<QLineF, PlotModel::kVerticalGridLines + PlotModel::kHorizontalGridLines>
        gridLines_{};
};

} // namespace corvalo
