#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include <vector>

namespace corvalo::pictures {

// The side of a callout box a pointer leaves from.
enum class Side { Facing, Top, Bottom, Left, Right };

// One part of a picture that a callout points at, in picture pixels: ringed by a red ellipse,
// or touched by the end of a red line. The line leaves the box on `side` (by default the side
// that faces the part) at `along` (0 the start of that side, 1 its end), or straight across
// from the part when `along` is negative.
struct Pointer {
    QRectF target;
    bool ringed = false;
    double along = -1;
    Side side = Side::Facing;
};

// The two kinds of pointer.
inline Pointer lineTo(const QRectF& target, double along = -1, Side side = Side::Facing) {
    return {target, false, along, side};
}
inline Pointer ringRound(const QRectF& target, double along = -1, Side side = Side::Facing) {
    return {target, true, along, side};
}

// An empty yellow box, for a text laid over the picture, and what the text is about.
struct Callout {
    QRect box;
    std::vector<Pointer> pointers;
};

// The smallest ellipse of the ring's proportions that still encloses the part's corners.
QRectF ringAround(const QRectF& target);

// Where a pointer leaves its box.
QPointF leavingPoint(const QRectF& box, const Pointer& pointer);

// How many colours the callouts add at most.
inline constexpr int kCalloutColours = 4;

// Draws the pointers and then the boxes over them, pixel-exact in a handful of colours, as
// annotations drawn by hand on a screen shot look, and returns the result as an indexed
// picture of 256 colours. Places and widths are in the picture's design pixels: a picture of
// a higher device pixel ratio gets them drawn at that ratio. A picture of at most 256 -
// kCalloutColours colours keeps every one of them exactly.
QImage annotate(QImage picture, const std::vector<Callout>& callouts);

} // namespace corvalo::pictures
