/*
 * Turns the last pointer position over the plot into a tooltip. The event filter stores that
 * position on a move and forgets it on leave or hide. follow() works from the stored position
 * alone, so it can also run without a mouse event.
 */
#include "app/PlotHover.h"

#include "graph/HoverReadout.h"
#include "graph/PlotView.h"
#include "graph/TraceLabelStrip.h"
#include "ui/Twips.h"

#include <QMouseEvent>
#include <QToolTip>

#include <array>

namespace corvalo {

PlotHover::PlotHover(PlotView& plot, const TraceLabelStrip& labels, const std::int16_t& sampleCount,
                     std::function<const PlotScale&()> scale)
    : QObject(&plot), plot_(plot), labels_(labels), sampleCount_(sampleCount),
      scale_(std::move(scale)) {
    // Without tracking, Qt sends move events only while a mouse button is held.
    plot_.setMouseTracking(true);
    plot_.installEventFilter(this);
}

bool PlotHover::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &plot_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        at_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        follow();
        return false;
    case QEvent::Leave:
    case QEvent::Hide:
        // Forgotten before the tip is hidden, so that a later follow() returns early instead of
        // bringing it back.
        at_.reset();
        QToolTip::hideText();
        return false;
    case QEvent::ToolTip: // the read-out is already there
        return true;
    default:
        return false;
    }
}

void PlotHover::follow() {
    if (!at_)
        return;
    // Measured from inside the border, then scaled from pixels to twips; a pointer on the left
    // border gives a negative x.
    const double x = (at_->x() - PlotView::kBorderPixels) * twips::perPixel();
    const auto index = sampleUnderPointer(x, scale_());
    if (!index)
        return;
    std::array<bool, kSeriesCount> shown{};
    for (int s = 0; s < kSeriesCount; ++s)
        shown[s] = labels_.isShown(s);
    const QString text =
        hoverReadoutText({*index, sampleClockMs(), sampleCount_, shown}, plot_.model());
    // Just right of and below the pointer, where it hides no part of the trace under it.
    QToolTip::showText(plot_.mapToGlobal(*at_) + QPoint(16, 16), text, &plot_);
}

} // namespace corvalo
