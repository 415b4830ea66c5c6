/*
 * Draws straight lines, filled rectangles and frames directly into a QImage's memory, in 32-bit or
 * one-byte pixels. drawLine() drops a line outside the clip, fills horizontal and vertical ones as
 * rectangles, and sends a slanted one to walk(), which writes through bare pointers, or to
 * walkClipped(), which passes each span through fillRect(). Both walkers step by the same error
 * count, so a line covers the same pixels whichever of them runs, and an Erase under one clip
 * matches a draw under another.
 */
#include "graph/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvalo {

// Rounds the ends just as drawLine() does before measuring, so the rectangle fits the pixels drawn
// and not the unrounded positions.
QRect lineBounds(double x1, double y1, double x2, double y2, int width, const QRect& clip) {
    return lineBounds(linePixelEnds(x1, y1, x2, y2), width, clip);
}

template <typename Pixel> BasicPixelCanvas<Pixel>::BasicPixelCanvas(QImage& image) {
    // An image that could not be allocated, or of another depth, takes no drawing.
    if (image.isNull() || image.depth() != 8 * static_cast<int>(sizeof(Pixel)))
        return;
    // bits() gives the image a copy of its own if it shares its pixels, so this comes before any
    // drawing. The canvas keeps the bare pointer: the image must outlive it and keep its buffer.
    bits_ = reinterpret_cast<Pixel*>(image.bits());
    width_ = image.width();
    height_ = image.height();
    // Rows are padded to four bytes, so the stride can exceed the width: a one-byte image 101
    // pixels wide has rows 104 pixels apart.
    stride_ = image.bytesPerLine() / static_cast<qsizetype>(sizeof(Pixel));
    clip_ = image.rect();
}

template <typename Pixel> void BasicPixelCanvas<Pixel>::setClip(const QRect& clip) {
    // Replaces the previous clip rather than narrowing it. The cut to the image is what lets the
    // drawing code test against the clip alone.
    clip_ = clip.intersected(QRect(0, 0, width_, height_));
}

template <typename Pixel>
template <typename BasicPixelCanvas<Pixel>::Mode M>
inline void BasicPixelCanvas<Pixel>::put(Pixel* p, Pixel pixel) {
    if constexpr (M == Mode::Merge)
        *p |= pixel;
    else if constexpr (M == Mode::Erase)
        *p &= static_cast<Pixel>(~pixel);
    else
        *p = pixel;
}

template <typename Pixel> void BasicPixelCanvas<Pixel>::fill(Pixel pixel) {
    fillRect(clip_.left(), clip_.top(), clip_.right(), clip_.bottom(), pixel, Mode::Copy);
}

template <typename Pixel>
void BasicPixelCanvas<Pixel>::fillRect(int left, int top, int right, int bottom, Pixel pixel,
                                       Mode mode) {
    left = std::max(left, clip_.left());
    top = std::max(top, clip_.top());
    right = std::min(right, clip_.right());
    bottom = std::min(bottom, clip_.bottom());
    // Also the way out for a canvas that took no image: its default clip runs from 0 to -1, so the
    // null pixel pointer is never used.
    if (left > right || top > bottom)
        return;
    Pixel* row = bits_ + top * stride_;
    for (int y = top; y <= bottom; ++y, row += stride_) {
        if (mode == Mode::Merge)
            for (int x = left; x <= right; ++x)
                row[x] |= pixel;
        else if (mode == Mode::Erase)
            for (int x = left; x <= right; ++x)
                row[x] &= static_cast<Pixel>(~pixel);
        else
            std::fill(row + left, row + right + 1, pixel);
    }
}

template <typename Pixel>
template <typename BasicPixelCanvas<Pixel>::Mode M>
void BasicPixelCanvas<Pixel>::walk(int x, int y, int xEnd, int yEnd, int width, Pixel pixel) {
    const int dx = std::abs(xEnd - x), dy = std::abs(yEnd - y);
    const qsizetype stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? stride_ : -stride_;
    // Same split as `before` in drawLine(): width 4 starts one pixel before the centre line and
    // ends two after it. The caller has checked that the full width fits the clip, as nothing here
    // does.
    const int across = -(width - 1) / 2;
    // The span of a thin line is its one pixel: most lines of a plot are thin, and they step
    // without a loop across.
    if (dx >= dy) {
        Pixel* p = bits_ + (y + across) * stride_ + x;
        if (width == 1)
            walkSpans<M, Span::Dot>(p, dx, dy, stepX, stepY, width, pixel);
        else
            walkSpans<M, Span::Column>(p, dx, dy, stepX, stepY, width, pixel);
    } else {
        Pixel* p = bits_ + y * stride_ + x + across;
        if (width == 1)
            walkSpans<M, Span::Dot>(p, dy, dx, stepY, stepX, width, pixel);
        else
            walkSpans<M, Span::Row>(p, dy, dx, stepY, stepX, width, pixel);
    }
}

template <typename Pixel>
template <typename BasicPixelCanvas<Pixel>::Mode M, typename BasicPixelCanvas<Pixel>::Span S>
void BasicPixelCanvas<Pixel>::walkSpans(Pixel* p, int steps, int minor, qsizetype majorStep,
                                        qsizetype minorStep, int width, Pixel pixel) {
    // A thick line is a span across the direction of travel at every step.
    const qsizetype stride = stride_;
    // Starting at half the steps centres the minor moves. From (0,0) to (4,2) the error starts at
    // 2 and the pixels are (0,0), (1,0), (2,1), (3,1), (4,2). As `minor` is at most `steps`, one
    // correction always brings the error back to zero or above.
    int error = steps / 2;
    for (int i = 0; i <= steps; ++i) {
        if constexpr (S == Span::Dot) {
            put<M>(p, pixel);
        } else if constexpr (S == Span::Row) {
            for (int k = 0; k < width; ++k)
                put<M>(p + k, pixel);
        } else {
            Pixel* q = p;
            for (int k = 0; k < width; ++k, q += stride)
                put<M>(q, pixel);
        }
        error -= minor;
        if (error < 0) {
            error += steps;
            p += minorStep;
        }
        p += majorStep;
    }
}

template <typename Pixel>
void BasicPixelCanvas<Pixel>::drawLine(double x1, double y1, double x2, double y2, int width,
                                       Pixel pixel, Mode mode) {
    drawLine(linePixelEnds(x1, y1, x2, y2), width, pixel, mode);
}

template <typename Pixel>
void BasicPixelCanvas<Pixel>::drawLine(const QLine& ends, int width, Pixel pixel, Mode mode) {
    if (!bits_)
        return;
    width = std::max(width, 1);
    const int x1 = ends.x1(), y1 = ends.y1(), x2 = ends.x2(), y2 = ends.y2();
    // An even width puts its extra pixel right of or below the centre. lineBounds() uses the same
    // split; if the two differed, its rectangles would miss pixels drawn here.
    const int before = (width - 1) / 2, after = width / 2;
    const int left = std::min(x1, x2) - before, right = std::max(x1, x2) + after;
    const int top = std::min(y1, y2) - before, bottom = std::max(y1, y2) + after;
    if (right < clip_.left() || left > clip_.right() || bottom < clip_.top() ||
        top > clip_.bottom())
        return;

    // Grid lines and flat stretches of a trace are rectangles.
    if (x1 == x2 || y1 == y2) {
        // A line whose ends coincide comes here too and becomes a square of the line's width.
        fillRect(left, top, right, bottom, pixel, mode);
        return;
    }
    if (left >= clip_.left() && right <= clip_.right() && top >= clip_.top() &&
        bottom <= clip_.bottom()) {
        if (mode == Mode::Merge)
            walk<Mode::Merge>(x1, y1, x2, y2, width, pixel);
        else if (mode == Mode::Erase)
            walk<Mode::Erase>(x1, y1, x2, y2, width, pixel);
        else
            walk<Mode::Copy>(x1, y1, x2, y2, width, pixel);
    } else {
        walkClipped(x1, y1, x2, y2, width, pixel, mode);
    }
    // Square ends close the notches where a thick line meets the next at an angle.
    if (width > 1) {
        fillRect(x1 - before, y1 - before, x1 + after, y1 + after, pixel, mode);
        fillRect(x2 - before, y2 - before, x2 + after, y2 + after, pixel, mode);
    }
}

template <typename Pixel>
void BasicPixelCanvas<Pixel>::walkClipped(int x, int y, int xEnd, int yEnd, int width, Pixel pixel,
                                          Mode mode) {
    const int dx = std::abs(xEnd - x), dy = std::abs(yEnd - y);
    const int stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int before = (width - 1) / 2, after = width / 2;
    const int steps = xMajor ? dx : dy;
    int error = steps / 2;
    // Walks the whole line, even the part outside the clip, so that the error count on entering it
    // is the one walk() would have. The cost follows the line's length, not its visible part.
    for (int i = 0; i <= steps; ++i) {
        if (xMajor)
            fillRect(x, y - before, x, y + after, pixel, mode);
        else
            fillRect(x - before, y, x + after, y, pixel, mode);
        error -= xMajor ? dy : dx;
        if (error < 0) {
            error += steps;
            (xMajor ? y : x) += xMajor ? stepY : stepX;
        }
        (xMajor ? x : y) += xMajor ? stepX : stepY;
    }
}

template <typename Pixel> void BasicPixelCanvas<Pixel>::drawFrame(Pixel pixel, int thickness) {
    // The bands include their last pixel, hence one less: thickness 2 on a width of 100 fills
    // columns 98 and 99 at the right. The corners are filled twice, which Copy makes harmless.
    const int t = std::max(thickness, 1) - 1;
    fillRect(0, 0, width_ - 1, t, pixel, Mode::Copy);
    fillRect(0, height_ - 1 - t, width_ - 1, height_ - 1, pixel, Mode::Copy);
    fillRect(0, 0, t, height_ - 1, pixel, Mode::Copy);
    fillRect(width_ - 1 - t, 0, width_ - 1, height_ - 1, pixel, Mode::Copy);
}

// The member bodies are in this file, so a further pixel type needs its own line here to link.
template class BasicPixelCanvas<std::uint32_t>;
template class BasicPixelCanvas<std::uint8_t>;

} // namespace corvalo
