#include "settings/SeriesReadouts.h"

#include "probes/Readouts.h"
#include "ui/Twips.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <numeric>
#include <utility>

namespace corvalo {

SeriesReadouts::SeriesReadouts(Controls controls, const QLocale& locale, std::function<bool()> seen,
                               std::function<void()> widened)
    : controls_(controls), locale_(locale), seen_(std::move(seen)), widened_(std::move(widened)) {}

// Called only while somebody can see the readouts.
void SeriesReadouts::show(int series, QLabel* label, const QString& text) {
    label->setText(text);
    if (fit(series, label))
        widened_();
}

// Every figure is shown whole in the window's own type: the address space of a 64-bit process
// alone runs to fifteen digits of kilobytes, more than the frame was drawn for. A frame too
// narrow for its figure widens, leaving a little room inside its border, and pushes the frames
// right of it along; it never narrows again while the window lives. The frames start wide
// enough for every figure a machine can give (fitLongestFigures); only a made-up reading
// beyond those widens them further. True when a frame widened.
bool SeriesReadouts::fit(int series, QLabel* label) {
    constexpr int kRoomInsideBorder = 2;
    label->adjustSize();
    const QWidget* frame = label->parentWidget();
    const int border = frame->width() - 1 - frame->contentsRect().right();
    const int needed = label->x() + label->width() + kRoomInsideBorder + border;
    const int widening = needed - twips::toPixels(SeriesFrames::kWidth);
    auto& current = frameWidening_[static_cast<std::size_t>(series)];
    if (widening <= current)
        return false;
    current = widening;
    int shift = 0;
    for (int s = 0; s < kSeriesCount; ++s) {
        const auto at = static_cast<std::size_t>(s);
        QRect place =
            twips::rectToPixels(SeriesFrames::kLeft + SeriesFrames::kStep * s, SeriesFrames::kTop,
                                SeriesFrames::kWidth, SeriesFrames::kHeight);
        place.translate(shift, 0);
        place.setWidth(place.width() + frameWidening_[at]);
        controls_.frames[at]->setGeometry(place);
        shift += frameWidening_[at];
    }
    return true;
}

int SeriesReadouts::widening() const {
    return std::accumulate(frameWidening_.begin(), frameWidening_.end(), 0);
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

// Once, so that the window keeps one width whatever the machine and whichever Series are shown.
void SeriesReadouts::fitLongestFigures() {
    for (int series = 0; series < kSeriesCount; ++series) {
        QLabel* figure = labels(series)[1];
        const QString design = figure->text();
        for (const QString& text : longestReadoutTexts(series, locale_)) {
            figure->setText(withWidestDigits(text, figure->fontMetrics()));
            fit(series, figure);
        }
        figure->setText(design);
        figure->adjustSize();
    }
}

// The readouts are formatted and set only while somebody can see them: the ticks write them up
// to a hundred times a second, mostly into a hidden window. What came meanwhile is shown as
// the window is shown, before it reaches the screen.
void SeriesReadouts::showPending() {
    if (const auto text = std::exchange(pendingCpuText_, std::nullopt))
        setCpuPercentText(*text);
    if (const auto reading = std::exchange(pendingCpuReading_, std::nullopt))
        setCpuReading(*reading);
    if (const auto info = std::exchange(pendingSystemInfo_, std::nullopt))
        updateProcessor(*info);
    for (int series = 0; series < kSeriesCount; ++series)
        if (const auto counts = std::exchange(pendingMemory_[series], std::nullopt))
            updateMemory(series, *counts);
}

void SeriesReadouts::setCpuPercentText(const QString& text) {
    if (!seen_()) {
        pendingCpuText_ = text;
        pendingCpuReading_.reset();
        return;
    }
    show(CpuSeries, controls_.cpu[5], text);
}

void SeriesReadouts::setCpuReading(std::int32_t reading) {
    if (!seen_()) {
        pendingCpuReading_ = reading;
        pendingCpuText_.reset();
        return;
    }
    show(CpuSeries, controls_.cpu[5], cpuReadingText(reading));
}

void SeriesReadouts::updateProcessor(const SystemInfo& info) {
    if (!seen_()) {
        pendingSystemInfo_ = info;
        return;
    }
    if (shownSystemInfo_ && shownSystemInfo_->processorType == info.processorType &&
        shownSystemInfo_->processorCount == info.processorCount)
        return;
    shownSystemInfo_ = info;
    show(CpuSeries, controls_.cpu[1], processorTypeText(info.processorType, locale_));
    show(CpuSeries, controls_.cpu[3], plainFigure(info.processorCount, locale_));
}

void SeriesReadouts::updateMemory(int series, const MemoryCounts& counts) {
    if (!seen_()) {
        pendingMemory_[series] = counts;
        return;
    }
    auto& shown = shownMemory_[series];
    if (shown && shown->total == counts.total && shown->available == counts.available)
        return;
    shown = counts;
    const MemoryReadoutTexts texts = memoryReadoutTexts(counts, locale_);
    const std::array<QLabel*, 6> figures = labels(series);
    show(series, figures[1], texts.total);
    show(series, figures[3], texts.inUse);
    show(series, figures[5], texts.available);
}

std::array<QLabel*, 6> SeriesReadouts::labels(int series) const {
    if (series == PmemSeries)
        return controls_.pmem;
    if (series == CpuSeries)
        return controls_.cpu;
    std::array<QLabel*, 6> labels{};
    std::copy_n(controls_.vmem.begin(), 6, labels.begin());
    return labels;
}

} // namespace corvalo
