#pragma once

#include "graph/Series.h"
#include "platform/Platform.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;

namespace corvalo {

// The Series frames' design places in the settings window, in twips.
struct SeriesFrames {
    static constexpr double kLeft = 120;
    static constexpr double kStep = 2040;
    static constexpr double kTop = 120;
    static constexpr double kWidth = 1900;
    static constexpr double kHeight = 2020;
};

// The settings window's readouts: the figures behind the graph, shown whole, and only while
// somebody can see them. A hidden window keeps what came for them pending.
class SeriesReadouts {
public:
    // The window's Series frames and readout labels, which it builds before the first figure.
    struct Controls {
        const std::array<QGroupBox*, 4>& frames;
        const std::array<QLabel*, 6>& cpu;
        const std::array<QLabel*, 6>& pmem;
        const std::array<QLabel*, 8>& vmem; // 7 is the background caption; there is no 6
    };
    // `seen` tells whether somebody can see the readouts; `widened` is told when a frame grew.
    SeriesReadouts(Controls controls, const QLocale& locale, std::function<bool()> seen,
                   std::function<void()> widened);

    void setCpuPercentText(const QString& text);
    // The reading as a percentage; while nobody sees it the number is kept, not its text.
    void setCpuReading(std::int32_t reading);
    void updateProcessor(const SystemInfo& info);
    void updateMemory(int series, const MemoryCounts& counts);
    // Shows what came while nobody could see it.
    void showPending();

    // Makes the frames wide enough once for the longest figure each readout can show.
    void fitLongestFigures();
    // How much wider than designed the frames have grown together, in pixels.
    int widening() const;

private:
    void show(int series, QLabel* label, const QString& text);
    bool fit(int series, QLabel* label);
    std::array<QLabel*, 6> labels(int series) const;

    Controls controls_;
    const QLocale& locale_;
    std::function<bool()> seen_;
    std::function<void()> widened_;
    // How much wider than designed each Series frame has grown for its figures, in pixels.
    std::array<int, kSeriesCount> frameWidening_{};

    // What the readouts last showed, so that an unchanged figure is not formatted again.
    std::optional<SystemInfo> shownSystemInfo_;
    std::array<std::optional<MemoryCounts>, kSeriesCount> shownMemory_{};
    // What came for the readouts while nobody could see them.
    // At most one of the two: the later of a text and a reading.
    std::optional<QString> pendingCpuText_;
    std::optional<std::int32_t> pendingCpuReading_;
    std::optional<SystemInfo> pendingSystemInfo_;
    std::array<std::optional<MemoryCounts>, kSeriesCount> pendingMemory_{};
};

} // namespace corvalo
