/*
 * Paints flat board parts straight onto the caller's QPainter, building each one from back to
 * front so that later shapes cover earlier ones. Chip legs go through paintPinRow, bus lines
 * through busLine and printed text through paintSilkLabel, while the Seeded generator passed in
 * supplies the random sizes, turns and colours. Nothing is kept between calls except the painter's
 * own pen, brush and font, which these functions change and do not restore. Each one therefore
 * sets the pen or brush it needs before drawing, and callers must do the same afterwards.
 */
#include "BoardParts.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace corvalo::pictures::board {
namespace {

const QColor kCopper{0x3c, 0x8c, 0x55};
const QColor kPad{0xc8, 0xa8, 0x5a};
const QColor kSilk{0xe6, 0xec, 0xe4};
const QColor kChipBody{0x24, 0x24, 0x26};
const QColor kPin{0xb4, 0xb4, 0xae};
const QColor kHole{0x10, 0x18, 0x12};

// A 45-degree bend shifted by this much per unit of offset keeps parallel lines equally spaced
// through the bend (tan 22.5 degrees).
constexpr double kBendShift = 0.41421356;

// Uses neither the painter's pen nor its brush, so it can come before or between the steps that
// set them.
void fillRect(QPainter& painter, const QRectF& rect, const QColor& colour) {
    painter.fillRect(rect, colour);
}

// One line of a bus in its own frame, where the bus runs along x and bends once by 45 degrees.
QPolygonF busLine(QPointF from, QPointF to, double offset) {
    const double rise = to.y() - from.y();
    const double sign = rise < 0 ? -1.0 : 1.0;
    // Centres the diagonal between the ends: from (0, 0) to (100, 40) it starts at x = 30 and ends
    // at x = 70. The run along x must be at least as long as the rise, or the bend would fall
    // before the start and the line would double back.
    const double bendAt = from.x() + (to.x() - from.x() - std::abs(rise)) / 2.0;
    // With the same ends and an offset of 10 the bend moves from 30 to about 25.86, which keeps
    // the diagonals 10 apart when measured square to them. A bus that goes towards smaller y needs
    // the opposite shift, hence the sign.
    const double shifted = bendAt - sign * kBendShift * offset;
    QPolygonF line;
    line << QPointF(from.x(), from.y() + offset) << QPointF(shifted, from.y() + offset)
         << QPointF(shifted + std::abs(rise), to.y() + offset) << QPointF(to.x(), to.y() + offset);
    return line;
}

// `first` is the top left corner of the first pin, not its centre, and `step` leads from one pin
// to the next. A count of zero draws nothing.
void paintPinRow(QPainter& painter, QPointF first, QPointF step, QSizeF pin, int count) {
    for (int i = 0; i < count; ++i) {
        const QPointF at = first + step * i;
        fillRect(painter, QRectF(at, pin), kPin);
    }
}

} // namespace

void paintTraceBus(QPainter& painter, QPointF from, QPointF to, int lines, double pitch,
                   bool vertical) {
    // A vertical bus is a horizontal one seen in a mirror across the diagonal.
    const QTransform flip = vertical ? QTransform(0, 1, 1, 0, 0, 0) : QTransform();
    // Swapping x and y is its own inverse, so the same transform takes the ends into the bus frame
    // and the finished lines back out of it.
    const QPointF localFrom = flip.map(from);
    const QPointF localTo = flip.map(to);
    painter.setPen(QPen(kCopper, 1.1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < lines; ++i) {
        // Spreads the lines evenly about the line from `from` to `to`: four lines at pitch 3 get
        // offsets -4.5, -1.5, 1.5 and 4.5.
        const double offset = (i - (lines - 1) / 2.0) * pitch;
        painter.drawPolyline(flip.map(busLine(localFrom, localTo, offset)));
    }
}

void paintWanderingTrace(QPainter& painter, QPointF start, Seeded& rng) {
    int heading = rng.between(0, 7); // in eighths of a turn
    QPolygonF route;
    route << start;
    QPointF at = start;
    const int legs = rng.between(2, 4);
    for (int leg = 0; leg < legs; ++leg) {
        const double angle = heading * 0.78539816;
        at += QPointF(std::cos(angle), std::sin(angle)) * rng.uniform(8.0, 40.0);
        route << at;
        // Adding 7 modulo 8 is a turn back by one eighth without going negative, so each leg bends
        // 45 degrees from the last, to either side: heading 0 becomes 1 or 7.
        heading = (heading + (rng.chance(0.5) ? 1 : 7)) % 8;
    }
    painter.setPen(
        QPen(kCopper, rng.chance(0.3) ? 1.8 : 1.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawPolyline(route);
    // Comes after the line so that the pad covers its end.
    paintVia(painter, route.back());
}

void paintVia(QPainter& painter, QPointF at) {
    // Without a pen the radii below are the exact drawn sizes; an outline would widen both
    // circles.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPad);
    painter.drawEllipse(at, 1.8, 1.8);
    painter.setBrush(kHole);
    painter.drawEllipse(at, 0.7, 0.7);
}

void paintQuadChip(QPainter& painter, const QRectF& body, int pinsPerSide) {
    // The pitch comes from the width alone and is used on all four sides, so the body is expected
    // to be square. One more gap than there are pins leaves a full pitch free at each corner.
    const double pitch = body.width() / (pinsPerSide + 1);
    const QSizeF across(3.0, pitch * 0.5);
    const QSizeF along(pitch * 0.5, 3.0);
    // Pins are half a pitch wide, so starting a quarter early centres the first one a full pitch
    // from the corner. With a width of 40 and 9 pins the pitch is 4, the first pin covers 3 to 5
    // and the last is centred at 36.
    const double first = pitch - pitch * 0.25;
    // The pins lie wholly outside `body`, 3 units deep on every side, so the chip takes up more
    // room than the rectangle passed in.
    paintPinRow(painter, body.topLeft() + QPointF(-3.0, first), {0, pitch}, across, pinsPerSide);
    paintPinRow(painter, body.topRight() + QPointF(0.0, first), {0, pitch}, across, pinsPerSide);
    paintPinRow(painter, body.topLeft() + QPointF(first, -3.0), {pitch, 0}, along, pinsPerSide);
    paintPinRow(painter, body.bottomLeft() + QPointF(first, 0.0), {pitch, 0}, along, pinsPerSide);
    fillRect(painter, body, kChipBody);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x50, 0x50, 0x54));
    painter.drawEllipse(body.topLeft() + QPointF(5, 5), 1.6, 1.6);
    paintSilkLabel(painter, body.center() + QPointF(-body.width() * 0.3, 2), QStringLiteral("82C"));
}

void paintDualChip(QPainter& painter, const QRectF& body, int pinsPerSide) {
    // The pins go along the two longer sides; a square body counts as lying and gets them at top
    // and bottom.
    const bool upright = body.height() > body.width();
    const double length = upright ? body.height() : body.width();
    // Each pin has a cell of its own here and sits in the middle half of it: a length of 40 with
    // 10 pins gives cells of 4, the first pin covering 1 to 3.
    const double pitch = length / pinsPerSide;
    if (upright) {
        const QSizeF pin(2.5, pitch * 0.5);
        paintPinRow(painter, body.topLeft() + QPointF(-2.5, pitch * 0.25), {0, pitch}, pin,
                    pinsPerSide);
        paintPinRow(painter, body.topRight() + QPointF(0, pitch * 0.25), {0, pitch}, pin,
                    pinsPerSide);
    } else {
        const QSizeF pin(pitch * 0.5, 2.5);
        paintPinRow(painter, body.topLeft() + QPointF(pitch * 0.25, -2.5), {pitch, 0}, pin,
                    pinsPerSide);
        paintPinRow(painter, body.bottomLeft() + QPointF(pitch * 0.25, 0), {pitch, 0}, pin,
                    pinsPerSide);
    }
    fillRect(painter, body, kChipBody);
    // The notch marks pin 1.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSolderMask.darker(150));
    // Centred on the short edge itself, at the top of an upright chip and at the left of a lying
    // one.
    const QPointF notch =
        upright ? QPointF(body.center().x(), body.top()) : QPointF(body.left(), body.center().y());
    painter.drawEllipse(notch, 2.0, 2.0);
}

void paintSmallPart(QPainter& painter, const QRectF& body, Seeded& rng) {
    const bool upright = body.height() > body.width();
    // Each metal end takes 22 percent of the longer side, so a part 10 long has ends of 2.2 and
    // 5.6 of body showing between them.
    const double cap = (upright ? body.height() : body.width()) * 0.22;
    fillRect(painter, body, rng.chance(0.5) ? QColor(0x20, 0x20, 0x20) : QColor(0xa8, 0x8a, 0x60));
    const QRectF endA = upright ? QRectF(body.left(), body.top(), body.width(), cap)
                                : QRectF(body.left(), body.top(), cap, body.height());
    const QRectF endB =
        upright ? endA.translated(0, body.height() - cap) : endA.translated(body.width() - cap, 0);
    fillRect(painter, endA, kPin);
    fillRect(painter, endB, kPin);
}

void paintCapacitor(QPainter& painter, QPointF centre, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1c, 0x28, 0x5a));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(0xc6, 0xc8, 0xcc));
    // The smaller disc leaves a blue rim of 22 percent of the radius, the edge of the sleeve seen
    // from above.
    painter.drawEllipse(centre, radius * 0.78, radius * 0.78);
    // The vent scored into the can's top.
    painter.setPen(QPen(QColor(0x70, 0x74, 0x7a), 0.8));
    const double arm = radius * 0.5;
    painter.drawLine(centre + QPointF(-arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre + QPointF(0, -arm), centre + QPointF(0, arm));
}

void paintCoinCell(QPainter& painter, QPointF centre, double radius) {
    // The pen straddles the outline, so the cell reaches 1 unit beyond `radius`.
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.0));
    painter.setBrush(QColor(0xb8, 0xbc, 0xc0));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(0xe0, 0xe2, 0xe4), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius * 0.7, radius * 0.7);
    paintSilkLabel(painter, centre + QPointF(-4, 2), QStringLiteral("+"));
}

void paintProcessorSocket(QPainter& painter, const QRectF& body) {
    fillRect(painter, body, QColor(0xe4, 0xdc, 0xc2));
    const QRectF field = body.adjusted(6, 6, -6, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6a, 0x62, 0x50));
    const int holes = 18;
    // Eighteen holes span 17 gaps, the outer ones centred on the field's edges: a body 63 wide has
    // a field of 51 and a step of 3. Rows use the same step, so the body should be square.
    const double step = field.width() / (holes - 1);
    for (int row = 0; row < holes; ++row) {
        for (int column = 0; column < holes; ++column) {
            // Leaves out rows and columns 6 to 11, a block of 6 by 6 holes in the middle.
            const bool centreKeptFree = row > 5 && row < 12 && column > 5 && column < 12;
            if (!centreKeptFree) {
                painter.drawEllipse(field.topLeft() + QPointF(column * step, row * step), 0.9, 0.9);
            }
        }
    }
    // The locking lever along one side.
    fillRect(painter, QRectF(body.right() + 2, body.top() + 4, 3, body.height() - 8),
             QColor(0xd8, 0xd0, 0xb8));
    paintSilkLabel(painter, body.bottomLeft() + QPointF(0, 10), QStringLiteral("SOCKET 7"));
}

void paintMemorySlot(QPainter& painter, const QRectF& body) {
    fillRect(painter, body, QColor(0x24, 0x2c, 0x3c));
    fillRect(painter, body.adjusted(2.5, 6, -2.5, -6), QColor(0x0c, 0x10, 0x18));
    // Latches at both ends.
    const QColor latch(0xe8, 0xe8, 0xe2);
    // Each latch reaches 3 units past its end of the slot and 2 into it, and stands out 1 on
    // either side.
    fillRect(painter, QRectF(body.left() - 1, body.top() - 3, body.width() + 2, 5), latch);
    fillRect(painter, QRectF(body.left() - 1, body.bottom() - 2, body.width() + 2, 5), latch);
}

void paintExpansionSlot(QPainter& painter, const QRectF& body, QColor colour) {
    fillRect(painter, body, colour);
    // Keeps the middle 30 percent of the height, so the groove scales with the slot while its end
    // margins stay at 4.
    const QRectF groove = body.adjusted(4, body.height() * 0.35, -4, -body.height() * 0.35);
    fillRect(painter, groove, colour.darker(300));
    // The key that stops a card going in backwards.
    fillRect(painter, QRectF(body.left() + body.width() * 0.7, groove.top(), 2.5, groove.height()),
             colour);
}

void paintBackPanel(QPainter& painter, const QRectF& area, Seeded& rng) {
    double left = area.left();
    // Stops once no more than 14 units remain, so the last port, cut off at the right edge, is
    // still at least as wide as the narrowest one drawn.
    while (left < area.right() - 14) {
        const double width = rng.uniform(14.0, 30.0);
        const QRectF port(left, area.top(), std::min(width, area.right() - left), area.height());
        fillRect(painter, port, QColor(0xa8, 0xac, 0xb2));
        fillRect(painter, port.adjusted(3, 3, -3, -5), QColor(0x3a, 0x3e, 0x46));
        // Advances by the full width even when the port was cut short, which carries `left` past
        // the edge and ends the loop.
        left += width + rng.uniform(3.0, 8.0);
    }
}

void paintPowerConnector(QPainter& painter, const QRectF& body) {
    fillRect(painter, body, QColor(0xf0, 0xee, 0xe6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9a, 0x98, 0x90));
    // Only whole rows are drawn: a height of 62 gives 10 rows, the last covering 56 to 60 from the
    // top.
    const int rows = static_cast<int>(body.height() / 6);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 2; ++column) {
            painter.drawRect(QRectF(body.left() + 2 + column * (body.width() / 2),
                                    body.top() + 2 + row * 6, body.width() / 2 - 4, 4));
        }
    }
}

void paintMountingHole(QPainter& painter, QPointF centre) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPad);
    painter.drawEllipse(centre, 6.5, 6.5);
    // The light disc leaves a ring of pad 3 units wide.
    painter.setBrush(QColor(0xf4, 0xf4, 0xf0));
    painter.drawEllipse(centre, 3.5, 3.5);
}

void paintSilkLabel(QPainter& painter, QPointF at, const QString& text) {
    QFont font(QStringLiteral("Liberation Sans"));
    // A size in pixels, unlike one in points, does not vary with the device's resolution.
    font.setPixelSize(6);
    painter.setFont(font);
    painter.setPen(kSilk);
    // `at` is the left end of the text's baseline, so the letters stand above it and callers shift
    // it themselves to centre a label.
    painter.drawText(at, text);
}

} // namespace corvalo::pictures::board
