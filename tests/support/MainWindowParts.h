#pragma once

#include "app/frmMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdint>

namespace corvalo::test {

// The main window's timers, sampling state and controls, by their design names, for tests
// that drive the window by hand and look at what it shows. The controls and the sample count
// are only read; the timers are run by hand, and the last CPU reading can be set to a figure.
class MainWindowParts {
public:
    explicit MainWindowParts(frmMain& main)
        : Timer1(main.Timer1), tmrRefresh(main.tmrRefresh), SampleCount(main.SampleCount),
          LastCpuUsage(main.LastCpuUsage), Command1(main.Command1), Command2(main.Command2),
          Command3(main.Command3), Picture1(main.Picture1), PlotArea(main.PlotArea),
          PlotXLabel(main.PlotXLabel), PlotYLabel(main.PlotYLabel), Image1(main.Image1) {}

    QTimer& Timer1;
    QTimer& tmrRefresh;
    const std::int16_t& SampleCount;
    std::int32_t& LastCpuUsage;
    QPushButton* const& Command1;
    QPushButton* const& Command2;
    QPushButton* const& Command3;
    TraceLabelStrip* const& Picture1; // the trace name labels
    PlotView* const& PlotArea;
    const std::array<QLabel*, PlotLayout::kElapsedLabels>& PlotXLabel;
    const std::array<QLabel*, PlotLayout::kPercentLabels>& PlotYLabel;
    QLabel* const& Image1;
};

inline MainWindowParts parts(frmMain& main) {
    return MainWindowParts(main);
}

} // namespace corvalo::test
