#pragma once

#include "graph/PlotLayout.h"
#include "graph/PlotModel.h"
#include "graph/PlotRender.h"
#include "graph/SampleValues.h"
#include "ui/Twips.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cmath>
#include <cstring>

// What the tests of the plot's frames share: a plot laid out at a size, a history that moves
// in every way a trace can, and a comparison of two pictures that names the first pixel apart.
namespace corvalo::test {

// The border colour the tests give the ordinary path.
constexpr QRgb kPlotBorder = 0xFFA0A0A0;

// The scale a layout gives a plot of this many pixels.
inline PlotScale scaleFor(QSize logical) {
    return plotScaleFor(logical.width() * twips::perPixel(), logical.height() * twips::perPixel());
}

// A fixed history: every Series moves differently, two by large steps, one gently.
inline double sampleAt(int tick, int series) {
    if (series == VmemSeries)
        return 0.5 + 0.03 * std::sin(tick);
    return std::fmod(0.13 + 0.37 * tick * (series + 1) + 0.05 * series, 1.0);
}

// A history of flat traces, each with a spike now and then: as the spikes scroll, the steep
// lines they leave erase pixels of the flat lines beside them, which stay where they were.
inline double spikyAt(int tick, int series) {
    return (tick + 3 * series) % 7 == 0 ? 0.9 : 0.2 + 0.1 * series;
}

// Empty when both pictures hold the same pixels, else where and how they first differ.
// Rows are compared whole first; only a row that differs is looked at pixel by pixel, so
// that large frames compared after every tick stay cheap.
inline QString firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    const bool sameBytes = a.format() == b.format() && a.depth() % 8 == 0;
    const auto rowBytes = static_cast<std::size_t>(a.width()) * (a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        if (sameBytes && std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) == 0)
            continue;
        // Bytes that differ need not be pixels that differ (the unused byte of RGB32).
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    }
    return {};
}

// The plot as the ordinary paint path draws it.
inline QImage ordinaryFrame(const PlotModel& model, const FrameGeometry& g,
                            QRgb border = kPlotBorder) {
    QImage image;
    renderPlot(model, g, border, image);
    return image;
}

// Copies `rect` of one compact frame into another of the same size: what a screen that was
// sent those bands of the frame holds.
inline void copyRect(const QImage& from, QImage& to, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(to.scanLine(y) + rect.left(), from.constScanLine(y) + rect.left(),
                    static_cast<std::size_t>(rect.width()));
}

} // namespace corvalo::test
