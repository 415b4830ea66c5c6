#include "graph/PlotView.h"

#include "graph/DirectSurface.h"
#include "graph/X11Present.h"
#include "platform/MemoryRelease.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace corvalo {

namespace {

// What a screen reader sees of the plot: one chart, named and described on the view. The
// drawing surface inside it is no part of what it shows and would read as an unnamed filler.
class PlotAccessible : public QAccessibleWidget {
public:
    explicit PlotAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Chart) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* plotAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(PlotView::staticMetaObject.className()))
        return new PlotAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

bool tickPresents(qint64 sinceLastMs, int periodMs, int intervalMs) {
    // At a period of the interval or longer every tick is a frame: the next tick would only
    // show it later. Below that the ticks that come too soon are skipped, as many as it takes:
    // presenting a tick early because the next one would be late lets every tick of a period
    // just under the interval through.
    return sinceLastMs < 0 || periodMs >= intervalMs || sinceLastMs >= intervalMs;
}

PlotView::PlotView(QWidget* parent)
    : QWidget(parent), surface_(new DirectSurface(
                           this, "the plot", [this](QPaintEvent* event) { paintSurface(event); })) {
    // Pointer moves reach the view, as they would without a window of the surface's own:
    // taken there only to be passed on.
    surface_->setMouseTracking(true);
    static const bool accessibleInstalled = (QAccessible::installFactory(plotAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    pendingTimer_.setSingleShot(true);
    connect(&pendingTimer_, &QTimer::timeout, this, &PlotView::present);
    // What a larger frame leaves free when the window becomes smaller goes back to the
    // system once the size has settled, not at every step of a drag.
    memorySettle_.setSingleShot(true);
    memorySettle_.setInterval(kMemorySettleMs);
    connect(&memorySettle_, &QTimer::timeout, this, &releaseFreedMemory);
}

PlotView::~PlotView() = default;

FrameGeometry PlotView::deviceGeometry() const {
    return plotFrameGeometry(size(), surface_->devicePixelRatioF());
}

QRgb PlotView::borderPixel() const {
    return palette().color(QPalette::Dark).rgb();
}

void PlotView::updateInterior() {
    // Only what lies inside the border changes between frames. The axis captions overlap the
    // border by a pixel; leaving it out keeps them from being laid out and drawn again with
    // every frame.
    surface_->update(rect().adjusted(kBorderPixels, kBorderPixels, -kBorderPixels, -kBorderPixels));
}

void PlotView::scheduleRepaint() {
    pending_ = true;
    pendingTimer_.start(0);
}

bool PlotView::presentOnTick(int periodMs) {
    pending_ = true;
    if (tickPresents(sinceLastPresent_.isValid() ? sinceLastPresent_.elapsed() : -1, periodMs,
                     kFrameIntervalMs)) {
        present();
        return true;
    }
    // Ticks stop only as the program closes, and a new period presents what is pending, so a
    // frame held back always has a tick or presentPending() after it; no timer is armed for
    // it, which at short periods would be set and cleared a few dozen times a second.
    return false;
}

void PlotView::presentPending() {
    if (pending_)
        present();
}

void PlotView::present() {
    pendingTimer_.stop();
    pending_ = false;
    sinceLastPresent_.start();
    if (isVisible() && !presentDirectly())
        updateInterior();
    emit presented();
    // The frame and what moved with it (the trace names) reach the server in one write: it
    // then wakes once for them.
    if (X11Presenter* x11 = surface_->existingPresenter())
        x11->flush();
}

bool PlotView::presentsDirectly() const {
    return surface_->existingPresenter() != nullptr;
}

bool PlotView::presentDirectly() {
    X11Presenter* x11 = surface_->presenter();
    if (!x11)
        return false;

    if (!surface_->paintedWhole()) {
        // Nothing of this size is on the screen yet: Qt's paint puts the first frame there.
        surface_->update();
        return true;
    }
    const FrameGeometry g = deviceGeometry();
    frame_.update(model_, g);
    const ColourTable& table = colourTables_.tableFor(model_, borderPixel());
    std::vector<QRect> rects;
    if (table != presentedTable_) {
        rects = {frame_.image().rect()};
    } else if (unsent_.isEmpty()) {
        rects = frame_.bands();
    } else {
        for (const QRect& r : frame_.bands())
            unsent_.addRect(r);
        rects = unsent_.bands();
    }
    if (rects.empty())
        return true;
    // A frame that the connection cannot take now without waiting for the server goes with
    // the next one: the tick never waits on the X server. The next one may be a long period
    // away, or never come for an option changed between ticks, so a short wait brings it too.
    if (!x11->sendsAtOnce(rects, &table)) {
        unsent_.clear();
        for (const QRect& r : rects)
            unsent_.addRect(r);
        pending_ = true;
        pendingTimer_.start(kUnsentRetryMs);
        return true;
    }
    if (!x11->put(frame_.image(), table, rects, X11Presenter::Send::WithNext))
        return false;
    unsent_.clear();
    presentedTable_ = table;
    return true;
}

void PlotView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    surface_->setGeometry(rect());
    pending_ = true;
    if (event->oldSize().isValid() && event->size().width() * event->size().height() <
                                          event->oldSize().width() * event->oldSize().height())
        memorySettle_.start();
}

void PlotView::paintSurface(QPaintEvent* event) {
    QPainter painter(surface_);
    const FrameGeometry g = deviceGeometry();
    const double ratio = surface_->devicePixelRatioF();
    if (!surface_->existingPresenter()) {
        renderPlot(model_, g, borderPixel(), rgbFrame_);
        rgbFrame_.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(0, 0), rgbFrame_);
        return;
    }
    // Frames reach this window past Qt, which repaints it from the frame: what the screen
    // showed last, or newer where a frame waits to be sent. Until Qt has painted the window
    // whole at this size, it starts from the model; frames held back are in what it paints.
    if (!surface_->paintedWhole()) {
        frame_.update(model_, g);
        presentedTable_ = compactColourTable(model_, borderPixel());
        unsent_.clear();
    }
    const QImage& shown = frame_.image();
    const QRect device = surface_->toDevice(event->rect()).intersected(shown.rect());
    if (device.isEmpty())
        return;
    // A few rows at a time: an expose of a large plot then needs no picture of its size.
    constexpr int kBandPixels = 16 * 1024;
    const int rows = std::max(1, kBandPixels / device.width());
    for (int top = device.top(); top <= device.bottom(); top += rows) {
        const QRect band(device.left(), top, device.width(),
                         std::min(rows, device.bottom() + 1 - top));
        QImage part = compactToRgb(shown, presentedTable_, band);
        part.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(band.left() / ratio, band.top() / ratio), part);
    }
}

} // namespace corvalo
