// Brush lettering: a word is a list of brush movements through hand-placed points. The brush
// lays a round dab of ink every half pixel along a smooth curve through them; the dab swells
// on downstrokes and thins on upstrokes, as a loaded brush does, and tapers where it lands and
// lifts. A little seeded unevenness per letter and per stroke keeps it from looking typeset.

#include "Lettering.h"

#include "Seeded.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace corvalo::pictures {
namespace {

constexpr double kSlant = 0.20;           // forward lean, in x per unit of height
constexpr double kCondense = 0.8;         // brush scripts run narrow
constexpr double kDabSpacing = 0.5;       // canvas pixels between dabs of ink, at any scale
constexpr double kSmoothing = 5.0;        // pixels over which the stroke width eases
constexpr double kLandLength = 8.0;       // pixels over which the brush presses down
constexpr double kLiftLength = 18.0;      // pixels over which it lifts off
constexpr double kDryStrokeLength = 60.0; // shorter strokes never run dry
constexpr double kThinnestStreak = 0.4;   // pixels

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

// Centripetal Catmull-Rom through p1..p2; the centripetal form never overshoots into loops
// where knots crowd together, which a hand-placed outline does at tight turns.
QPointF catmullRom(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double u) {
    const double t1 = std::sqrt(distance(p0, p1)) + 1e-6;
    const double t2 = t1 + std::sqrt(distance(p1, p2)) + 1e-6;
    const double t3 = t2 + std::sqrt(distance(p2, p3)) + 1e-6;
    const double t = t1 + (t2 - t1) * u;
    const QPointF a1 = (t1 - t) / t1 * p0 + t / t1 * p1;
    const QPointF a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const QPointF a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const QPointF b1 = (t2 - t) / t2 * a1 + t / t2 * a2;
    const QPointF b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

double smoothStep(double edge, double x) {
    const double u = std::clamp(x / edge, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

// Slow wobble of the hand's pressure along a stroke, between -1 and 1, over design pixels.
struct Wobble {
    double phase[3];
    explicit Wobble(Seeded& rng) {
        for (double& p : phase) {
            p = rng.uniform(0.0, 6.2832);
        }
    }
    double at(double s) const {
        return 0.5 * std::sin(s / 9.0 + phase[0]) + 0.3 * std::sin(s / 23.0 + phase[1]) +
               0.2 * std::sin(s / 61.0 + phase[2]);
    }
};

std::vector<double> arcLengths(const std::vector<QPointF>& path) {
    std::vector<double> lengths(path.size(), 0.0);
    for (std::size_t i = 1; i < path.size(); ++i) {
        lengths[i] = lengths[i - 1] + distance(path[i - 1], path[i]);
    }
    return lengths;
}

// Ink width at each point: from the direction of travel (down is thick), eased so that a
// sharp turn does not snap the width.
std::vector<double> directionWidths(const std::vector<QPointF>& path, double thick, double thin,
                                    double pixelScale) {
    std::vector<double> widths(path.size(), thin);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const QPointF from = path[i == 0 ? 0 : i - 1];
        const QPointF to = path[std::min(i + 1, path.size() - 1)];
        const double length = distance(from, to);
        const double down = length > 0.0 ? (to.y() - from.y()) / length : 0.0;
        widths[i] = thin + (thick - thin) * std::pow((down + 1.0) / 2.0, 1.3);
    }
    const auto reach = static_cast<std::ptrdiff_t>(kSmoothing * pixelScale / kDabSpacing);
    std::vector<double> eased(widths.size());
    const auto count = static_cast<std::ptrdiff_t>(widths.size());
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, i - reach);
        const std::ptrdiff_t hi = std::min(count - 1, i + reach);
        double sum = 0.0;
        for (std::ptrdiff_t j = lo; j <= hi; ++j) {
            sum += widths[static_cast<std::size_t>(j)];
        }
        eased[static_cast<std::size_t>(i)] = sum / static_cast<double>(hi - lo + 1);
    }
    return eased;
}

std::vector<double> brushWidths(const std::vector<QPointF>& path, const BrushStroke& stroke,
                                double pixelScale, Seeded& rng) {
    std::vector<double> widths = directionWidths(path, stroke.thick, stroke.thin, pixelScale);
    const std::vector<double> lengths = arcLengths(path);
    const double total = lengths.empty() ? 0.0 : lengths.back();
    const Wobble wobble(rng);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const double s = lengths[i];
        const double land = 0.45 + 0.55 * smoothStep(kLandLength * pixelScale, s);
        const double lift = 0.15 + 0.85 * smoothStep(kLiftLength * pixelScale, total - s);
        widths[i] *= land * lift * (1.0 + 0.09 * wobble.at(s / pixelScale));
    }
    return widths;
}

// The hand's unevenness: each letter sits a little high or low and leans a little, each
// stroke carries a little more or less ink, and no point lands quite where it was aimed.
std::vector<BrushStroke> unevenStrokes(std::vector<BrushStroke> strokes, Seeded& rng) {
    int letters = 0;
    for (const BrushStroke& stroke : strokes) {
        letters = std::max(letters, stroke.letter + 1);
    }
    std::vector<QPointF> centre(static_cast<std::size_t>(letters));
    std::vector<int> knotCount(static_cast<std::size_t>(letters), 0);
    for (const BrushStroke& stroke : strokes) {
        for (QPointF knot : stroke.knots) {
            centre[static_cast<std::size_t>(stroke.letter)] += knot;
            ++knotCount[static_cast<std::size_t>(stroke.letter)];
        }
    }
    std::vector<QTransform> lean(static_cast<std::size_t>(letters));
    for (std::size_t i = 0; i < lean.size(); ++i) {
        const QPointF pivot = centre[i] / std::max(1, knotCount[i]);
        lean[i].translate(pivot.x(), pivot.y() + rng.uniform(-2.5, 2.5));
        lean[i].rotate(rng.uniform(-2.0, 2.0));
        lean[i].translate(-pivot.x(), -pivot.y());
    }
    for (BrushStroke& stroke : strokes) {
        const QTransform& letterLean = lean[static_cast<std::size_t>(stroke.letter)];
        const double ink = rng.uniform(0.92, 1.08);
        stroke.thick *= ink;
        stroke.thin *= rng.uniform(0.9, 1.1);
        for (QPointF& knot : stroke.knots) {
            knot = letterLean.map(knot) + QPointF(rng.uniform(-0.7, 0.7), rng.uniform(-0.7, 0.7));
        }
    }
    return strokes;
}

// Slant, then scale and centre so that the ink fills the box.
QTransform fitInto(const std::vector<BrushStroke>& strokes, const QRectF& box) {
    const QTransform slant(kCondense, 0.0, -kSlant, 1.0, 0.0, 0.0);
    QRectF bounds;
    for (const BrushStroke& stroke : strokes) {
        for (QPointF knot : stroke.knots) {
            const QPointF at = slant.map(knot);
            const double r = stroke.thick / 2.0;
            bounds |= QRectF(at.x() - r, at.y() - r, 2.0 * r, 2.0 * r);
        }
    }
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform fit;
    fit.translate(box.center().x(), box.center().y());
    fit.scale(scale, scale);
    fit.translate(-bounds.center().x(), -bounds.center().y());
    return slant * fit;
}

void paintDabs(QPainter& painter, const std::vector<QPointF>& path,
               const std::vector<double>& widths) {
    QPainterPath dabs;
    dabs.setFillRule(Qt::WindingFill);
    for (std::size_t i = 0; i < path.size(); ++i) {
        dabs.addEllipse(path[i], widths[i] / 2.0, widths[i] / 2.0);
    }
    painter.fillPath(dabs, Qt::black);
}

QPointF normalAt(const std::vector<QPointF>& path, std::size_t i) {
    const QPointF from = path[i == 0 ? 0 : i - 1];
    const QPointF to = path[std::min(i + 1, path.size() - 1)];
    const double length = distance(from, to);
    return length > 0.0 ? QPointF(from.y() - to.y(), to.x() - from.x()) / length : QPointF();
}

// Where the brush runs dry towards the lift, single bristles stop leaving ink: thin pale
// streaks along the stroke that open up towards its end.
void paintDryBristles(QPainter& painter, const std::vector<QPointF>& path,
                      const std::vector<double>& widths, double pixelScale, Seeded& rng) {
    const std::vector<double> lengths = arcLengths(path);
    const double total = lengths.empty() ? 0.0 : lengths.back();
    if (total < kDryStrokeLength * pixelScale || !rng.chance(0.7)) {
        return;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    const int bristles = rng.between(2, 4);
    for (int b = 0; b < bristles; ++b) {
        const double across = rng.uniform(-0.36, 0.36);
        const double dryFrom = total * rng.uniform(0.72, 0.86);
        const double spread = rng.uniform(0.10, 0.18);
        for (std::size_t i = 1; i < path.size(); ++i) {
            if (lengths[i] < dryFrom) {
                continue;
            }
            const double dryness = (lengths[i] - dryFrom) / (total - dryFrom);
            const QPointF shiftA = normalAt(path, i - 1) * (across * widths[i - 1]);
            const QPointF shiftB = normalAt(path, i) * (across * widths[i]);
            QColor gap(0, 0, 0);
            gap.setAlphaF(static_cast<float>(std::min(1.0, 3.0 * dryness)));
            const double opening = widths[i] * spread * std::sqrt(dryness);
            painter.setPen(QPen(gap, std::max(kThinnestStreak * pixelScale, opening), Qt::SolidLine,
                                Qt::FlatCap));
            painter.drawLine(path[i - 1] + shiftA, path[i] + shiftB);
        }
    }
    painter.restore();
}

} // namespace

std::vector<QPointF> curveThrough(const std::vector<QPointF>& knots, double spacing) {
    if (knots.size() < 2) {
        return knots;
    }
    std::vector<QPointF> ends = knots;
    ends.insert(ends.begin(), 2.0 * knots.front() - knots[1]);
    ends.push_back(2.0 * knots.back() - knots[knots.size() - 2]);
    std::vector<QPointF> path{knots.front()};
    for (std::size_t i = 1; i + 2 < ends.size(); ++i) {
        const double chord = distance(ends[i], ends[i + 1]);
        const int steps = std::max(2, static_cast<int>(std::ceil(chord / spacing)));
        for (int step = 1; step <= steps; ++step) {
            const double u = static_cast<double>(step) / steps;
            path.push_back(catmullRom(ends[i - 1], ends[i], ends[i + 1], ends[i + 2], u));
        }
    }
    return path;
}

QImage brushInk(const std::vector<BrushStroke>& strokes, QSize canvas, const QRectF& box,
                std::uint64_t seed, double pixelScale) {
    Seeded rng(seed);
    const std::vector<BrushStroke> uneven = unevenStrokes(strokes, rng);
    const QTransform toBox = fitInto(uneven, box);
    const double scale = std::sqrt(std::abs(toBox.determinant()));
    QImage ink(canvas, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    QPainter painter(&ink);
    painter.setRenderHint(QPainter::Antialiasing);
    for (BrushStroke stroke : uneven) {
        for (QPointF& knot : stroke.knots) {
            knot = toBox.map(knot);
        }
        stroke.thick *= scale;
        stroke.thin *= scale;
        const std::vector<QPointF> path = curveThrough(stroke.knots, kDabSpacing);
        const std::vector<double> widths = brushWidths(path, stroke, pixelScale, rng);
        paintDabs(painter, path, widths);
        if (stroke.endsInTheOpen) {
            paintDryBristles(painter, path, widths, pixelScale, rng);
        }
    }
    return ink;
}

QRect inkBounds(const QImage& ink) {
    QRect bounds;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            if (qAlpha(ink.pixel(x, y)) > 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace corvalo::pictures
