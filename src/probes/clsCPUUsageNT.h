#pragma once

#include "platform/Platform.h"
#include "probes/AbstractCpuMeter.h"

#include <cstdint>
#include <optional>

namespace corvalo {

// Processor usage in whole percent from the idle time and the elapsed system time between two
// snapshots, both in raw counter units; idle is summed over `processors` processors.
// Always 0..100 for processors >= 1, so a reading can never be mistaken for kNoReading.
// Without elapsed time a moving idle counter reads as the limit of a vanishing interval:
// 0 when idle grew, 100 when it went back. Two differences of 0 read 100, as the formula
// has it; the meter never asks about such a span. Gives kNoReading for processors < 1.
std::int32_t cpuUsagePercent(std::int64_t idleDiff, std::int64_t sysDiff, int processors);

// The meter of platforms that keep idle and elapsed-time counters: each reading covers the
// time since the previous successful one. A reading over which no counter moved repeats the
// meter's last one, 0 before the first.
class clsCPUUsageNT final : public AbstractCpuMeter {
public:
    explicit clsCPUUsageNT(Platform& platform);

    void Initialize() override;
    std::int32_t Query() override;
    void Terminate() override;

private:
    std::optional<CpuCounters> readCounters();

    Platform& platform_;
    std::int64_t PrevIdleTime = 0;
    std::int64_t PrevSystemTime = 0;
    std::int32_t lastReading_ = 0;
};

} // namespace corvalo
