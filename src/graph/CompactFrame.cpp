#include "graph/CompactFrame.h"

#include "graph/PixelCanvas.h"
#include "platform/MemoryRelease.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace corvalo {

namespace {

QRgb toPixel(ColorValue colour) {
    return toQColor(colour).rgb();
}

// A compact picture of `size`; one of a large window in pages of its own, which go back to
// the system when the window becomes smaller again.
QImage compactImage(QSize size) {
    constexpr qsizetype kOwnPagesFrom = 1024 * 1024;
    const qsizetype bytesPerLine = (qsizetype(size.width()) + 3) & ~qsizetype(3);
    const qsizetype bytes = bytesPerLine * size.height();
    if (size.isEmpty() || bytes < kOwnPagesFrom)
        return QImage(size, QImage::Format_Grayscale8);
    void* pages = allocatePages(static_cast<std::size_t>(bytes));
    if (!pages)
        return QImage();
    return QImage(static_cast<uchar*>(pages), size.width(), size.height(), bytesPerLine,
                  QImage::Format_Grayscale8, releasePages, pages);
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
    // Drawn whole once, then kept as its distinct rows: the whole layer lives only here.
    QImage layer = compactImage(g.size);
    CompactCanvas canvas(layer);
    canvas.fill(0);
    if (model.gridVisible) {
        auto draw = [&](const GridLine& l) {
            canvas.drawLine(g.at(l.x1), g.at(l.y1), g.at(l.x2), g.at(l.y2), model.gridWidth,
                            compact::kGrid, CompactCanvas::Mode::Copy);
        };
        std::for_each(model.gridV.begin(), model.gridV.end(), draw);
        std::for_each(model.gridH.begin(), model.gridH.end(), draw);
    }
    canvas.drawFrame(compact::kBorder, g.border);
    keepDistinctRows(layer);
}

void CompactFrame::keepDistinctRows(const QImage& layer) {
    gridPatterns_.clear();
    gridRows_.clear();
    if (layer.isNull())
        return;
    const int width = layer.width(), height = layer.height();
    std::vector<int> patternOf(height);
    int patterns = 0;
    for (int y = 0; y < height; ++y) {
        const uchar* row = layer.constScanLine(y);
        // Alike rows come in runs; a row unlike the one above is looked for among the few
        // kept so far.
        if (y > 0 && std::memcmp(row, layer.constScanLine(y - 1), width) == 0) {
            patternOf[y] = patternOf[y - 1];
            continue;
        }
        int p = 0;
        while (p < patterns && std::memcmp(row, gridPatterns_.data() + p * width, width) != 0)
            ++p;
        if (p == patterns) {
            gridPatterns_.insert(gridPatterns_.end(), row, row + width);
            ++patterns;
        }
        patternOf[y] = p;
    }
    gridRows_.resize(height);
    for (int y = 0; y < height; ++y)
        gridRows_[y] = gridPatterns_.data() + static_cast<std::size_t>(patternOf[y]) * width;
}

void DirtyTiles::reset(QSize frameSize, bool everything) {
    blocks_ = (frameSize.width() + kBlockWidth - 1) / kBlockWidth;
    rows_ = frameSize.height();
    now_ = 2;
    const std::size_t tiles = static_cast<std::size_t>(blocks_) * rows_;
    if (stamps_.capacity() > 2 * tiles) // a large window's, kept for a small one
        std::vector<std::uint16_t>().swap(stamps_);
    stamps_.assign(tiles, everything ? now_ : 0);
    const std::pair<int, int> none{rows_, -1};
    rowsNow_.assign(blocks_, everything ? std::pair<int, int>{0, rows_ - 1} : none);
    rowsBefore_.assign(blocks_, none);
}

void DirtyTiles::nextFrame() {
    const std::uint16_t last = now_;
    if (++now_ == 0) {
        // Wrapped: number afresh, keeping what the last frame marked.
        for (std::uint16_t& stamp : stamps_)
            stamp = stamp == last ? 1 : 0;
        now_ = 2;
    }
    rowsBefore_.swap(rowsNow_);
    std::fill(rowsNow_.begin(), rowsNow_.end(), std::pair<int, int>{rows_, -1});
}

void DirtyTiles::mark(const QRect& pixels) {
    if (pixels.isEmpty())
        return;
    const int first = pixels.left() / kBlockWidth, last = pixels.right() / kBlockWidth;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        std::uint16_t* row = stamps_.data() + static_cast<std::size_t>(y) * blocks_;
        std::fill(row + first, row + last + 1, now_);
    }
    for (int k = first; k <= last; ++k) {
        rowsNow_[k].first = std::min(rowsNow_[k].first, pixels.top());
        rowsNow_[k].second = std::max(rowsNow_[k].second, pixels.bottom());
    }
}

std::pair<int, int> DirtyTiles::columnRows(int block) const {
    return {std::min(rowsNow_[block].first, rowsBefore_[block].first),
            std::max(rowsNow_[block].second, rowsBefore_[block].second)};
}

namespace {

// The columns in which drawLine() can put pixels of a line within some rows: from where the
// line between its pixel ends crosses the first row to where it crosses the last, and as far
// sideways as its width, its square ends and the rounding of its steps take it. A flat line
// (`slope` being the columns a row) lays its width across its rows, and reaches further
// sideways for it.
class LineColumns {
public:
    LineColumns(double x1, double y1, double x2, double y2, int width)
        : ends_(linePixelEnds(x1, y1, x2, y2)) {
        const int dy = ends_.y2() - ends_.y1();
        slope_ = dy == 0 ? 0 : double(ends_.x2() - ends_.x1()) / dy;
        const int after = std::max(width, 1) / 2;
        reach_ = static_cast<int>(std::ceil((after + 0.5) * std::abs(slope_))) + after + 1;
    }
    // Whether the line keeps to one row: its rows then hold it across its whole length.
    bool level() const { return ends_.y1() == ends_.y2(); }
    std::pair<int, int> within(int top, int bottom) const {
        const double xa = ends_.x1() + (top - ends_.y1()) * slope_;
        const double xb = ends_.x1() + (bottom - ends_.y1()) * slope_;
        return {static_cast<int>(std::floor(std::min(xa, xb))) - reach_,
                static_cast<int>(std::ceil(std::max(xa, xb))) + reach_};
    }

private:
    QLine ends_;
    double slope_ = 0;
    int reach_ = 0;
};

// Marks the tiles a line can touch: for a steep one, band by band down its length, so that
// the tiles beside it are not looked at.
void markLine(DirtyTiles& dirty, double x1, double y1, double x2, double y2, int width,
              const QRect& clip) {
    const QRect bounds = lineBounds(x1, y1, x2, y2, width, clip);
    constexpr int kBandRows = 16;
    if (bounds.isEmpty() || bounds.height() <= 2 * kBandRows ||
        bounds.width() <= DirtyTiles::kBlockWidth) {
        dirty.mark(bounds);
        return;
    }
    const LineColumns columns(x1, y1, x2, y2, width);
    if (columns.level()) {
        dirty.mark(bounds);
        return;
    }
    for (int top = bounds.top(); top <= bounds.bottom(); top += kBandRows) {
        const int bottom = std::min(top + kBandRows - 1, bounds.bottom());
        const auto [left, right] = columns.within(top, bottom);
        dirty.mark(QRect(QPoint(left, top), QPoint(right, bottom)).intersected(bounds));
    }
}

} // namespace

const DirtyTiles& CompactFrame::update(const PlotModel& model, const FrameGeometry& g) {
    const GridKey key{g.size,          g.border,    g.pixelsPerTwip, model.gridVisible,
                      model.gridWidth, model.gridV, model.gridH};
    if (gridRows_.empty() || !(key == gridKey_)) {
        gridKey_ = key;
        drawGridLayer(model, g);
        frame_ = QImage();
        if (!gridRows_.empty()) {
            frame_ = compactImage(g.size);
            for (int y = 0; !frame_.isNull() && y < frame_.height(); ++y)
                std::memcpy(frame_.scanLine(y), gridRows_[y], frame_.width());
        }
        drawnValid_ = false;
        dirty_.reset(g.size, true);
        changed_ = FrameBands(); // as large as the last size's lines made it
    } else {
        dirty_.nextFrame();
    }

    // The border lies over the traces: they are drawn inside it only.
    const QRect inside = frame_.rect().adjusted(g.border, g.border, -g.border, -g.border);
    CompactCanvas canvas(frame_);
    canvas.setClip(inside);
    canvas.setSourceRows(gridRows_.data());
    // The tiles of the traces taken back were marked when they were drawn, in the frame
    // before, which this frame still looks at: only the new traces mark theirs.
    auto drawAll = [&](const auto& traces, CompactCanvas::Mode mode) {
        for (int s = kSeriesCount - 1; s >= 0; --s) {
            const std::uint8_t bit = compact::traceBit(s);
            for (const LineSegment& l : traces[s].segments) {
                if (!l.visible)
                    continue;
                const double x1 = g.at(l.x1), y1 = g.at(l.y1), x2 = g.at(l.x2), y2 = g.at(l.y2);
                canvas.drawLine(x1, y1, x2, y2, traces[s].width, bit, mode);
                if (mode == CompactCanvas::Mode::Merge)
                    markLine(dirty_, x1, y1, x2, y2, traces[s].width, inside);
            }
        }
    };
    const bool afresh = !drawnValid_;
    if (drawnValid_)
        drawAll(drawn_, CompactCanvas::Mode::Restore);
    drawAll(model.traces, CompactCanvas::Mode::Merge);
    bands_.clear();
    if (afresh)
        bands_.push_back(frame_.rect());
    else
        gatherBands(model, g, inside);
    for (int s = 0; s < kSeriesCount; ++s)
        drawn_[s] = {model.traces[s].segments, model.traces[s].width};
    drawnValid_ = true;
    return dirty_;
}

void CompactFrame::gatherBands(const PlotModel& model, const FrameGeometry& g,
                               const QRect& inside) {
    // A pixel that changed lies under a line of one frame that the other has not drawn on
    // the same pixels with the same trace: a line drawn again where it was, as a flat trace's
    // are at most ticks (its figure moving by less than a pixel), changes nothing.
    changed_.clear();
    auto add = [&](const LineSegment& l, int width) {
        changed_.addLine(g.at(l.x1), g.at(l.y1), g.at(l.x2), g.at(l.y2), width, inside);
    };
    auto ends = [&](const LineSegment& l) {
        return linePixelEnds(g.at(l.x1), g.at(l.y1), g.at(l.x2), g.at(l.y2));
    };
    for (int s = 0; s < kSeriesCount; ++s) {
        const DrawnTrace& was = drawn_[s];
        const Trace& now = model.traces[s];
        for (int i = 0; i < kSegmentCount; ++i) {
            const LineSegment &a = was.segments[i], &b = now.segments[i];
            if (a.visible && b.visible && was.width == now.width && ends(a) == ends(b))
                continue;
            if (a.visible)
                add(a, was.width);
            if (b.visible)
                add(b, now.width);
        }
    }
    bands_ = changed_.bands();
}

void FrameBands::addPiece(int left, int right, int top, int bottom) {
    if (left <= right && top <= bottom)
        pieces_.push_back({top / kStripRows, left, right, top, bottom});
}

void FrameBands::addRect(const QRect& rect) {
    for (int top = rect.top(); top <= rect.bottom();) {
        const int bottom = std::min(rect.bottom(), (top / kStripRows + 1) * kStripRows - 1);
        addPiece(rect.left(), rect.right(), top, bottom);
        top = bottom + 1;
    }
}

void FrameBands::addLine(double x1, double y1, double x2, double y2, int width, const QRect& clip) {
    const QRect bounds = lineBounds(x1, y1, x2, y2, width, clip);
    if (bounds.isEmpty())
        return;
    const LineColumns columns(x1, y1, x2, y2, width);
    const bool oneStrip = bounds.height() <= kStripRows || columns.level();
    for (int top = bounds.top(); top <= bounds.bottom();) {
        const int bottom = std::min(bounds.bottom(), (top / kStripRows + 1) * kStripRows - 1);
        int left = bounds.left(), right = bounds.right();
        if (!oneStrip) {
            const auto [from, to] = columns.within(top, bottom);
            left = std::max(left, from);
            right = std::min(right, to);
        }
        addPiece(left, right, top, bottom);
        top = bottom + 1;
    }
}

std::vector<QRect> FrameBands::bands() const {
    std::vector<Piece> pieces = pieces_;
    std::sort(pieces.begin(), pieces.end(), [](const Piece& p, const Piece& q) {
        return std::tie(p.strip, p.left) < std::tie(q.strip, q.left);
    });
    std::vector<QRect> rects;
    // The rectangles of the strip before, to carry down those that the next continues.
    std::vector<std::size_t> above, here;
    auto area = [](const Piece& p) {
        return static_cast<qint64>(p.right - p.left + 1) * (p.bottom - p.top + 1);
    };
    auto close = [&](const Piece& p) {
        const QRect r(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
        // Both lists run left to right: a rectangle of the strip above that ends where this
        // one begins, over the same columns, grows down instead.
        for (const std::size_t i : above) {
            QRect& a = rects[i];
            if (a.left() == r.left() && a.right() == r.right() && a.bottom() + 1 == r.top()) {
                a.setBottom(r.bottom());
                here.push_back(i);
                return;
            }
        }
        here.push_back(rects.size());
        rects.push_back(r);
    };
    for (std::size_t i = 0; i < pieces.size();) {
        const int strip = pieces[i].strip;
        Piece open = pieces[i++];
        for (; i < pieces.size() && pieces[i].strip == strip; ++i) {
            const Piece& p = pieces[i];
            const Piece joined{strip, open.left, std::max(open.right, p.right),
                               std::min(open.top, p.top), std::max(open.bottom, p.bottom)};
            // Pieces that overlap are always joined: the rectangles of a strip then lie side
            // by side and never over each other.
            if (p.left <= open.right + 1 || area(joined) - area(open) - area(p) <= kJoinPixels) {
                open = joined;
                continue;
            }
            close(open);
            open = p;
        }
        close(open);
        // A strip carries on only what the strip right above it ended with.
        if (i < pieces.size() && pieces[i].strip == strip + 1)
            above.swap(here);
        else
            above.clear();
        here.clear();
    }
    return rects;
}

namespace {

// The first and last byte in which two runs of `n` bytes differ, or {-1, -1}.
std::pair<int, int> differingSpan(const uchar* a, const uchar* b, int n) {
    // Most tiles looked at did not change: tell that at once.
    if (std::memcmp(a, b, n) == 0)
        return {-1, -1};
    int first = 0;
    while (first < n && a[first] == b[first])
        ++first;
    if (first == n)
        return {-1, -1};
    int last = n - 1;
    while (a[last] == b[last])
        --last;
    return {first, last};
}

// A rectangle grows down its block column while it stays no wider than this, or than twice
// the widest change in it: a steep line makes narrow rectangles, a flat one wide ones.
constexpr int kNarrowestBand = 8;

} // namespace

std::vector<QRect> changedBands(const QImage& before, const QImage& after,
                                const DirtyTiles& dirty) {
    std::vector<QRect> rects;
    if (before.size() != after.size() || after.isNull() || dirty.rows() != after.height())
        return rects;
    const int width = after.width();
    constexpr int kBlock = DirtyTiles::kBlockWidth;

    for (int k = 0; k < dirty.blocks(); ++k) {
        const int blockLeft = k * kBlock, blockWidth = std::min(kBlock, width - blockLeft);
        const auto [firstRow, lastRow] = dirty.columnRows(k);
        bool open = false;
        int top = 0, left = 0, right = 0, widest = 0;
        auto close = [&](int endRow) {
            rects.emplace_back(blockLeft + left, top, right - left + 1, endRow - top);
            open = false;
        };
        for (int y = firstRow; y <= lastRow; ++y) {
            std::pair<int, int> span{-1, -1};
            if (dirty.looked(y, k))
                span = differingSpan(before.constScanLine(y) + blockLeft,
                                     after.constScanLine(y) + blockLeft, blockWidth);
            if (span.first < 0) {
                if (open)
                    close(y);
                continue;
            }
            const int spanWidth = span.second - span.first + 1;
            if (open) {
                const int l = std::min(left, span.first), r = std::max(right, span.second);
                if (r - l + 1 <= std::max(kNarrowestBand, 2 * std::max(widest, spanWidth))) {
                    left = l;
                    right = r;
                    widest = std::max(widest, spanWidth);
                    continue;
                }
                close(y);
            }
            open = true;
            top = y;
            left = span.first;
            right = span.second;
            widest = spanWidth;
        }
        if (open)
            close(lastRow + 1);
    }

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
