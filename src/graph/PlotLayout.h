#pragma once

#include "graph/PlotModel.h"
#include "ui/ProgramLocale.h"
#include "ui/Twips.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace corvalo {

// Where every part of the main window goes for one outer window size, in twips.
struct PlotLayout {
    static constexpr int kPercentLabels = 11;
    static constexpr int kElapsedLabels = 6;

    TwipRect plotArea;
    TwipRect labelStrip;
    PlotScale scale;
    std::array<double, kPercentLabels> percentLabelTops{};
    std::array<bool, kPercentLabels> percentLabelShown{};
    double axisTitleTop = 0;
    std::array<TwipPoint, kElapsedLabels> elapsedLabels{};
    double buttonTop = 0;
    double buttonWidth = 0;
    // Settings, Help, Close.
    std::array<double, 3> buttonLefts{};
};

// The plot area's design size in twips, at which both scales are 1.
constexpr double kDesignPlotWidth = 5055;
constexpr double kDesignPlotHeight = 2055;

// The scale values of a plot area of the given size in twips.
PlotScale plotScaleFor(double plotWidth, double plotHeight);

// Smallest outer size that still gets a layout; below it the previous layout stays.
constexpr double kMinimumLayoutWidth = 1275;
constexpr double kMinimumLayoutHeight = 1000;

// The layout for a main window of the given outer size, or nothing when the window is
// minimised or too small to hold a plot.
std::optional<PlotLayout> computePlotLayout(double outerWidth, double outerHeight, bool minimised);

// Shows or hides the grid. Shown, it is laid out for the plot of `current`, the last layout,
// when there has been one: lines that a hidden grid kept through resizes, or that still stand
// at their design places, belong to a plot of another size.
void SetGridShown(PlotModel& model, bool visible, const std::optional<PlotLayout>& current);

// Which percent labels show at a plot height: fewer as the plot gets shorter.
std::array<bool, PlotLayout::kPercentLabels> percentLabelVisibility(double plotHeight);

// The elapsed time that `periods` sampling periods of `periodMs` span, in seconds, as the
// axis shows it: up to 15 significant digits, no trailing zeros, no grouping.
QString elapsedCaption(int periodMs, int periods, const QLocale& locale = programLocale());

// A number of seconds written as the elapsed-time axis writes them.
QString secondsText(double seconds, const QLocale& locale = QLocale::system());

} // namespace corvalo
