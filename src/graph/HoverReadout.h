#pragma once

#include "graph/PlotModel.h"
#include "ui/ProgramLocale.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace corvalo {

// The history index of the sample nearest to a point of the plot, `x` twips from the plot's
// inner left edge: 0 the newest, at the right, 100 the oldest, at the left edge. Nothing before
// the first layout, when the plot has no width yet.
std::optional<int> sampleUnderPointer(double x, const PlotScale& scale);

// What the read-out over the plot tells of one sample, as rich text: how long ago it was taken,
// in seconds as the elapsed-time axis writes them, then each shown Series' value in percent in
// its trace colour, on the plot's own background. A sample not taken yet shows a dash. The age
// is that of the first shown Series' sample that has a time.
struct HoverReadout {
    int index = 0;                // history index
    std::int64_t nowMs = 0;       // now, on sampleClockMs()
    std::int16_t sampleCount = 0; // samples taken so far, at most one more than the segments
    std::array<bool, kSeriesCount> shown{};
};
QString hoverReadoutText(const HoverReadout& readout, const PlotModel& model,
                         const QLocale& locale = programLocale());

} // namespace corvalo
