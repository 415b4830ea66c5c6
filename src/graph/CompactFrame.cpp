#include "graph/CompactFrame.h"

#include "graph/PixelCanvas.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace corvalo {

namespace {

QRgb toPixel(ColorValue colour) {
    return toQColor(colour).rgb();
}

} // namespace

ColourTable compactColourTable(const PlotModel& model, QRgb border) {
    ColourTable table{};
    for (int i = 0; i < compact::kColours; ++i) {
        if (i & compact::kBorder) {
            table[i] = border;
            continue;
        }
        QRgb pixel = toPixel(i & compact::kGrid ? model.gridColour : model.background);
        for (int s = 0; s < kSeriesCount; ++s)
            if (i & compact::traceBit(s))
                pixel |= toPixel(model.traces[s].colour);
        table[i] = pixel;
    }
    return table;
}

void CompactFrame::drawGridLayer(const PlotModel& model, const FrameGeometry& g) {
    grid_ = QImage(g.size, QImage::Format_Grayscale8);
    CompactCanvas canvas(grid_);
    canvas.fill(0);
    if (model.gridVisible) {
        auto draw = [&](const GridLine& l) {
            canvas.drawLine(g.x(l.x1), g.y(l.y1), g.x(l.x2), g.y(l.y2), model.gridWidth,
                            compact::kGrid, CompactCanvas::Mode::Copy);
        };
        std::for_each(model.gridV.begin(), model.gridV.end(), draw);
        std::for_each(model.gridH.begin(), model.gridH.end(), draw);
    }
    canvas.drawFrame(compact::kBorder, g.border);
}

void TileMask::reset(QSize frameSize, bool all) {
    blocksPerRow = (frameSize.width() + kBlockWidth - 1) / kBlockWidth;
    rows = frameSize.height();
    tiles.assign(static_cast<std::size_t>(blocksPerRow) * rows, all ? 1 : 0);
}

bool TileMask::any(int y) const {
    const std::uint8_t* r = row(y);
    return std::any_of(r, r + blocksPerRow, [](std::uint8_t t) { return t != 0; });
}

void CompactFrame::markTracedTiles(const PlotModel& model, const FrameGeometry& g) {
    nowTraced_.reset(g.size, false);
    const int width = g.size.width(), height = g.size.height();
    for (const Trace& trace : model.traces) {
        const int before = (std::max(trace.width, 1) - 1) / 2, after = std::max(trace.width, 1) / 2;
        for (const LineSegment& l : trace.segments) {
            if (!l.visible)
                continue;
            const RowSpan rows =
                lineRows(g.x(l.x1), g.y(l.y1), g.x(l.x2), g.y(l.y2), trace.width, width, height);
            if (rows.top > rows.bottom)
                continue;
            const double left = std::min(g.x(l.x1), g.x(l.x2)),
                         right = std::max(g.x(l.x1), g.x(l.x2));
            // One pixel to spare on each side for the rounding of the ends.
            const int firstBlock = std::clamp(static_cast<int>(left) - before - 1, 0, width - 1) /
                                   TileMask::kBlockWidth;
            const int lastBlock = std::clamp(static_cast<int>(right) + after + 1, 0, width - 1) /
                                  TileMask::kBlockWidth;
            for (int y = rows.top; y <= rows.bottom; ++y)
                std::fill(nowTraced_.row(y) + firstBlock, nowTraced_.row(y) + lastBlock + 1, 1);
        }
    }
}

const TileMask& CompactFrame::update(const PlotModel& model, const FrameGeometry& g) {
    const GridKey key{g.size,          g.border,    g.pixelsPerTwip, model.gridVisible,
                      model.gridWidth, model.gridV, model.gridH};
    const bool gridChanged = grid_.isNull() || !(key == gridKey_);
    if (gridChanged) {
        gridKey_ = key;
        drawGridLayer(model, g);
        frame_ = QImage(g.size, QImage::Format_Grayscale8);
        traced_.reset(g.size, true);
    }
    markTracedTiles(model, g);

    const int width = g.size.width(), height = g.size.height();
    redrawn_.reset(g.size, false);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* was = traced_.row(y);
        const std::uint8_t* now = nowTraced_.row(y);
        std::uint8_t* redraw = redrawn_.row(y);
        uchar* out = frame_.scanLine(y);
        const uchar* in = grid_.constScanLine(y);
        for (int k = 0; k < redrawn_.blocksPerRow; ++k) {
            if (!(was[k] | now[k]))
                continue;
            redraw[k] = 1;
            const int left = k * TileMask::kBlockWidth;
            std::memcpy(out + left, in + left, std::min(TileMask::kBlockWidth, width - left));
        }
    }
    std::swap(traced_, nowTraced_);

    CompactCanvas canvas(frame_);
    for (int s = kSeriesCount - 1; s >= 0; --s) {
        const Trace& trace = model.traces[s];
        const std::uint8_t bit = compact::traceBit(s);
        for (const LineSegment& l : trace.segments)
            if (l.visible)
                canvas.drawLine(g.x(l.x1), g.y(l.y1), g.x(l.x2), g.y(l.y2), trace.width, bit,
                                CompactCanvas::Mode::Merge);
    }
    // The border lies over the traces; the colour table already shows it so, and restoring
    // its bytes keeps a trace that touched it from counting as a change.
    const int b = std::min(g.border, width);
    for (int y = 0; y < height; ++y) {
        if (!redrawn_.any(y))
            continue;
        uchar* row = frame_.scanLine(y);
        if (y < g.border || y >= height - g.border) {
            std::memset(row, compact::kBorder, width);
        } else {
            std::memset(row, compact::kBorder, b);
            std::memset(row + width - b, compact::kBorder, b);
        }
    }
    return redrawn_;
}

std::vector<QRect> changedBands(const QImage& before, const QImage& after, const TileMask& mask) {
    std::vector<QRect> rects;
    if (before.size() != after.size() || after.isNull() || mask.rows != after.height())
        return rects;
    const int width = after.width(), height = after.height();
    const int blocks = mask.blocksPerRow;
    constexpr int kBlock = TileMask::kBlockWidth;
    std::vector<int> runStart(blocks, -1);

    auto closeRun = [&](int block, int endRow) {
        const int left = block * kBlock;
        rects.emplace_back(left, runStart[block], std::min(kBlock, width - left),
                           endRow - runStart[block]);
        runStart[block] = -1;
    };
    for (int y = 0; y < height; ++y) {
        const uchar* a = before.constScanLine(y);
        const uchar* b = after.constScanLine(y);
        const std::uint8_t* look = mask.row(y);
        for (int k = 0; k < blocks; ++k) {
            const int left = k * kBlock;
            const bool changed =
                look[k] && std::memcmp(a + left, b + left, std::min(kBlock, width - left)) != 0;
            if (changed && runStart[k] < 0)
                runStart[k] = y;
            else if (!changed && runStart[k] >= 0)
                closeRun(k, y);
        }
    }
    for (int k = 0; k < blocks; ++k)
        if (runStart[k] >= 0)
            closeRun(k, height);

    // Neighbouring blocks over the same rows, as a flat trace that moved makes them, go
    // out as one rectangle.
    std::sort(rects.begin(), rects.end(), [](const QRect& p, const QRect& q) {
        return std::tuple(p.top(), p.bottom(), p.left()) <
               std::tuple(q.top(), q.bottom(), q.left());
    });
    std::vector<QRect> joined;
    for (const QRect& r : rects) {
        if (!joined.empty()) {
            QRect& last = joined.back();
            if (last.top() == r.top() && last.bottom() == r.bottom() &&
                last.right() + 1 == r.left()) {
                last.setRight(r.right());
                continue;
            }
        }
        joined.push_back(r);
    }
    return joined;
}

void compactToRgb(const QImage& frame, const ColourTable& table, const QRect& rect,
                  std::uint32_t* out) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* in = frame.constScanLine(y) + rect.left();
        for (int x = 0; x < rect.width(); ++x)
            *out++ = table[in[x] & (compact::kColours - 1)];
    }
}

QImage compactToRgb(const QImage& frame, const ColourTable& table, const QRect& rect) {
    QImage image(rect.size(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < rect.height(); ++y)
        compactToRgb(frame, table, QRect(rect.left(), rect.top() + y, rect.width(), 1),
                     reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

void copyRect(const QImage& from, QImage& to, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(to.scanLine(y) + rect.left(), from.constScanLine(y) + rect.left(),
                    rect.width());
}

} // namespace corvalo
