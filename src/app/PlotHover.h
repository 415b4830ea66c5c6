#pragma once

#include "graph/PlotModel.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>

namespace corvalo {

class PlotView;
class TraceLabelStrip;

// The read-out of the sample under the pointer: while the pointer is over the plot a tip near
// it tells that sample, and follows the graph as it scrolls; elsewhere nothing is done for it.
class PlotHover : public QObject {
    Q_OBJECT
public:
    // `labels` tells which Series are shown, `sampleCount` how many samples were taken and
    // `scale` the scale values of the last layout; all are read each time the tip is made.
    PlotHover(PlotView& plot, const TraceLabelStrip& labels, const std::int16_t& sampleCount,
              std::function<const PlotScale&()> scale);

    // The graph moved under a pointer that rests: the tip tells the sample now under it.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlotView& plot_;
    const TraceLabelStrip& labels_;
    const std::int16_t& sampleCount_;
    std::function<const PlotScale&()> scale_;
    std::optional<QPoint> at_; // the pointer over the plot, in the plot's pixels
};

} // namespace corvalo
