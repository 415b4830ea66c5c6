/*
 * Draws red pointers and yellow boxes onto a copy of a picture and reduces the result to an
 * indexed image. For each pointer, annotate calls paintPointer, which takes the start from
 * leavingPoint and the end from nearestOnRing or nearestOnRect. The pen and the empty brush are
 * set once in annotate, and paintPointer relies on them.
 */
#include "Callouts.h"

#include "Quantize.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvalo::pictures {
namespace {

const QColor kBoxFill(255, 255, 128);
const QColor kPointer(255, 0, 0);
constexpr int kPointerWidth = 2;
constexpr double kRingStretch = 1.2; // the ring's long axis against the part's length
constexpr double kRingMargin = 2;
// Keeps lines away from the box's corners.
constexpr double kCornerClearance = 4;
constexpr int kRingSteps = 720;

// The point of the ellipse in `ring` nearest to `from`, found by walking round it.
QPointF nearestOnRing(const QRectF& ring, QPointF from) {
    QPointF best = ring.center();
    double bestDistance = 1e18;
    // Half-degree steps: on a ring with a long radius of 62, neighbouring points are at most about
    // 0.54 pixels apart.
    for (int step = 0; step < kRingSteps; ++step) {
        const double angle = 2 * M_PI * step / kRingSteps;
        const QPointF point(ring.center().x() + ring.width() / 2 * std::cos(angle),
                            ring.center().y() + ring.height() / 2 * std::sin(angle));
        const double distance = std::hypot(point.x() - from.x(), point.y() - from.y());
        if (distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best;
}

QPointF nearestOnRect(const QRectF& rect, QPointF from) {
    // A point already inside the rectangle comes back unchanged, which makes the line to it zero
    // long.
    return {std::clamp(from.x(), rect.left(), rect.right()),
            std::clamp(from.y(), rect.top(), rect.bottom())};
}

Side facingSide(const QRectF& box, QPointF target) {
    // Above and below are tested first, so a part up and to the left gets the top edge. One whose
    // centre lies inside the box falls through to the right.
    if (target.y() < box.top())
        return Side::Top;
    if (target.y() > box.bottom())
        return Side::Bottom;
    return target.x() < box.left() ? Side::Left : Side::Right;
}

void paintPointer(QPainter& painter, const QRect& box, const Pointer& pointer) {
    const QPointF start = leavingPoint(QRectF(box), pointer);
    if (pointer.ringed) {
        const QRectF ring = ringAround(pointer.target);
        painter.drawLine(start, nearestOnRing(ring, start));
        painter.drawEllipse(ring);
    } else {
        painter.drawLine(start, nearestOnRect(pointer.target, start));
    }
}

} // namespace

QRectF ringAround(const QRectF& target) {
    const bool wide = target.width() >= target.height();
    const double along = (wide ? target.width() : target.height()) / 2;
    const double across = (wide ? target.height() : target.width()) / 2;
    // The added margin keeps `major` above `along` even for an empty target, so the root below
    // never reaches zero.
    const double major = along * kRingStretch + kRingMargin;
    // Solves the ellipse equation for a curve through the target's corners: a part of 100 by 20
    // gives a major radius of 62 and a minor one of about 16.9.
    const double minor = across / std::sqrt(1 - (along / major) * (along / major));
    const QPointF radii = wide ? QPointF(major, minor) : QPointF(minor, major);
    return {target.center() - radii, target.center() + radii};
}

QPointF leavingPoint(const QRectF& box, const Pointer& pointer) {
    const QPointF centre = pointer.target.center();
    const Side side = pointer.side == Side::Facing ? facingSide(box, centre) : pointer.side;
    const bool horizontalEdge = side == Side::Top || side == Side::Bottom;
    const double lo = (horizontalEdge ? box.left() : box.top()) + kCornerClearance;
    const double hi = (horizontalEdge ? box.right() : box.bottom()) - kCornerClearance;
    const double across = horizontalEdge ? centre.x() : centre.y();
    // On a box from x = 10 to 110 the usable edge runs from 14 to 106, so `along` 0.25 gives 37.
    // The clamp needs an edge at least 8 long, or its limits would cross.
    const double at =
        pointer.along >= 0 ? lo + pointer.along * (hi - lo) : std::clamp(across, lo, hi);
    switch (side) {
    case Side::Top:
        return {at, box.top()};
    case Side::Bottom:
        return {at, box.bottom()};
    case Side::Left:
        return {box.left(), at};
    // Facing has been resolved above, so just Right arrives here.
    default:
        return {box.right(), at};
    }
}

QImage annotate(QImage picture, const std::vector<Callout>& callouts) {
    // QPainter cannot paint on an indexed image, so the picture must come in another format and a
    // result cannot be fed back in.
    QPainter painter(&picture);
    // Smoothed edges would blend red into the picture and add many colours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kPointer, kPointerWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (const Callout& callout : callouts)
        for (const Pointer& pointer : callout.pointers)
            paintPointer(painter, callout.box, pointer);
    // No edge: the texts fill their boxes to the sides, and an edge would crowd them.
    for (const Callout& callout : callouts)
        painter.fillRect(callout.box, kBoxFill);
    // Painting must be finished before the image is handed on.
    painter.end();
    // The picture held at most 256 - kCalloutColours colours before, so this keeps each exactly.
    return withFewColours(picture, 256);
}

} // namespace corvalo::pictures
