#pragma once

#include "graph/PlotRender.h"

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <utility>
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

// Which tiles of a frame can have changed since the frame before: blocks of kBlockWidth
// pixels of one row each, marked with the number of the frame that drew there. A tile drawn
// in this frame or the one before is looked at; nothing needs clearing between frames.
class DirtyTiles {
public:
    static constexpr int kBlockWidth = 32;

    // Starts afresh for a frame of `size`; `everything` marks the whole frame.
    void reset(QSize frameSize, bool everything);
    // The next frame: what the last one marked is still looked at, once more.
    void nextFrame();
    // Marks the tiles under a rectangle of pixels.
    void mark(const QRect& pixels);

    int blocks() const { return blocks_; }
    int rows() const { return rows_; }
    bool looked(int row, int block) const {
        const std::uint16_t s = stamps_[static_cast<std::size_t>(row) * blocks_ + block];
        return s == now_ || s == static_cast<std::uint16_t>(now_ - 1);
    }
    // The rows of a block column that can hold a looked-at tile, top to bottom inclusive.
    std::pair<int, int> columnRows(int block) const;

private:
    int blocks_ = 0;
    int rows_ = 0;
    std::uint16_t now_ = 1;
    std::vector<std::uint16_t> stamps_;
    // Per block column, the rows marked in this frame and in the one before.
    std::vector<std::pair<int, int>> rowsNow_, rowsBefore_;
};

// Rectangles that cover what a frame changed, gathered from where its lines were drawn and
// are drawn now, in strips of kStripRows rows: in each strip the pieces of the lines are joined
// where they overlap or lie so close that one request costs less than two, and alike pieces of
// consecutive strips become one. The rectangles never overlap, so no pixel is sent twice.
class FrameBands {
public:
    static constexpr int kStripRows = 16;
    // Two pieces of a strip become one while that adds at most this many pixels: a request
    // costs the server and the connection about as much as that many pixels.
    static constexpr int kJoinPixels = 512;

    void clear() { pieces_.clear(); }
    bool isEmpty() const { return pieces_.empty(); }
    // The pixels that drawLine() can touch for the line, inside `clip`.
    void addLine(double x1, double y1, double x2, double y2, int width, const QRect& clip);
    void addRect(const QRect& rect);
    // The rectangles of everything added since clear(); leaves the pieces as they are.
    std::vector<QRect> bands() const;

private:
    struct Piece {
        int strip, left, right, top, bottom;
    };
    void addPiece(int left, int right, int top, int bottom);
    std::vector<Piece> pieces_;
};

// The plot as a compact frame, drawn again only where it changed: the grid and the border
// are a cached layer; the pixels of the traces drawn last are taken back from it, walking the
// same lines again, and the traces are drawn anew. A frame thus costs the lines it draws, not
// the window's area. The layer keeps each distinct row once: its rows are those a horizontal
// grid line crosses and those it does not, a few kinds, so it holds a few rows, not a frame.
class CompactFrame {
public:
    // Brings the frame up to the model and returns where it can have changed.
    const DirtyTiles& update(const PlotModel& model, const FrameGeometry& geometry);

    const QImage& image() const { return frame_; }
    // Where the last update() can have changed the frame: the lines it took back and drew,
    // but those drawn again exactly where they were; the whole frame when it began afresh.
    const std::vector<QRect>& bands() const { return bands_; }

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
    // Where a trace was drawn: its segments and width, its colour aside.
    struct DrawnTrace {
        std::array<LineSegment, kSegmentCount> segments{};
        int width = 1;
    };

    void drawGridLayer(const PlotModel& model, const FrameGeometry& geometry);
    void keepDistinctRows(const QImage& layer);
    void gatherBands(const PlotModel& model, const FrameGeometry& geometry, const QRect& inside);

    std::vector<std::uint8_t> gridPatterns_;    // the layer's distinct rows, one after another
    std::vector<const std::uint8_t*> gridRows_; // row y of the layer, in gridPatterns_
    QImage frame_;                              // the grid layer with the traces over it
    GridKey gridKey_;
    std::array<DrawnTrace, kSeriesCount> drawn_{};
    bool drawnValid_ = false;
    DirtyTiles dirty_;
    FrameBands changed_;
    std::vector<QRect> bands_;
};

// The rectangles in which `after` differs from `before` (two compact frames of one size),
// looking only at the tiles in `dirty`. Down each block column the changed pixels of
// consecutive rows are gathered into a rectangle while it stays narrow, so that a steep
// trace costs about its own pixels, not the height it spans times the block's width; then
// neighbours over the same rows, as a flat trace that moved makes them, are joined.
std::vector<QRect> changedBands(const QImage& before, const QImage& after, const DirtyTiles& dirty);

// The compact pixels of `rect` in 32-bit form, through the table; `out` holds
// rect.width() pixels a row.
void compactToRgb(const QImage& compactFrame, const ColourTable& table, const QRect& rect,
                  std::uint32_t* out);
// The same as an image.
QImage compactToRgb(const QImage& compactFrame, const ColourTable& table, const QRect& rect);

// Copies `rect` of one compact frame into another of the same size.
void copyRect(const QImage& from, QImage& to, const QRect& rect);

} // namespace corvalo
