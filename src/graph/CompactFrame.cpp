#include "graph/CompactFrame.h"

#include "graph/PixelCanvas.h"
#include "platform/MemoryRelease.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvalo {

namespace {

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
        QRgb pixel = toRgb(i & compact::kGrid ? model.gridColour : model.background);
        for (int s = 0; s < kSeriesCount; ++s)
            if (i & compact::traceBit(s))
                pixel |= toRgb(model.traces[s].colour);
        table[i] = pixel;
    }
    return table;
}

const ColourTable& ColourTableCache::tableFor(const PlotModel& model, QRgb border) {
    Key key{{}, model.gridColour, model.background, border};
    for (int s = 0; s < kSeriesCount; ++s)
        key.traces[s] = model.traces[s].colour;
    if (key_ != key) {
        key_ = key;
        table_ = compactColourTable(model, border);
    }
    return table_;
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

namespace {

// The columns in which drawLine() can put pixels of a line within some rows: from where the
// line between its pixel ends crosses the first row to where it crosses the last, and as far
// sideways as its width, its square ends and the rounding of its steps take it. A flat line
// (`slope` being the columns a row) lays its width across its rows, and reaches further
// sideways for it.
class LineColumns {
public:
    LineColumns(const QLine& ends, int width) : ends_(ends) {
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
        // Rounded down and up by truncating: the columns lie well within an int, and this runs
        // for every strip a line crosses.
        const double low = std::min(xa, xb), high = std::max(xa, xb);
        const int lowInt = static_cast<int>(low), highInt = static_cast<int>(high);
        return {lowInt - (low < lowInt ? 1 : 0) - reach_,
                highInt + (high > highInt ? 1 : 0) + reach_};
    }

private:
    QLine ends_;
    double slope_ = 0;
    int reach_ = 0;
};

// A line between pixel ends: drawn at whole pixels it touches what the ends named.
void drawEnds(CompactCanvas& canvas, const QLine& l, int width, std::uint8_t bit,
              CompactCanvas::Mode mode) {
    canvas.drawLine(l, width, bit, mode);
}

// Adds a line's pixels to the bands; returns the rectangle that holds them inside `clip`.
QRect addEnds(FrameBands& bands, const QLine& l, int width, const QRect& clip) {
    return bands.addLine(l, width, clip);
}

} // namespace

CompactFrame::TraceLines CompactFrame::linesOf(const Trace& trace, const FrameGeometry& g) {
    TraceLines lines;
    lines.width = trace.width;
    // A trace's segments meet end to end: where one begins at the position the one before
    // ended, that end's pixel is taken, not worked out again.
    const LineSegment* before = nullptr;
    for (int i = 0; i < kSegmentCount; ++i) {
        const LineSegment& l = trace.segments[i];
        lines.visible[i] = isDrawn(l);
        if (!lines.visible[i]) {
            before = nullptr;
            continue;
        }
        const QPoint start = before && before->x2 == l.x1 && before->y2 == l.y1
                                 ? lines.ends[i - 1].p2()
                                 : endPixel(g.at(l.x1), g.at(l.y1));
        lines.ends[i] = QLine(start, endPixel(g.at(l.x2), g.at(l.y2)));
        before = &l;
    }
    return lines;
}

void CompactFrame::update(const PlotModel& model, const FrameGeometry& g) {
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
        changed_ = FrameBands(); // as large as the last size's lines made it
        std::vector<int>().swap(erasedBefore_);
    }

    // The border lies over the traces: they are drawn inside it only.
    const QRect inside = frame_.rect().adjusted(g.border, g.border, -g.border, -g.border);
    bands_.clear();
    changed_.clear();
    for (int s = 0; s < kSeriesCount; ++s) {
        const TraceLines now = linesOf(model.traces[s], g);
        if (drawnValid_) {
            redrawTrace(s, now, inside);
        } else {
            CompactCanvas canvas(frame_);
            canvas.setClip(inside);
            for (int i = 0; i < kSegmentCount; ++i)
                if (now.visible[i])
                    drawEnds(canvas, now.ends[i], now.width, compact::traceBit(s),
                             CompactCanvas::Mode::Merge);
        }
        drawn_[s] = now;
    }
    if (drawnValid_)
        bands_ = changed_.bands();
    else
        bands_.push_back(frame_.rect());
    drawnValid_ = true;
}

void CompactFrame::redrawTrace(int series, const TraceLines& now, const QRect& inside) {
    // A line with the same ends and width as before lies on the pixels it had: a flat trace's
    // lines, which scroll onto the pixels they had, are left as they are.
    const TraceLines& was = drawn_[series];
    std::array<bool, kSegmentCount> moved{};
    bool anyMoved = false, anyKept = false;
    for (int i = 0; i < kSegmentCount; ++i) {
        moved[i] = was.visible[i] != now.visible[i] ||
                   (was.visible[i] && (was.width != now.width || was.ends[i] != now.ends[i]));
        anyMoved = anyMoved || moved[i];
        anyKept = anyKept || (now.visible[i] && !moved[i]);
    }
    if (!anyMoved)
        return;

    CompactCanvas canvas(frame_);
    canvas.setClip(inside);
    const std::uint8_t bit = compact::traceBit(series);
    // The columns that an erased line covered, counted so that a line that stayed can tell
    // at once whether an erasure took pixels of its own away. Only those from the first
    // erased column to the last are counted (left of them none was covered, right of them
    // all that were): a trace of which a few lines moved costs a few columns, not the frame's.
    std::array<std::pair<int, int>, kSegmentCount> spans;
    int spanCount = 0, first = frame_.width(), last = -1;
    for (int i = 0; i < kSegmentCount; ++i) {
        if (!moved[i] || !was.visible[i])
            continue;
        drawEnds(canvas, was.ends[i], was.width, bit, CompactCanvas::Mode::Erase);
        const QRect erased = addEnds(changed_, was.ends[i], was.width, inside);
        // A trace all of whose lines moved, as a moving one's do, has no line to ask them.
        if (erased.isEmpty() || !anyKept)
            continue;
        spans[static_cast<std::size_t>(spanCount++)] = {erased.left(), erased.right() + 1};
        first = std::min(first, erased.left());
        last = std::max(last, erased.right() + 1);
    }
    erasedBefore_.resize(static_cast<std::size_t>(frame_.width()) + 1);
    if (spanCount > 0)
        std::fill(&erasedBefore_[first], &erasedBefore_[last] + 1, 0);
    for (int k = 0; k < spanCount; ++k) {
        ++erasedBefore_[spans[k].first];
        --erasedBefore_[spans[k].second];
    }
    // From the starts and ends of the erased spans to the number of erasing lines over each
    // column, then to how many columns left of each one were covered.
    int over = 0, covered = 0;
    for (int x = first; x <= last; ++x) {
        over += erasedBefore_[x];
        erasedBefore_[x] = covered;
        covered += over > 0 ? 1 : 0;
    }
    const auto coveredBefore = [&](int x) {
        return x <= first ? 0 : x > last ? covered : erasedBefore_[x];
    };
    for (int i = 0; i < kSegmentCount; ++i) {
        if (!now.visible[i])
            continue;
        const QLine& l = now.ends[i];
        if (!moved[i]) {
            const QRect kept = lineBounds(l, now.width, inside);
            if (kept.isEmpty() || coveredBefore(kept.right() + 1) == coveredBefore(kept.left()))
                continue;
        } else {
            addEnds(changed_, l, now.width, inside);
        }
        drawEnds(canvas, l, now.width, bit, CompactCanvas::Mode::Merge);
    }
}

void FrameBands::clear() {
    for (int s = 0; s < stripsUsed_; ++s)
        strips_[static_cast<std::size_t>(s)].clear();
    stripsUsed_ = 0;
    count_ = 0;
}

void FrameBands::addPiece(int strip, int left, int right, int top, int bottom) {
    if (left > right || top > bottom)
        return;
    if (strip >= stripsUsed_) {
        stripsUsed_ = strip + 1;
        if (strips_.size() < static_cast<std::size_t>(stripsUsed_))
            strips_.resize(static_cast<std::size_t>(stripsUsed_));
    }
    strips_[static_cast<std::size_t>(strip)].push_back({left, right, top, bottom});
    ++count_;
}

void FrameBands::addRect(const QRect& rect) {
    for (int top = rect.top(); top <= rect.bottom();) {
        const int bottom = std::min(rect.bottom(), (top / kStripRows + 1) * kStripRows - 1);
        addPiece(top / kStripRows, rect.left(), rect.right(), top, bottom);
        top = bottom + 1;
    }
}

QRect FrameBands::addLine(const QLine& ends, int width, const QRect& clip) {
    const QRect bounds = lineBounds(ends, width, clip);
    if (bounds.isEmpty())
        return bounds;
    // Most lines of a frame lie within one strip: they are one piece, their bounds.
    const int firstStrip = bounds.top() / kStripRows;
    if (bounds.bottom() / kStripRows == firstStrip) {
        addPiece(firstStrip, bounds.left(), bounds.right(), bounds.top(), bounds.bottom());
        return bounds;
    }
    const LineColumns columns(ends, width);
    const bool oneStrip = bounds.height() <= kStripRows || columns.level();
    for (int top = bounds.top(); top <= bounds.bottom();) {
        const int bottom = std::min(bounds.bottom(), (top / kStripRows + 1) * kStripRows - 1);
        int left = bounds.left(), right = bounds.right();
        if (!oneStrip) {
            const auto [from, to] = columns.within(top, bottom);
            left = std::max(left, from);
            right = std::min(right, to);
        }
        addPiece(top / kStripRows, left, right, top, bottom);
        top = bottom + 1;
    }
    return bounds;
}

void FrameBands::sortByLeft(Piece* first, Piece* last, Piece* scratch) {
    // A strip's pieces come in a few runs already in order, left to right or right to left:
    // each trace adds the lines it erased and then those it drew, one after the other. The
    // runs are found and merged, as many passes as it takes halving them.
    const auto before = [](const Piece& p, const Piece& q) { return p.left < q.left; };
    const std::ptrdiff_t count = last - first;
    if (count < 2)
        return;
    constexpr int kMostRuns = 64;
    std::array<std::ptrdiff_t, kMostRuns + 1> runs{};
    int runCount = 0;
    for (std::ptrdiff_t i = 0; i < count;) {
        if (runCount == kMostRuns) { // pieces in no order to speak of
            std::sort(first, last, before);
            return;
        }
        runs[static_cast<std::size_t>(runCount++)] = i;
        std::ptrdiff_t j = i + 1;
        if (j < count && before(first[j], first[i])) {
            while (j < count && before(first[j], first[j - 1]))
                ++j;
            std::reverse(first + i, first + j);
        } else {
            while (j < count && !before(first[j], first[j - 1]))
                ++j;
        }
        i = j;
    }
    runs[static_cast<std::size_t>(runCount)] = count;
    Piece* from = first;
    Piece* to = scratch;
    while (runCount > 1) {
        int merged = 0;
        for (int r = 0; r < runCount; r += 2) {
            const auto at = [&](int k) { return runs[static_cast<std::size_t>(k)]; };
            const std::ptrdiff_t a = at(r), b = at(r + 1), c = at(std::min(r + 2, runCount));
            std::merge(from + a, from + b, from + b, from + c, to + a, before);
            runs[static_cast<std::size_t>(merged++)] = a;
        }
        runs[static_cast<std::size_t>(merged)] = count;
        runCount = merged;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + count, first);
}

std::vector<QRect> FrameBands::bands() const {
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
    for (int s = 0; s < stripsUsed_; ++s) {
        std::vector<Piece>& pieces = strips_[static_cast<std::size_t>(s)];
        // A strip carries on only what the strip right above it ended with.
        if (pieces.empty()) {
            above.clear();
            continue;
        }
        // In order of left edge. Of pieces that begin at the same column, the one that comes
        // first decides whether they join the rectangle before them (the cost of a join counts
        // their heights): either order covers the same pixels without overlap.
        scratch_.resize(pieces.size());
        sortByLeft(pieces.data(), pieces.data() + pieces.size(), scratch_.data());
        Piece open = pieces.front();
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            const Piece joined{open.left, std::max(open.right, p.right), std::min(open.top, p.top),
                               std::max(open.bottom, p.bottom)};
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
        above.swap(here);
        here.clear();
    }
    return rects;
}

void compactToRgb(const QImage& frame, const ColourTable& table, const QRect& rect,
                  std::uint32_t* out) {
    if (rect.isEmpty())
        return;
    // Everything the loop reads is held in locals: a store through `out` could otherwise
    // change, as far as the compiler knows, the rectangle and the table, and each pixel
    // would load them again.
    const ColourTable colours = table;
    const std::size_t width = static_cast<std::size_t>(rect.width());
    const qsizetype stride = frame.bytesPerLine();
    const uchar* row = frame.constScanLine(rect.top()) + rect.left();
    constexpr int kMask = compact::kColours - 1;
    for (int rows = rect.height(); rows > 0; --rows, row += stride, out += width) {
        std::size_t x = 0;
        for (; x + 4 <= width; x += 4) {
            out[x] = colours[row[x] & kMask];
            out[x + 1] = colours[row[x + 1] & kMask];
            out[x + 2] = colours[row[x + 2] & kMask];
            out[x + 3] = colours[row[x + 3] & kMask];
        }
        for (; x < width; ++x)
            out[x] = colours[row[x] & kMask];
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

} // namespace corvalo
