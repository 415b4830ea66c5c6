#pragma once

#include "platform/CpuStatistic.h"
#include "probes/AbstractCpuMeter.h"

#include <cstdint>

namespace corvalo {

// The meter of platforms that compute the CPU usage themselves and publish it as a
// statistic. It does no arithmetic and never reports kNoReading: a read that fails repeats
// the last figure, and a statistic that never started reads 0.
class clsCPUUsage final : public AbstractCpuMeter {
public:
    // Refers to `statistic`, which must outlive the meter.
    explicit clsCPUUsage(CpuStatistic& statistic);

    void Initialize() override;
    std::int32_t Query() override;
    void Terminate() override;

private:
    void readStatistic();

    CpuStatistic& statistic_;
    bool StatKeyOpen = false;
    std::uint8_t UsageValue = 0;
};

} // namespace corvalo
