#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <vector>

namespace corvalo::pictures {

// One movement of the brush: the points its tip passes through, in order, and how wide it lays
// ink on a downstroke (thick) and on an upstroke (thin). A stroke that ends in the open may run
// dry towards its end; one that ends inside other ink must not, or the streaks would cut it.
struct BrushStroke {
    int letter;
    double thick;
    double thin;
    std::vector<QPointF> knots;
    bool endsInTheOpen = false;
};

// The word Corvalo in a brush script, drawn as an upright hand would letter it, in a design
// space with the baseline at y = 0 and the small letters 60 units high.
std::vector<BrushStroke> corvaloStrokes();

// A smooth curve through the knots, as points about `spacing` apart.
std::vector<QPointF> curveThrough(const std::vector<QPointF>& knots, double spacing);

// The strokes in black ink on a transparent picture of `canvas` size, after the hand's
// unevenness (seeded, so repeatable), slanted and scaled so that they fill `box`. The brush's
// own lengths (how far it eases, presses down, lifts off) are `pixelScale` canvas pixels to
// each pixel of the picture's design size, so that a larger canvas letters the same word
// more finely, not a different one.
QImage brushInk(const std::vector<BrushStroke>& strokes, QSize canvas, const QRectF& box,
                std::uint64_t seed, double pixelScale = 1);

// The smallest rectangle holding every pixel that carries ink.
QRect inkBounds(const QImage& ink);

} // namespace corvalo::pictures
