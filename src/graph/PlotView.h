#pragma once

#include "graph/PlotModel.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace corvalo {

// The plot: the grid drawn plainly, then the traces from back to front with the merge pen,
// each pixel the bitwise OR of pen and pixel beneath.
class PlotView : public QWidget {
    Q_OBJECT
public:
    // Width of the border in pixels; segment coordinates start inside it.
    static constexpr int kBorderPixels = 1;
    // At most 30 frames a second. Each frame costs Qt and the X server about half a
    // millisecond whatever is drawn, so at short sampling periods the frame rate, not the
    // drawing, decides what the program costs; 30 still scrolls smoothly.
    static constexpr int kFrameIntervalMs = 33;

    explicit PlotView(QWidget* parent = nullptr);

    PlotModel& model() { return model_; }
    const PlotModel& model() const { return model_; }

    // Marks the picture stale and asks for a repaint, coalescing requests so that the plot
    // paints at most once per display frame however fast the sampling runs.
    void scheduleRepaint();

    // Draws the plot as it stands now into the widget's picture.
    void renderFrame();
    const QImage& frame() const { return frame_; }

    // Paints the whole plot, drawing it anew first when the model changed since.
    void paintPlot(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateInterior();

    PlotModel model_;
    QImage frame_;
    bool frameStale_ = true;
    QTimer frameTimer_;
    QElapsedTimer sinceLastPaint_;
};

} // namespace corvalo
