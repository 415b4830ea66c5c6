// The big parts of the board have fixed places, as on a real board; traces, vias and the small
// parts are strewn by the seeded generator into the room left between them.

#include "MainBoard.h"

#include "BoardParts.h"
#include "Seeded.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace corvalo::pictures {
namespace {

using namespace board;

// Parts already on the board, so that strewn parts do not land on them.
class Occupied {
public:
    // The rectangle is kept as given, so a caller that wants more room round a part than the 3
    // units isFree adds must widen it first.
    void add(const QRectF& rect) { rects_.push_back(rect); }
    // Tests against every recorded rectangle grown by 3 units a side; with nothing recorded the
    // answer is yes. Merely touching does not count as overlap: the socket is recorded up to x =
    // 120, so a part starting at x = 123 is free.
    bool isFree(const QRectF& rect) const {
        return std::none_of(rects_.begin(), rects_.end(), [&](const QRectF& taken) {
            return taken.adjusted(-3, -3, 3, 3).intersects(rect);
        });
    }

private:
    std::vector<QRectF> rects_;
};

// These places are in units of `size` but do not move with it. The layout reaches x = 395 and y =
// 269 at the lower right mounting hole, so a smaller size cuts parts off.
const QRectF kSocket(26, 40, 88, 88);
const QRectF kNorthBridge(164, 66, 42, 42);
const QRectF kSouthBridge(172, 150, 34, 34);
const QRectF kBios(244, 148, 12, 32);
const QPointF kBattery(292, 226);
constexpr double kBatteryRadius = 15.0;

// Slots are 8 wide at a pitch of 14, leaving 6 between neighbours; slot 3 spans x = 360 to 368,
// short of the power connector at 380.
QRectF memorySlot(int i) {
    return QRectF(318 + i * 14, 34, 8, 160);
}
// Slot 2 spans y = 242 to 251, and all three end at x = 240.
QRectF expansionSlot(int i) {
    return QRectF(26, 206 + i * 18, 214, 9);
}

// Most ends are worked out from the parts' rectangles and follow them when they move; the plain
// numbers must be moved by hand. Buses are not recorded as occupied, so strewn parts may sit on
// them.
void paintBuses(QPainter& painter) {
    // Processor to north bridge, north bridge to the memory, and on down to the south bridge
    // and the slots, as the signals run on a real board.
    paintTraceBus(painter, {kSocket.right() + 6, 70}, {kNorthBridge.left() - 4, 84}, 8, 3.0, false);
    // Runs from (210, 80) to (315, 110), stopping 3 short of the first memory slot.
    paintTraceBus(painter, {kNorthBridge.right() + 4, 80}, {memorySlot(0).left() - 3, 110}, 10, 3.0,
                  false);
    paintTraceBus(painter, {185, kNorthBridge.bottom() + 4}, {189, kSouthBridge.top() - 4}, 6, 3.0,
                  true);
    paintTraceBus(painter, {kSouthBridge.left() - 4, 172}, {140, 200}, 6, 3.0, false);
    paintTraceBus(painter, {kSouthBridge.right() + 4, 166}, {kBios.left() - 4, 160}, 5, 3.0, false);
    paintTraceBus(painter, {70, kSocket.bottom() + 14}, {110, 200}, 7, 3.0, true);
    // Slot 0 has its centre at x = 322 and its foot at y = 194, so its bus runs from (322, 198) to
    // (302, 262).
    for (int i = 0; i < 4; ++i) {
        paintTraceBus(painter, {memorySlot(i).center().x(), memorySlot(i).bottom() + 4},
                      {memorySlot(i).center().x() - 20, 262}, 3, 2.5, true);
    }
}

// These are the first draws from the generator that all later steps share, so changing either
// count also moves the capacitors, chips and small parts.
void paintWandering(QPainter& painter, QSize size, Seeded& rng) {
    for (int i = 0; i < 70; ++i) {
        const QPointF start(rng.uniform(0, size.width()), rng.uniform(0, size.height()));
        paintWanderingTrace(painter, start, rng);
    }
    for (int i = 0; i < 120; ++i) {
        paintVia(painter, {rng.uniform(0, size.width()), rng.uniform(0, size.height())});
    }
}

// Records each part as it paints it, often with a margin, but never asks whether the room is free:
// fixed parts are kept apart only by their numbers.
void paintFixedParts(QPainter& painter, Occupied& occupied, Seeded& rng) {
    const QRectF backPanel(8, 0, 150, 16);
    paintBackPanel(painter, backPanel, rng);
    occupied.add(backPanel);
    paintProcessorSocket(painter, kSocket);
    occupied.add(kSocket.adjusted(0, 0, 6, 12));
    paintQuadChip(painter, kNorthBridge, 12);
    occupied.add(kNorthBridge.adjusted(-3, -3, 3, 3));
    paintQuadChip(painter, kSouthBridge, 10);
    occupied.add(kSouthBridge.adjusted(-3, -3, 3, 3));
    paintDualChip(painter, kBios, 8);
    occupied.add(kBios.adjusted(-3, 0, 3, 0));
    for (int i = 0; i < 4; ++i) {
        paintMemorySlot(painter, memorySlot(i));
        occupied.add(memorySlot(i).adjusted(-1, -3, 1, 3));
    }
    // One colour for each expansion slot, indexed by the loop below; another slot needs another
    // entry here.
    const QColor slotColours[] = {{0x3a, 0x2a, 0x1e}, {0xee, 0xea, 0xde}, {0xee, 0xea, 0xde}};
    for (int i = 0; i < 3; ++i) {
        paintExpansionSlot(painter, expansionSlot(i), slotColours[i]);
        occupied.add(expansionSlot(i));
    }
    paintCoinCell(painter, kBattery, kBatteryRadius);
    // The cell is recorded as the square round its circle, x = 277 to 307 and y = 211 to 241.
    occupied.add(QRectF(kBattery.x() - kBatteryRadius, kBattery.y() - kBatteryRadius,
                        2 * kBatteryRadius, 2 * kBatteryRadius));
    const QRectF power(380, 40, 14, 66);
    paintPowerConnector(painter, power);
    occupied.add(power);
}

void paintCornerHoles(QPainter& painter, Occupied& occupied) {
    // Holes are recorded but not tested, so a hole that is moved must be checked by hand against
    // the fixed parts.
    for (const QPointF at : {QPointF(172, 16), QPointF(388, 14), QPointF(12, 262),
                             QPointF(300, 130), QPointF(388, 262), QPointF(140, 140)}) {
        paintMountingHole(painter, at);
        occupied.add(QRectF(at.x() - 7, at.y() - 7, 14, 14));
    }
}

// Throws capacitors at random and keeps those that land on free room. The limit of 600 tries ends
// the loop on a crowded board, which then carries fewer than 22. A failed try uses up random
// numbers too, so moving a fixed part can change everything strewn after it.
void strewCapacitors(QPainter& painter, QSize size, Occupied& occupied, Seeded& rng) {
    for (int placed = 0, tries = 0; placed < 22 && tries < 600; ++tries) {
        const double radius = rng.uniform(3.5, 6.5);
        // The centre stays 8 units from the sides and the foot, so even the largest radius, 6.5,
        // keeps 1.5 units clear of the edge.
        const QPointF at(rng.uniform(8, size.width() - 8), rng.uniform(20, size.height() - 8));
        const QRectF room(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius);
        if (occupied.isFree(room)) {
            paintCapacitor(painter, at, radius);
            occupied.add(room);
            ++placed;
        }
    }
}

// The chips take their places first, while there are still wide gaps; the small parts then fill
// what is left.
void strewChipsAndParts(QPainter& painter, QSize size, Occupied& occupied, Seeded& rng) {
    for (int placed = 0, tries = 0; placed < 10 && tries < 400; ++tries) {
        const bool upright = rng.chance(0.4);
        const QSizeF chip =
            upright ? QSizeF(9, rng.uniform(16, 26)) : QSizeF(rng.uniform(16, 26), 9);
        // The 30 units held back at the right and the foot cover the longest chip, 26, and leave
        // at least 4 to the edge.
        const QRectF body(
            QPointF(rng.uniform(6, size.width() - 30), rng.uniform(22, size.height() - 30)), chip);
        // Margins add up: 3 round this chip, 3 recorded round an earlier one and 3 from isFree
        // keep two chips 9 units apart.
        if (occupied.isFree(body.adjusted(-3, -3, 3, 3))) {
            // The last argument follows the chip's length, cut to a whole number: 16 gives 4, and
            // lengths close to 26 give 7.
            paintDualChip(painter, body,
                          static_cast<int>((upright ? chip.height() : chip.width()) / 3.5));
            occupied.add(body.adjusted(-3, -3, 3, 3));
            ++placed;
        }
    }
    for (int placed = 0, tries = 0; placed < 90 && tries < 1500; ++tries) {
        const bool upright = rng.chance(0.5);
        const QSizeF part = upright ? QSizeF(2.5, 5) : QSizeF(5, 2.5);
        const QRectF body(
            QPointF(rng.uniform(4, size.width() - 8), rng.uniform(18, size.height() - 6)), part);
        // Tested without a margin of its own, so small parts may stand as close as 3 units to each
        // other.
        if (occupied.isFree(body)) {
            paintSmallPart(painter, body, rng);
            occupied.add(body);
            ++placed;
        }
    }
}

// Runs after everything else, so no part covers a label; label room is not recorded, so a label
// may be printed across a strewn part.
void paintLabels(QPainter& painter) {
    paintSilkLabel(painter, {kNorthBridge.left(), kNorthBridge.top() - 6}, QStringLiteral("U12"));
    paintSilkLabel(painter, {kSouthBridge.left(), kSouthBridge.bottom() + 10},
                   QStringLiteral("U14"));
    paintSilkLabel(painter, {kBios.left() - 2, kBios.bottom() + 10}, QStringLiteral("BIOS"));
    for (int i = 0; i < 4; ++i) {
        paintSilkLabel(painter, {memorySlot(i).left(), memorySlot(i).bottom() + 11},
                       QStringLiteral("M%1").arg(i));
    }
    for (int i = 0; i < 3; ++i) {
        paintSilkLabel(painter, {expansionSlot(i).right() + 4, expansionSlot(i).bottom()},
                       QStringLiteral("SLOT%1").arg(i + 1));
    }
}

} // namespace

// All painting is done in units of `size` and the painter's scale turns them into pixels: 400 x
// 275 at scale 2 gives 800 x 550. Random places are drawn from `size` too, so the scale does not
// shift them.
QImage drawMainBoard(QSize size, std::uint64_t seed, int scale) {
    Seeded rng(seed);
    QImage image(size * scale, QImage::Format_RGB32);
    image.fill(kSolderMask);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (scale != 1)
        painter.scale(scale, scale);
    // Traces and vias go down first so that the parts cover them.
    paintWandering(painter, size, rng);
    paintBuses(painter);
    // Created only now, so traces do not block parts. The fixed parts and holes must be recorded
    // before anything is strewn.
    Occupied occupied;
    paintFixedParts(painter, occupied, rng);
    paintCornerHoles(painter, occupied);
    strewCapacitors(painter, size, occupied, rng);
    strewChipsAndParts(painter, size, occupied, rng);
    paintLabels(painter);
    return image;
}

} // namespace corvalo::pictures
