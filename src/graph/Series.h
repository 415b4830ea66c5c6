#pragma once

namespace corvalo {

// The three plotted quantities, by index.
enum Series : int { CpuSeries = 0, PmemSeries = 1, VmemSeries = 2 };

constexpr int kSeriesCount = 3;
constexpr int kSegmentCount = 100;
constexpr int kHistoryLength = kSegmentCount + 1;

} // namespace corvalo
