#pragma once

#include "graph/PlotModel.h"

#include <QImage>
#include <QSize>

namespace corvalo {

// Where the plot's twips land in a frame drawn at a device pixel ratio. Lines are drawn one
// device pixel wide per pixel of their width, so they stay crisp at any ratio.
struct FrameGeometry {
    QSize size;     // device pixels
    int border = 1; // width of the border along the edges, device pixels
    double pixelsPerTwip = 0;

    // Both axes are scaled alike and start inside the border.
    double at(float twips) const { return border + twips * pixelsPerTwip; }
};

// The border, in logical pixels; segment coordinates start inside it.
constexpr int kPlotBorderPixels = 1;

FrameGeometry plotFrameGeometry(QSize logicalSize, double devicePixelRatio);

// The whole plot in 32-bit pixels: the background, the grid drawn plainly, the traces from
// back to front with the merge pen, then the border.
void renderPlot(const PlotModel& model, const FrameGeometry& geometry, QRgb border, QImage& image);

} // namespace corvalo
