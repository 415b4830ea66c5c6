#pragma once

#include "graph/PlotRender.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

namespace corvalo {

// A compact frame holds one byte a pixel: a bit for the grid, one for each trace and one for
// the border. A colour table turns it into the picture, doing the merge as it goes: the OR of
// the trace colours over the grid or the background, the border over everything. Comparing
// two frames, and drawing the traces again, touches a quarter of the bytes of a 32-bit one.
namespace compact {
constexpr std::uint8_t kGrid = 0x01;
constexpr std::uint8_t kBorder = 0x10;
constexpr std::uint8_t traceBit(int series) {
    return static_cast<std::uint8_t>(0x02 << series);
}
constexpr int kColours = 0x20;
} // namespace compact

using ColourTable = std::array<QRgb, compact::kColours>;

ColourTable compactColourTable(const PlotModel& model, QRgb border);

// Which tiles of a frame to look at: blocks of `kBlockWidth` pixels of one row each.
struct TileMask {
    static constexpr int kBlockWidth = 32;
    int blocksPerRow = 0;
    int rows = 0;
    std::vector<std::uint8_t> tiles; // row by row

    void reset(QSize frameSize, bool all);
    bool any(int row) const;
    std::uint8_t* row(int y) { return tiles.data() + static_cast<std::size_t>(y) * blocksPerRow; }
    const std::uint8_t* row(int y) const {
        return tiles.data() + static_cast<std::size_t>(y) * blocksPerRow;
    }
};

// The plot as a compact frame, drawn again only where it can have changed: the grid and the
// border are a cached layer, and only the tiles that the traces covered before or cover now
// are restored from it and drawn over. A frame thus costs what the traces cover, not the
// window's area.
class CompactFrame {
public:
    // Brings the frame up to the model and returns the tiles that were redrawn.
    const TileMask& update(const PlotModel& model, const FrameGeometry& geometry);

    const QImage& image() const { return frame_; }

private:
    struct GridKey {
        QSize size;
        int border = 0;
        double pixelsPerTwip = 0;
        bool visible = false;
        int width = 0;
        std::array<GridLine, PlotModel::kVerticalGridLines> gridV{};
        std::array<GridLine, PlotModel::kHorizontalGridLines> gridH{};
        bool operator==(const GridKey&) const = default;
    };

    void drawGridLayer(const PlotModel& model, const FrameGeometry& geometry);
    void markTracedTiles(const PlotModel& model, const FrameGeometry& geometry);

    QImage grid_;  // the grid and the border
    QImage frame_; // the grid layer with the traces over it
    GridKey gridKey_;
    TileMask traced_;    // tiles the traces covered in the frame
    TileMask nowTraced_; // and cover now
    TileMask redrawn_;
};

// The rectangles in which `after` differs from `before` (two compact frames of one size),
// looking only at the tiles in `mask`. The changed tiles of one block column make
// rectangles as high as their run of rows, and neighbours over the same rows are joined, so
// that a trace that crosses the whole frame costs its own neighbourhood, not the frame's
// width times its height.
std::vector<QRect> changedBands(const QImage& before, const QImage& after, const TileMask& mask);

// The compact pixels of `rect` in 32-bit form, through the table; `out` holds
// rect.width() pixels a row.
void compactToRgb(const QImage& compactFrame, const ColourTable& table, const QRect& rect,
                  std::uint32_t* out);
// The same as an image.
QImage compactToRgb(const QImage& compactFrame, const ColourTable& table, const QRect& rect);

// Copies `rect` of one compact frame into another of the same size.
void copyRect(const QImage& from, QImage& to, const QRect& rect);

} // namespace corvalo
