#pragma once

#include "graph/CompactFrame.h"
#include "graph/PlotModel.h"
#include "graph/PlotRender.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace corvalo {

class DirectSurface;

// Whether a sampling tick of `periodMs` presents the frame, `sinceLastMs` after the last one
// (negative when none was presented yet). Two frames on ticks are never closer than
// `intervalMs`: at shorter periods the tick that comes first after that presents. A held
// frame thus waits at most one interval and a tick.
bool tickPresents(qint64 sinceLastMs, int periodMs, int intervalMs);

// The plot: the grid drawn plainly, then the traces from back to front with the merge pen,
// each pixel the bitwise OR of pen and pixel beneath.
//
// On X the plot is a native window of its own and each frame goes to it straight, only
// where it changed (X11Presenter); Qt's paint path stays for exposes and resizes there, and
// draws every frame on any other platform. Frames are presented on the sampling tick, never
// from a timer of their own, so a tick that is not followed by a frame wakes nothing.
class PlotView : public QWidget {
    Q_OBJECT
public:
    // Width of the border in pixels; segment coordinates start inside it.
    static constexpr int kBorderPixels = kPlotBorderPixels;
    // At most one frame in 33 ms, about 30 a second. At short sampling periods the frames,
    // not the samples, decide what the program costs; 30 still scrolls smoothly.
    static constexpr int kFrameIntervalMs = 33;

    explicit PlotView(QWidget* parent = nullptr);
    ~PlotView() override;

    PlotModel& model() { return model_; }
    const PlotModel& model() const { return model_; }

    // The model changed outside a tick (an option, a layout): shows it from the event loop,
    // once however many changes come together.
    void scheduleRepaint();
    // The model changed on a sampling tick of `periodMs`: presents now when the next frame is
    // due before the next tick, else leaves it to that tick (or to presentPending()). Returns
    // whether it presented.
    bool presentOnTick(int periodMs);
    // Presents at once what has not been shown yet: for a change of period.
    void presentPending();

    // Whether frames go straight to the X server.
    bool presentsDirectly() const;

signals:
    // A frame was presented: what follows the plot's picture moves with it.
    void presented();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DirectSurface;
    void paintSurface(QPaintEvent* event);

    void present();
    bool presentDirectly();
    void updateInterior();
    FrameGeometry deviceGeometry() const;
    QRgb borderPixel() const;

    PlotModel model_;
    // Where the plot is drawn: on X a native window whose siblings stay as they are.
    DirectSurface* surface_ = nullptr;
    bool pending_ = false;
    // Coalesces option changes into one frame, and brings a frame that a full connection
    // held back once the server has had a moment to read.
    QTimer pendingTimer_;
    static constexpr int kUnsentRetryMs = 15;
    QElapsedTimer sinceLastPresent_;
    static constexpr int kMemorySettleMs = 2000;
    QTimer memorySettle_;

    // Qt's paint path on platforms other than X.
    QImage rgbFrame_;

    // The direct path: the frame as drawn now, which the screen shows but where a frame
    // held back by a full connection waits in unsent_.
    CompactFrame frame_;
    ColourTable presentedTable_{};
    ColourTableCache colourTables_;
    FrameBands unsent_;
};

} // namespace corvalo
