#pragma once

#include "graph/Series.h"
#include "ui/ColorValue.h"

#include <array>
#include <cstdint>
#include <limits>

namespace corvalo {

// A straight line inside the plot area, in twips from the plot's inner top-left corner.
struct LineSegment {
    float x1 = 0, y1 = 0; // right-hand end of a trace segment
    float x2 = 0, y2 = 0; // left-hand end
    bool visible = true;
    // The left-hand end stands for a history place no sample has reached yet. Such a segment
    // would plot a value never measured, so it is kept (and shown or hidden) but not drawn.
    bool untakenEnd = false;
};

// Whether a segment reaches the screen.
inline bool isDrawn(const LineSegment& segment) {
    return segment.visible && !segment.untakenEnd;
}

// One trace: segment 0 is the newest (rightmost), segment 99 the oldest.
struct Trace {
    std::array<LineSegment, kSegmentCount> segments{};
    ColorValue colour = 0;
    int width = 1;
    // How many history places hold a sample, up to the whole history.
    int samplesTaken = 0;
    // The height and horizontal scale AdvanceSeries last laid the segments out at. While they
    // stay, the next sample shifts the segments instead of laying them all out again.
    struct Layout {
        double usableHeight = 0;
        float xScale = 0;
        bool done = false; // none before the first
        bool operator==(const Layout&) const = default;
    } laidOutAt;
};

struct GridLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const GridLine&) const = default;
};

// The scale values every layout derives from the plot area's size; all 0 before the first.
struct PlotScale {
    double plotHeight = 0;
    float xScale = 0;
    float yScale = 0;
    float gridStepX = 0;
    float gridStepY = 0;
};

// The traces at the plot's design size: the newest sample at X 5000 twips, each segment 50 wide,
// so that the oldest of the 100 ends at 0.
constexpr float kNewestSampleX = 5000.0f;
constexpr float kSegmentSpan = 50.0f;

// Where no sample has reached a history place yet, it has no time.
constexpr std::int64_t kNotTaken = std::numeric_limits<std::int64_t>::min();

// Now on the clock that sample times are kept on: milliseconds, monotonic.
std::int64_t sampleClockMs();

// The grid's grey before any option is applied.
constexpr ColorValue kDesignGridColour = 0x00404040;

// Everything the plot shows: the sample histories, the trace segments and the grid. Kept
// apart from any widget so that the sampling arithmetic can be tested directly.
struct PlotModel {
    static constexpr int kVerticalGridLines = 25;
    static constexpr int kHorizontalGridLines = 9;

    PlotModel();

    // Index 0 newest; each value the fraction of the resource that is free.
    std::array<std::array<double, kHistoryLength>, kSeriesCount> histories{};
    // When each history value was taken, on sampleClockMs(): the age of a sample follows from
    // it, as the periods it has been through may each have had another length.
    std::array<std::array<std::int64_t, kHistoryLength>, kSeriesCount> takenAt{};
    std::array<Trace, kSeriesCount> traces{};

    std::array<GridLine, kVerticalGridLines> gridV{};
    std::array<GridLine, kHorizontalGridLines> gridH{};
    bool gridVisible = true;
    ColorValue gridColour = kDesignGridColour;
    int gridWidth = 1;

    ColorValue background = 0x00000000;
};

// The trace colours before any option is applied.
constexpr std::array<ColorValue, kSeriesCount> kDesignTraceColours{0x0000FFFF, 0x00FFFF00,
                                                                   0x0000FF00};

void HideAllTraces(PlotModel& model);

// Shifts the Series' history by one place, stores `freeFraction` as the newest value, taken at
// `takenAtMs` on sampleClockMs(), and lays out all its segments at the given scale. What keeps
// no clock (a benchmark, a picture) leaves the time out, and the sample then has none.
void AdvanceSeries(PlotModel& model, int series, double freeFraction, const PlotScale& scale,
                   std::int64_t takenAtMs = kNotTaken);

// While the graph fills (sampleCount 1..100) one more segment of each shown trace appears.
void RevealSegments(PlotModel& model, std::int16_t sampleCount,
                    const std::array<bool, kSeriesCount>& shown);

// Shows or hides the segments that hold samples: all of them once the graph is full.
void SetTraceSegmentsVisible(PlotModel& model, int series, bool visible, std::int16_t sampleCount);

// Moves the grid to the plot's current size. Only called while the grid is shown.
void LayOutGrid(PlotModel& model, const PlotScale& scale, double plotWidth, double plotHeight);

} // namespace corvalo
