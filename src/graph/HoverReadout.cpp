#include "graph/HoverReadout.h"

#include "graph/PlotLayout.h"

#include <QColor>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace corvalo {

namespace {

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(HoverReadout)
};

QString colourName(ColorValue colour) {
    return toQColor(colour).name();
}

QString line(const QString& text, ColorValue colour) {
    return QStringLiteral("<tr><td style=\"color:%1\">%2</td></tr>")
        .arg(colourName(colour), text.toHtmlEscaped());
}

// How long ago the sample was taken, from the time its first shown Series took it: the periods
// since may not all have had the length the current one has.
QString ageCaption(const HoverReadout& readout, const PlotModel& model, const QLocale& locale) {
    for (int s = 0; s < kSeriesCount; ++s) {
        const std::int64_t taken = model.takenAt[s][readout.index];
        if (!readout.shown[s] || taken == kNotTaken)
            continue;
        const std::int64_t age = std::max<std::int64_t>(0, readout.nowMs - taken);
        return secondsText(static_cast<double>(age) / 1000.0, locale);
    }
    return QStringLiteral("\u2014");
}

} // namespace

std::optional<int> sampleUnderPointer(double x, const PlotScale& scale) {
    if (!(scale.xScale > 0) || !std::isfinite(x))
        return std::nullopt;
    // The trace puts sample i at X = (5000 - 50 i) * XScale.
    const double index = (kNewestSampleX - x / scale.xScale) / kSegmentSpan;
    return static_cast<int>(std::clamp(std::round(index), 0.0, double(kHistoryLength - 1)));
}

QString hoverReadoutText(const HoverReadout& readout, const PlotModel& model,
                         const QLocale& locale) {
    const std::array<QString, kSeriesCount> names{Texts::tr("CPU"), Texts::tr("Pmem"),
                                                  Texts::tr("Vmem")};
    // The elapsed time in a grey that reads on the plot's background, light or dark.
    const ColorValue caption =
        toQColor(model.background).lightness() < 128 ? ColorValue{0x00C0C0C0} : 0x00404040;
    const bool taken = readout.index < readout.sampleCount;
    QString text = QStringLiteral("<table style=\"background-color:%1\" cellpadding=\"2\">")
                       .arg(colourName(model.background));
    text += line(Texts::tr("%1 s ago").arg(ageCaption(readout, model, locale)), caption);
    for (int s = 0; s < kSeriesCount; ++s) {
        if (!readout.shown[s])
            continue;
        const double free = model.histories[s][readout.index];
        const QString value =
            taken ? locale.toString(std::lround(100.0 * (1.0 - free))) + QStringLiteral("%")
                  : QStringLiteral("\u2014");
        text += line(names[s] + u' ' + value, model.traces[s].colour);
    }
    return text + QStringLiteral("</table>");
}

} // namespace corvalo
