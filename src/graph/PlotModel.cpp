#include "graph/PlotModel.h"

#include <algorithm>
#include <chrono>

namespace corvalo {

namespace {

// The usable height of the traces stops 90 twips short of the plot's bottom.
constexpr double kBottomMargin = 90.0;

void initialiseDesignGeometry(PlotModel& model) {
    for (int s = 0; s < kSeriesCount; ++s) {
        Trace& trace = model.traces[s];
        trace.colour = kDesignTraceColours[s];
        trace.width = 1;
        for (int i = 0; i < kSegmentCount; ++i) {
            const float right = kNewestSampleX - kSegmentSpan * static_cast<float>(i);
            trace.segments[i] = {right, 2000.0f, right - kSegmentSpan, 2000.0f, true, true};
        }
    }
    for (int c = 0; c < PlotModel::kVerticalGridLines; ++c) {
        const float x = 200.0f * static_cast<float>(PlotModel::kVerticalGridLines - c);
        model.gridV[c] = {x, 0.0f, x, 2040.0f};
    }
    for (int c = 0; c < PlotModel::kHorizontalGridLines; ++c) {
        const float y = 200.0f * static_cast<float>(PlotModel::kHorizontalGridLines - c);
        model.gridH[c] = {0.0f, y, 5400.0f, y};
    }
    // One horizontal line was placed off the regular grid at design time; a layout
    // moves it into line with the others.
    model.gridH[5] = {-240.0f, 795.0f, 5160.0f, 795.0f};
}

} // namespace

std::int64_t sampleClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

PlotModel::PlotModel() {
    initialiseDesignGeometry(*this);
    // Zero would pass for a real clock reading, so unused places get the marker instead.
    for (auto& times : takenAt)
        times.fill(kNotTaken);
}

void HideAllTraces(PlotModel& model) {
    for (Trace& trace : model.traces)
        for (LineSegment& segment : trace.segments)
            segment.visible = false;
}

void AdvanceSeries(PlotModel& model, int series, double freeFraction, const PlotScale& scale,
                   std::int64_t takenAtMs) {
    auto& history = model.histories[series];
    std::copy_backward(history.begin(), history.end() - 1, history.end());
    history[0] = freeFraction;
    auto& times = model.takenAt[series];
    std::copy_backward(times.begin(), times.end() - 1, times.end());
    times[0] = takenAtMs;

    const double usableHeight = scale.plotHeight - kBottomMargin;
    Trace& trace = model.traces[series];
    auto& segments = trace.segments;
    // With this sample the oldest one taken so far gets a newer neighbour: the segment
    // between them joins two real samples from now on.
    trace.samplesTaken = std::min(trace.samplesTaken + 1, kHistoryLength);
    if (trace.samplesTaken >= 2)
        segments[trace.samplesTaken - 2].untakenEnd = false;
    const Trace::Layout layout{usableHeight, scale.xScale, true};
    if (layout == trace.laidOutAt) {
        // At the same scale each segment takes the heights its newer neighbour had, as the
        // history moved by one place; its place across stays. Only the newest is new.
        for (int i = kSegmentCount - 1; i > 0; --i) {
            segments[i].y1 = segments[i - 1].y1;
            segments[i].y2 = segments[i - 1].y2;
        }
        segments[0].y2 = static_cast<float>(usableHeight * history[1]);
        segments[0].y1 = static_cast<float>(usableHeight * history[0]);
        return;
    }
    for (int i = kSegmentCount - 1; i >= 0; --i) {
        LineSegment& segment = segments[i];
        const float offset = kSegmentSpan * static_cast<float>(i);
        segment.y2 = static_cast<float>(usableHeight * history[i + 1]);
        segment.y1 = static_cast<float>(usableHeight * history[i]);
        segment.x2 = (kNewestSampleX - kSegmentSpan - offset) * scale.xScale;
        segment.x1 = (kNewestSampleX - offset) * scale.xScale;
    }
    trace.laidOutAt = layout;
}

void RevealSegments(PlotModel& model, std::int16_t sampleCount,
                    const std::array<bool, kSeriesCount>& shown) {
    // Sample 1 reveals segment 0 and sample 100 segment 99. Just one segment changes per call, so
    // earlier ones must have been revealed by the calls before.
    if (sampleCount <= 0 || sampleCount > kSegmentCount)
        return;
    for (int s = 0; s < kSeriesCount; ++s)
        if (shown[s])
            model.traces[s].segments[sampleCount - 1].visible = true;
}

void SetTraceSegmentsVisible(PlotModel& model, int series, bool visible, std::int16_t sampleCount) {
    // The cap keeps the index inside the array: a count of 150 ends at segment 99.
    const int last = sampleCount > kSegmentCount - 1 ? kSegmentCount - 1 : sampleCount;
    auto& segments = model.traces[series].segments;
    for (int i = 0; i <= last; ++i)
        segments[i].visible = visible;
}

// Sets only what depends on the size. The lines' y1 (vertical) and x1 (horizontal) keep their
// design values.
void LayOutGrid(PlotModel& model, const PlotScale& scale, double plotWidth, double plotHeight) {
    for (int c = 0; c < PlotModel::kHorizontalGridLines; ++c) {
        GridLine& line = model.gridH[c];
        line.y1 = line.y2 = static_cast<float>(c + 1) * scale.gridStepY;
        line.x2 = static_cast<float>(plotWidth);
    }
    for (int c = 0; c < PlotModel::kVerticalGridLines; ++c) {
        GridLine& line = model.gridV[c];
        line.x1 = line.x2 = static_cast<float>(c + 1) * scale.gridStepX;
        line.y2 = static_cast<float>(plotHeight);
    }
}

} // namespace corvalo
