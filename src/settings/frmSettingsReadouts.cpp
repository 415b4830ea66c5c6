// The settings window's readouts: the figures behind the graph, shown whole, and only while
// somebody can see them.

#include "settings/frmSettings.h"

#include "probes/Readouts.h"
#include "ui/Controls.h"
#include "ui/Twips.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <utility>

namespace corvalo {

// Called only while somebody can see the readouts: a hidden window keeps the figures pending.
void frmSettings::showReadout(int series, QLabel* label, const QString& text) {
    label->setText(text);
    if (fitReadout(series, label))
        keepOuterSize();
}

// Every figure is shown whole in the window's own type: the address space of a 64-bit process
// alone runs to fifteen digits of kilobytes, more than the frame was drawn for. A frame too
// narrow for its figure widens, leaving a little room inside its border, and pushes the frames
// right of it along; it never narrows again while the window lives. The frames start wide
// enough for every figure a machine can give (fitLongestFigures); only a made-up reading
// beyond those widens them further. True when a frame widened.
bool frmSettings::fitReadout(int series, QLabel* label) {
    constexpr int kRoomInsideBorder = 2;
    label->adjustSize();
    const QWidget* frame = label->parentWidget();
    const int border = frame->width() - 1 - frame->contentsRect().right();
    const int needed = label->x() + label->width() + kRoomInsideBorder + border;
    const int widening = needed - twips::toPixels(kFrameWidth);
    auto& current = frameWidening_[static_cast<std::size_t>(series)];
    if (widening <= current)
        return false;
    current = widening;
    int shift = 0;
    for (int s = 0; s < kSeriesCount; ++s) {
        const auto at = static_cast<std::size_t>(s);
        QRect place =
            twips::rectToPixels(kFramesLeft + kFrameStep * s, kFrameTop, kFrameWidth, kFrameHeight);
        place.translate(shift, 0);
        place.setWidth(place.width() + frameWidening_[at]);
        Frame[at]->setGeometry(place);
        shift += frameWidening_[at];
    }
    return true;
}

namespace {

// The text with each digit made the font's widest, so that a figure with no more digits never
// needs more room.
QString withWidestDigits(QString text, const QFontMetrics& metrics) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    for (QChar& c : text)
        if (c.isDigit())
            c = widest;
    return text;
}

} // namespace

// The frames are made wide enough once for the longest figure each readout can show, so that
// the window keeps one width whatever the machine and whichever Series are shown.
void frmSettings::fitLongestFigures() {
    for (int series = 0; series < kSeriesCount; ++series) {
        QLabel* figure = readoutLabels(series)[1];
        const QString design = figure->text();
        for (const QString& text : longestReadoutTexts(series, locale_)) {
            figure->setText(withWidestDigits(text, figure->fontMetrics()));
            fitReadout(series, figure);
        }
        figure->setText(design);
        figure->adjustSize();
    }
}

// The name is what /proc/cpuinfo says, which anybody who can make up a /proc tree writes.
void frmSettings::setProcessorModel(const QString& name) {
    lblCPU[1]->setToolTip(plainToolTip(name));
}

void frmSettings::prepareToShow() {
    preparingToShow_ = true;
    showPendingReadouts();
    preparingToShow_ = false;
    keepOuterSize();
}

bool frmSettings::readoutsShown() const {
    return isVisible() || preparingToShow_;
}

// The readouts are formatted and set only while somebody can see them: the ticks write them up
// to a hundred times a second, mostly into a hidden window. What came meanwhile is shown as
// the window is shown, before it reaches the screen.
void frmSettings::showPendingReadouts() {
    if (const auto text = std::exchange(pendingCpuText_, std::nullopt))
        setCpuPercentText(*text);
    if (const auto reading = std::exchange(pendingCpuReading_, std::nullopt))
        setCpuReading(*reading);
    if (const auto info = std::exchange(pendingSystemInfo_, std::nullopt))
        UpdateProcessorReadouts(*info);
    for (int series = 0; series < kSeriesCount; ++series)
        if (const auto counts = std::exchange(pendingMemory_[series], std::nullopt))
            UpdateMemoryReadouts(series, *counts);
}

void frmSettings::setCpuPercentText(const QString& text) {
    if (!readoutsShown()) {
        pendingCpuText_ = text;
        pendingCpuReading_.reset();
        return;
    }
    showReadout(CpuSeries, lblCPU[5], text);
}

void frmSettings::setCpuReading(std::int32_t reading) {
    if (!readoutsShown()) {
        pendingCpuReading_ = reading;
        pendingCpuText_.reset();
        return;
    }
    showReadout(CpuSeries, lblCPU[5], cpuReadingText(reading));
}

void frmSettings::UpdateProcessorReadouts(const SystemInfo& info) {
    if (!readoutsShown()) {
        pendingSystemInfo_ = info;
        return;
    }
    if (shownSystemInfo_ && shownSystemInfo_->processorType == info.processorType &&
        shownSystemInfo_->processorCount == info.processorCount)
        return;
    shownSystemInfo_ = info;
    showReadout(CpuSeries, lblCPU[1], processorTypeText(info.processorType, locale_));
    showReadout(CpuSeries, lblCPU[3], plainFigure(info.processorCount, locale_));
}

void frmSettings::UpdateMemoryReadouts(int series, const MemoryCounts& counts) {
    if (!readoutsShown()) {
        pendingMemory_[series] = counts;
        return;
    }
    auto& shown = shownMemory_[series];
    if (shown && shown->total == counts.total && shown->available == counts.available)
        return;
    shown = counts;
    const MemoryReadoutTexts texts = memoryReadoutTexts(counts, locale_);
    const std::array<QLabel*, 6> labels = readoutLabels(series);
    showReadout(series, labels[1], texts.total);
    showReadout(series, labels[3], texts.inUse);
    showReadout(series, labels[5], texts.available);
}

std::array<QLabel*, 6> frmSettings::readoutLabels(int series) const {
    if (series == PmemSeries)
        return lblPmem;
    if (series == CpuSeries)
        return lblCPU;
    std::array<QLabel*, 6> labels{};
    std::copy_n(lblvmem.begin(), 6, labels.begin());
    return labels;
}

} // namespace corvalo
