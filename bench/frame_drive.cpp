// Draws a moving graph frame after frame, for callgrind: a wandering CPU figure and two steady
// traces, one more sample a frame, the changed bands turned into pixels as for the X server.
// The graph fills before the frames counted begin. Run:
//   valgrind --tool=callgrind --toggle-collect='corvalo::CompactFrame::update*'
//       build-ci/bench/corvalo_frame_drive WIDTH HEIGHT FRAMES [LINE_WIDTH]
// (or collect corvalo::compactToRgb* for the colour lookup).

#include "graph/CompactFrame.h"
#include "graph/PlotLayout.h"
#include "graph/PlotRender.h"
#include "graph/SampleValues.h"
#include "ui/Twips.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace corvalo;

namespace {

std::int32_t wanderingPercent(int i) {
    return static_cast<std::int32_t>(30 + 15 * std::sin(i * 0.21) + 5 * std::sin(i * 1.7));
}

// The steady traces fill the graph flat, each at its own height, and then move by a pixel or
// so now and then.
void advance(PlotModel& model, int i, bool filling, const PlotScale& scale) {
    for (int s = 0; s < kSeriesCount; ++s) {
        const double steady = filling ? 0.4 + 0.01 * s : 0.4 + 0.002 * (i % 7);
        AdvanceSeries(model, s, s == 0 ? cpuFreeFraction(wanderingPercent(i)) : steady, scale);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FRAMES [LINE_WIDTH]\n", argv[0]);
        return 2;
    }
    const QSize size(std::atoi(argv[1]), std::atoi(argv[2]));
    const int frames = std::atoi(argv[3]);
    const int lineWidth = argc > 4 ? std::atoi(argv[4]) : 1;
    const double width = size.width() * twips::perPixel();
    const double height = size.height() * twips::perPixel();
    const PlotScale scale = plotScaleFor(width, height);
    PlotModel model;
    LayOutGrid(model, scale, width, height);
    for (Trace& trace : model.traces)
        trace.width = lineWidth;
    for (int i = 0; i < kHistoryLength; ++i)
        advance(model, i, true, scale);

    const FrameGeometry g = plotFrameGeometry(size, 1.0);
    const ColourTable table = compactColourTable(model, 0xFFA0A0A0);
    CompactFrame frame;
    frame.update(model, g);
    std::vector<std::uint32_t> pixels;
    std::size_t sent = 0;
    // A digest of the rectangles and of the frames, to tell that a change to the frame path
    // drew and sent the same.
    std::uint64_t digest = 1469598103934665603u;
    auto mix = [&digest](std::uint64_t v) { digest = (digest ^ v) * 1099511628211u; };
    for (int i = 1; i <= frames; ++i) {
        advance(model, i, false, scale);
        frame.update(model, g);
        for (const QRect& r : frame.bands()) {
            pixels.resize(static_cast<std::size_t>(r.width()) * r.height());
            compactToRgb(frame.image(), table, r, pixels.data());
            sent += pixels.size();
            mix(static_cast<std::uint64_t>(r.left()) << 48 ^ std::uint64_t(r.top()) << 32 ^
                std::uint64_t(r.right()) << 16 ^ std::uint64_t(r.bottom()));
            for (const std::uint32_t p : pixels)
                mix(p);
        }
    }
    std::printf("%d frames, %zu pixels sent, digest %016llx\n", frames, sent,
                static_cast<unsigned long long>(digest));
    return 0;
}
