// The program icon at the larger sizes: the same desktop computer as the pixel-by-pixel icons,
// in the same colours, laid out on the same 32-unit plan but drawn at the picture's own size,
// so that each size gets the detail it has room for (grid and three traces on the screen, drive
// slots with their buttons, lamps, single keys) and every edge falls on a whole pixel.

#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>

namespace corvalo::pictures {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kGridGrey = 0xFF323232; // the plot's first-run grid colour
constexpr QRgb kLime = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kCyan = 0xFF00FFFF;

// Lengths on the 32-unit plan of the pixel-by-pixel icon, in pixels of this size.
struct Plan {
    int size;
    int at(double units) const { return static_cast<int>(std::lround(units * size / 32.0)); }
    int line() const { return std::max(1, size / 64); }  // black outlines
    int bevel() const { return std::max(1, size / 32); } // light and shadow edges
    bool large() const { return size >= 128; }
};

QRect span(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A raised face: light on the top and left, shadow on the bottom and right; a sunken one has
// them the other way round.
void bevelled(QPainter& painter, const QRect& area, int bevel, QRgb face, QRgb light, QRgb dark) {
    painter.fillRect(area, QColor::fromRgba(light));
    painter.fillRect(area.adjusted(bevel, bevel, 0, 0), QColor::fromRgba(dark));
    painter.fillRect(area.adjusted(bevel, bevel, -bevel, -bevel), QColor::fromRgba(face));
}

void raisedBox(QPainter& painter, const Plan& plan, const QRect& outer) {
    painter.fillRect(outer, QColor::fromRgba(kBlack));
    const int line = plan.line();
    bevelled(painter, outer.adjusted(line, line, -line, -line), plan.bevel(), kSilver, kWhite,
             kGrey);
}

// A lamp big enough for a rim gets one; a smaller one is just its light.
void lamp(QPainter& painter, const QRect& area, QRgb colour) {
    if (area.width() < 4) {
        painter.fillRect(area, QColor::fromRgba(colour));
        return;
    }
    painter.fillRect(area, QColor::fromRgba(kBlack));
    painter.fillRect(area.adjusted(1, 1, -1, -1), QColor::fromRgba(colour));
}

void button(QPainter& painter, const Plan& plan, const QRect& area) {
    painter.fillRect(area, QColor::fromRgba(kBlack));
    bevelled(painter, area.adjusted(1, 1, -1, -1), std::max(1, plan.size / 128), kSilver, kWhite,
             kGrey);
}

// ---- the monitor ---------------------------------------------------------------------------

struct Trace {
    QRgb colour;
    std::array<QPointF, 11> points; // across the screen, 0..1 from the top
};

// CPU busy and jagged, physical memory steady with a step, virtual memory low and flat: the
// program's own three traces in their first-run colours.
const std::array kTraces{
    Trace{kYellow,
          {{{0.0, 0.52},
            {0.1, 0.30},
            {0.2, 0.46},
            {0.3, 0.24},
            {0.4, 0.40},
            {0.5, 0.16},
            {0.6, 0.36},
            {0.7, 0.22},
            {0.8, 0.46},
            {0.9, 0.28},
            {1.0, 0.36}}}},
    Trace{kCyan,
          {{{0.0, 0.62},
            {0.1, 0.62},
            {0.2, 0.62},
            {0.3, 0.60},
            {0.4, 0.60},
            {0.5, 0.54},
            {0.6, 0.54},
            {0.7, 0.54},
            {0.8, 0.52},
            {0.9, 0.50},
            {1.0, 0.50}}}},
    Trace{kLime,
          {{{0.0, 0.84},
            {0.1, 0.84},
            {0.2, 0.82},
            {0.3, 0.84},
            {0.4, 0.85},
            {0.5, 0.83},
            {0.6, 0.83},
            {0.7, 0.80},
            {0.8, 0.82},
            {0.9, 0.82},
            {1.0, 0.81}}}},
};

void paintGrid(QPainter& painter, const Plan& plan, const QRect& screen) {
    const int width = std::max(1, plan.size / 128);
    const int columns = plan.large() ? 8 : 4;
    const int rows = plan.large() ? 4 : 2;
    const QColor colour = QColor::fromRgba(kGridGrey);
    for (int i = 1; i < columns; ++i) {
        const int x = screen.left() + screen.width() * i / columns;
        painter.fillRect(x, screen.top(), width, screen.height(), colour);
    }
    for (int i = 1; i < rows; ++i) {
        const int y = screen.top() + screen.height() * i / rows;
        painter.fillRect(screen.left(), y, screen.width(), width, colour);
    }
}

void paintTraces(QPainter& painter, const Plan& plan, const QRect& screen) {
    const int width = std::max(1, plan.size / 48);
    // Until the lines are a few pixels wide, smoothing would only blur them; the steps are
    // the drawing there.
    painter.setRenderHint(QPainter::Antialiasing, plan.large());
    const QRectF area = QRectF(screen).adjusted(width, width, -width, -width);
    for (const Trace& trace : kTraces) {
        QPainterPath path;
        for (std::size_t i = 0; i < trace.points.size(); ++i) {
            const QPointF& p = trace.points[i];
            const QPointF point(area.left() + p.x() * area.width(),
                                area.top() + p.y() * area.height());
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(
            QPen(QColor::fromRgba(trace.colour), width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void paintMonitor(QPainter& painter, const Plan& plan) {
    const QRect outer = span(plan.at(4), plan.at(0.5), plan.at(28), plan.at(18.75));
    raisedBox(painter, plan, outer);

    // The screen sits in a sunken frame; the strip beneath holds the lamp and the buttons.
    const int margin = plan.at(2.25);
    const QRect recess(QPoint(outer.left() + margin, outer.top() + margin),
                       QPoint(outer.right() - margin, outer.bottom() - plan.at(3.75)));
    const int bevel = plan.bevel();
    bevelled(painter, recess, bevel, kBlack, kGrey, kWhite);
    const QRect screen = recess.adjusted(bevel, bevel, -bevel, -bevel);
    if (plan.size >= 64)
        paintGrid(painter, plan, screen);
    paintTraces(painter, plan, screen);

    const int strip = recess.bottom() + 1;
    const int stripHeight = outer.bottom() - plan.line() - bevel - strip;
    const int lampSize = std::max(2, plan.size / 24);
    const int lampTop = strip + (stripHeight - lampSize + 1) / 2;
    const int lampLeft = recess.right() - lampSize + 1;
    lamp(painter, QRect(lampLeft, lampTop, lampSize, lampSize), kLime);
    if (plan.large()) {
        // Two adjusting buttons beside the lamp.
        const int button = lampSize + lampSize / 2;
        for (int i = 1; i <= 2; ++i)
            corvalo::pictures::button(
                painter, plan,
                QRect(lampLeft - i * (button + lampSize), lampTop, button, lampSize));
    }
    if (plan.large()) {
        // The maker's plate, left of the screen's foot.
        painter.fillRect(QRect(recess.left(), lampTop, plan.at(5), std::max(2, lampSize / 2)),
                         QColor::fromRgba(kGrey));
    }
}

void paintStand(QPainter& painter, const Plan& plan) {
    const QRect neck = span(plan.at(10), plan.at(18.75), plan.at(22), plan.at(19.75));
    painter.fillRect(neck, QColor::fromRgba(kBlack));
    const int line = plan.line();
    painter.fillRect(neck.adjusted(line, 0, -line, 0), QColor::fromRgba(kGrey));
}

// ---- the system unit -------------------------------------------------------------------------

void paintDriveBay(QPainter& painter, const Plan& plan, const QRect& bay) {
    const int bevel = plan.bevel();
    bevelled(painter, bay, bevel, kSilver, kGrey, kWhite);
    const QRect inside = bay.adjusted(bevel, bevel, -bevel, -bevel);
    const int slotHeight = std::max(1, plan.size / 64);
    const int slotTop = inside.top() + (inside.height() - slotHeight) / 3;
    const int inset = std::max(1, inside.width() / 12);
    painter.fillRect(QRect(inside.left() + inset, slotTop, inside.width() - 2 * inset, slotHeight),
                     QColor::fromRgba(kBlack));
    if (plan.large()) {
        // The eject button under the slot, right.
        const int height = std::max(2, inside.height() / 4);
        button(painter, plan,
               QRect(inside.right() - inset - inside.width() / 5,
                     inside.bottom() - height - inset / 2, inside.width() / 5, height));
    }
}

void paintSystemUnit(QPainter& painter, const Plan& plan) {
    const QRect outer = span(plan.at(1), plan.at(19.75), plan.at(31), plan.at(26));
    raisedBox(painter, plan, outer);
    const int top = outer.top() + plan.at(1.5);
    const int bottom = outer.bottom() - plan.at(1.5) + 1;
    paintDriveBay(painter, plan, span(plan.at(2.75), top, plan.at(13.5), bottom));
    paintDriveBay(painter, plan, span(plan.at(14.5), top, plan.at(25.25), bottom));

    // Power and disk lamps, and under them the power button.
    const int lampSize = std::max(2, plan.size / 24);
    const int lampsLeft = plan.at(26.5);
    lamp(painter, QRect(lampsLeft, top, lampSize, lampSize), kLime);
    lamp(painter, QRect(lampsLeft + lampSize + std::max(1, lampSize / 2), top, lampSize, lampSize),
         kRed);
    if (plan.size >= 64) {
        const int width = 2 * lampSize + std::max(1, lampSize / 2);
        button(painter, plan,
               QRect(lampsLeft, bottom - lampSize - lampSize / 2, width, lampSize + lampSize / 2));
    }
}

// ---- the keyboard ----------------------------------------------------------------------------

// The keyboard is a slab seen a little from above: its far edge is shorter than its near one.
struct Slab {
    int top, bottom, left, right, narrowing;

    int leftAt(int y) const { return left + narrowing * (bottom - y) / std::max(1, bottom - top); }
    int rightAt(int y) const { return right - (leftAt(y) - left); }
};

void paintSlab(QPainter& painter, const Slab& slab, int inset, QRgb colour) {
    for (int y = slab.top + inset; y < slab.bottom - inset; ++y) {
        painter.fillRect(
            QRect(QPoint(slab.leftAt(y) + inset, y), QPoint(slab.rightAt(y) - inset, y)),
            QColor::fromRgba(colour));
    }
}

// Keys stand on the grey of the keyboard's face; from 128 pixels on each has its own bevel.
void paintKey(QPainter& painter, const Plan& plan, const QRect& key, QRgb face) {
    if (plan.large())
        bevelled(painter, key, 1, face, kWhite, kGrey);
    else
        painter.fillRect(key, QColor::fromRgba(face));
}

void paintKeys(QPainter& painter, const Plan& plan, const Slab& slab, int faceBottom) {
    const int rows = plan.size >= 256 ? 4 : (plan.size >= 64 ? 3 : 2);
    const int keysPerRow = plan.size >= 256 ? 15 : plan.large() ? 13 : (plan.size >= 64 ? 10 : 8);
    const int gap = std::max(1, plan.size / 128);
    const int margin = plan.line() + std::max(1, plan.size / 128);
    const int faceTop = slab.top + margin;
    const int rowHeight = (faceBottom - faceTop) / rows;
    for (int row = 0; row < rows; ++row) {
        const int y = faceTop + row * rowHeight;
        const int left = slab.leftAt(y + rowHeight) + margin + gap;
        const int right = slab.rightAt(y + rowHeight) - margin - gap;
        const int pitch = (right - left) / keysPerRow;
        const bool spaceRow = row == rows - 1;
        for (int key = 0; key < keysPerRow; ++key) {
            // The space bar takes the middle of the bottom row.
            const int spaceFrom = keysPerRow / 4;
            const int spaceTo = keysPerRow - keysPerRow / 4;
            if (spaceRow && key > spaceFrom && key < spaceTo)
                continue;
            const int width = spaceRow && key == spaceFrom ? pitch * (spaceTo - spaceFrom) : pitch;
            paintKey(painter, plan, QRect(left + key * pitch, y, width - gap, rowHeight - gap),
                     spaceRow && key == spaceFrom ? kWhite : kSilver);
        }
    }
}

void paintKeyboard(QPainter& painter, const Plan& plan) {
    const Slab slab{plan.at(26.5), plan.size, plan.at(1), plan.at(31) - 1, plan.at(1.5)};
    paintSlab(painter, slab, 0, kBlack);
    paintSlab(painter, slab, plan.line(), kGrey);
    // The case's near edge in front of the keys.
    const int edge = std::max(1, plan.size / 48);
    const int faceBottom = slab.bottom - plan.line() - edge;
    for (int y = faceBottom; y < slab.bottom - plan.line(); ++y) {
        painter.fillRect(QRect(QPoint(slab.leftAt(y) + plan.line(), y),
                               QPoint(slab.rightAt(y) - plan.line(), y)),
                         QColor::fromRgba(kSilver));
    }
    paintKeys(painter, plan, slab, faceBottom);
}

} // namespace

void paintLargeIcon(QPainter& painter, int size) {
    const Plan plan{size};
    paintMonitor(painter, plan);
    paintStand(painter, plan);
    paintSystemUnit(painter, plan);
    paintKeyboard(painter, plan);
}

QImage drawLargeIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLargeIcon(painter, size);
    painter.end();
    return image;
}

} // namespace corvalo::pictures
