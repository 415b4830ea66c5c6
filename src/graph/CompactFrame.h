#pragma once

#include "graph/PlotRender.h"

#include <QImage>
#include <QLine>
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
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

// The colour table of a model's colours, made again only when one of them changed: a frame
// asks for it each time, and the colours change only with an option.
class ColourTableCache {
public:
    const ColourTable& tableFor(const PlotModel& model, QRgb border);

private:
    struct Key {
        std::array<ColorValue, kSeriesCount> traces{};
        ColorValue grid = 0, background = 0;
        QRgb border = 0;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> key_;
    ColourTable table_{};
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

    void clear();
    bool isEmpty() const { return count_ == 0; }
    // The pixels that drawLine() can touch for the line between these pixel ends, inside
    // `clip`; returns the rectangle that holds them.
    QRect addLine(const QLine& ends, int width, const QRect& clip);
    void addRect(const QRect& rect);
    // The rectangles of everything added since clear(); leaves the pieces as they are, but
    // for their order within a strip, which changes no rectangle.
    std::vector<QRect> bands() const;

private:
    struct Piece {
        int left, right, top, bottom;
    };
    void addPiece(int strip, int left, int right, int top, int bottom);
    static void sortByLeft(Piece* first, Piece* last, Piece* scratch);
    // Each strip's pieces, put there as they come: the strips are few and the pieces many,
    // so they need no sorting into strips. bands() puts each strip's own in order of left
    // edge where they lie.
    mutable std::vector<std::vector<Piece>> strips_;
    int stripsUsed_ = 0; // strips_ beyond these hold nothing
    std::size_t count_ = 0;
    mutable std::vector<Piece> scratch_;
};

// The plot as a compact frame, drawn again only where it changed. The grid and the border are
// a cached layer, which keeps each distinct row once: its rows are those a horizontal grid line
// crosses and those it does not, a few kinds, so it holds a few rows, not a frame. A trace's
// lines that lie on other pixels than they did are erased from its own bit and drawn anew, and
// its other lines only where such an erasure crossed them: each trace has a bit of its own, so
// nothing of the others is touched. A frame thus costs the lines that moved, and a flat trace,
// which scrolls onto the pixels it had, costs nothing.
class CompactFrame {
public:
    // Brings the frame up to the model.
    void update(const PlotModel& model, const FrameGeometry& geometry);

    const QImage& image() const { return frame_; }
    // Where the last update() can have changed the frame: the lines it erased and those it
    // drew in their place; the whole frame when it began afresh.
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
    // Where a trace's lines lie: the pixels of their ends (two lines of one width with the same
    // ends touch the same pixels), whether each shows, and their width.
    struct TraceLines {
        std::array<QLine, kSegmentCount> ends{};
        std::array<bool, kSegmentCount> visible{};
        int width = 1;
    };
    static TraceLines linesOf(const Trace& trace, const FrameGeometry& geometry);

    void drawGridLayer(const PlotModel& model, const FrameGeometry& geometry);
    void keepDistinctRows(const QImage& layer);
    void redrawTrace(int series, const TraceLines& now, const QRect& inside);

    std::vector<std::uint8_t> gridPatterns_;    // the layer's distinct rows, one after another
    std::vector<const std::uint8_t*> gridRows_; // row y of the layer, in gridPatterns_
    QImage frame_;                              // the grid layer with the traces over it
    GridKey gridKey_;
    std::array<TraceLines, kSeriesCount> drawn_{};
    bool drawnValid_ = false;
    FrameBands changed_;
    std::vector<QRect> bands_;
    // For a trace being drawn again: per column of the frame, how many columns left of it its
    // erased lines covered, one more entry than the frame has columns.
    std::vector<int> erasedBefore_;
};

// The compact pixels of `rect` in 32-bit form, through the table; `out` holds
// rect.width() pixels a row.
void compactToRgb(const QImage& compactFrame, const ColourTable& table, const QRect& rect,
                  std::uint32_t* out);
// The same as an image.
QImage compactToRgb(const QImage& compactFrame, const ColourTable& table, const QRect& rect);

} // namespace corvalo
