/*
 * Turns the main window's outer size into twip positions for the plot, its labels and the buttons.
 * The plot rectangle comes first, as the outer size less fixed margins; the scale, the axis labels
 * and the thinning of the percent labels derive from it, while the buttons hang off the window's
 * right and bottom edges. The grid belongs to the model instead, and is moved here as it is shown,
 * using the last layout handed in.
 */
#include "graph/PlotLayout.h"

namespace corvalo {

namespace {

// The grid's and the percent labels' step at the design size.
constexpr double kDesignGridStep = 200;

// Reads plotArea, which must be set before the call. Indices 0 to 4 run right to left at the
// quarters of the plot's width, with 0 pulled in 100 twips from the right edge.
void placeElapsedLabels(PlotLayout& layout) {
    const TwipRect& plot = layout.plotArea;
    const double numbersTop = plot.top + plot.height - 8;
    layout.elapsedLabels[0] = {plot.left + plot.width - 100, numbersTop};
    layout.elapsedLabels[1] = {plot.left + 0.75 * plot.width, numbersTop};
    layout.elapsedLabels[2] = {plot.left + 0.5 * plot.width, numbersTop};
    layout.elapsedLabels[3] = {plot.left + 0.25 * plot.width, numbersTop};
    layout.elapsedLabels[4] = {plot.left, numbersTop};
    layout.elapsedLabels[5] = {plot.left, plot.top + plot.height + 160};
}

} // namespace

// A plot 10110 twips wide, twice the design width, gives xScale 2 and gridStepX 400.
PlotScale plotScaleFor(double plotWidth, double plotHeight) {
    PlotScale scale;
    scale.plotHeight = plotHeight;
    scale.xScale = static_cast<float>(plotWidth / kDesignPlotWidth);
    scale.yScale = static_cast<float>(plotHeight / kDesignPlotHeight);
    scale.gridStepX = static_cast<float>(kDesignGridStep * scale.xScale);
    scale.gridStepY = static_cast<float>(kDesignGridStep * scale.yScale);
    return scale;
}

// All 11 labels show from 2000 twips up, the six even ones from 1000, and just 0, 5 and 10 below
// that.
std::array<bool, PlotLayout::kPercentLabels> percentLabelVisibility(double plotHeight) {
    std::array<bool, PlotLayout::kPercentLabels> shown{};
    // Runs from the top label down, as the thinning relies on: below 1000 the "50" label is
    // hidden by its own odd step and shown again by the even steps after it.
    for (int c = PlotLayout::kPercentLabels - 1; c >= 0; --c) {
        if (plotHeight < 2000 && c % 2 == 1) {
            shown[c] = false;
        } else if (plotHeight < 1000 && c % 5 != 0) {
            shown[c] = false;
            shown[5] = true;
        } else {
            shown[c] = true;
        }
    }
    return shown;
}

std::optional<PlotLayout> computePlotLayout(double outerWidth, double outerHeight, bool minimised) {
    // These limits equal the margins taken off below, so the plot's size cannot go negative: a
    // window of exactly 1275 by 1000 gets a plot of size 0.
    if (minimised || outerWidth < kMinimumLayoutWidth || outerHeight < kMinimumLayoutHeight)
        return std::nullopt;

    PlotLayout layout;
    layout.plotArea = {480, 70, outerWidth - 1275, outerHeight - 1000};
    layout.labelStrip = {outerWidth - 800, 25, 600, outerHeight - 875};
    layout.scale = plotScaleFor(layout.plotArea.width, layout.plotArea.height);

    for (int c = 0; c < PlotLayout::kPercentLabels; ++c)
        layout.percentLabelTops[c] = (10 - c) * static_cast<double>(layout.scale.gridStepY);
    layout.percentLabelShown = percentLabelVisibility(layout.plotArea.height);

    layout.axisTitleTop = layout.plotArea.height / 2 - 600;
    placeElapsedLabels(layout);

    layout.buttonTop = outerHeight - 800;
    layout.buttonWidth = 1095;
    // Lefts are 1200 apart and each button is 1095 wide, which leaves gaps of 105 and ends the
    // last one 210 short of the outer width.
    layout.buttonLefts = {outerWidth - 3705, outerWidth - 2505, outerWidth - 1305};
    return layout;
}

void SetGridShown(PlotModel& model, bool visible, const std::optional<PlotLayout>& current) {
    if (visible && current)
        LayOutGrid(model, current->scale, current->plotArea.width, current->plotArea.height);
    model.gridVisible = visible;
}

// 25 periods of 250 ms make 6250 ms, written as 6.25 with the locale's own decimal separator.
QString elapsedCaption(int periodMs, int periods, const QLocale& locale) {
    return secondsText(static_cast<double>(periodMs * periods) / 1000.0, locale);
}

QString secondsText(double seconds, const QLocale& locale) {
    // Options are set on a copy, so the caller's locale keeps its own.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(seconds, 'g', 15);
}

} // namespace corvalo
