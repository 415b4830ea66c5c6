#include "probes/clsCPUUsage.h"

namespace corvalo {

clsCPUUsage::clsCPUUsage(CpuStatistic& statistic) : statistic_(statistic) {}

// Only the low byte of the published figure is kept, so 300 reads as 44. A failed read, or
// one without a started statistic, leaves the last figure.
void clsCPUUsage::readStatistic() {
    if (!StatKeyOpen)
        return;
    std::uint32_t value = 0;
    if (statistic_.read(value))
        UsageValue = static_cast<std::uint8_t>(value & 0xFFu);
}

// The start request itself delivers a first figure; it stands until a later read succeeds.
void clsCPUUsage::Initialize() {
    if (!statistic_.start())
        return;
    StatKeyOpen = true;
    readStatistic();
}

std::int32_t clsCPUUsage::Query() {
    readStatistic();
    return UsageValue;
}

// The stop request goes out even when the start failed: stopping is harmless either way.
void clsCPUUsage::Terminate() {
    StatKeyOpen = false;
    statistic_.stop();
}

} // namespace corvalo
