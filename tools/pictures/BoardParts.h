#pragma once

#include "Seeded.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

// The parts of a computer main board seen from straight above, each drawn at the place given.
namespace corvalo::pictures::board {

// Copper runs and the holes that join the layers.
void paintTraceBus(QPainter& painter, QPointF from, QPointF to, int lines, double pitch,
                   bool vertical);
void paintWanderingTrace(QPainter& painter, QPointF start, Seeded& rng);
void paintVia(QPainter& painter, QPointF at);

// Packages.
void paintQuadChip(QPainter& painter, const QRectF& body, int pinsPerSide);
void paintDualChip(QPainter& painter, const QRectF& body, int pinsPerSide);
void paintSmallPart(QPainter& painter, const QRectF& body, Seeded& rng);
void paintCapacitor(QPainter& painter, QPointF centre, double radius);
void paintCoinCell(QPainter& painter, QPointF centre, double radius);

// Sockets, slots and connectors.
void paintProcessorSocket(QPainter& painter, const QRectF& body);
void paintMemorySlot(QPainter& painter, const QRectF& body);
void paintExpansionSlot(QPainter& painter, const QRectF& body, QColor colour);
void paintBackPanel(QPainter& painter, const QRectF& area, Seeded& rng);
void paintPowerConnector(QPainter& painter, const QRectF& body);
void paintMountingHole(QPainter& painter, QPointF centre);

// White printing on the board.
void paintSilkLabel(QPainter& painter, QPointF at, const QString& text);

inline const QColor kSolderMask{0x1d, 0x5c, 0x36};

} // namespace corvalo::pictures::board
