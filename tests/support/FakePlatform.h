/*
 * Answers the program's platform queries from public fields that a test sets beforehand, and
 * counts the CPU and memory queries made. A failing query still counts, and leaves the caller's
 * counters or physical figures as they were.
 */
#pragma once

#include "platform/Platform.h"

namespace corvalo {

// A platform whose every answer is set by the test that uses it.
class FakePlatform final : public Platform {
public:
    bool idleCounters = true;

    bool cpuQueryOk = true;
    CpuCounters cpu{1, 0, 0};
    int cpuQueries = 0;

    bool physicalOk = true; // the address-space half is always read
    // Total and available bytes: 1 GiB with half of it free, and 2^47 bytes of address space with
    // 64 MiB taken.
    MemoryStatus memory{{1024 * 1024 * 1024, 512 * 1024 * 1024},
                        {std::int64_t{1} << 47, (std::int64_t{1} << 47) - (64 << 20)}};
    int memoryReads = 0;

    SystemInfo info{8664, 4};
    std::string modelName = "Test Processor @ 2.00GHz";

    CpuStatistic* statistic = nullptr; // none published

    bool keepsIdleCounters() const override { return idleCounters; }

    bool queryCpuCounters(CpuCounters& counters) override {
        ++cpuQueries;
        if (!cpuQueryOk)
            return false;
        counters = cpu;
        return true;
    }

    bool readMemoryStatus(MemoryStatus& status) override {
        ++memoryReads;
        if (physicalOk)
            status.physical = memory.physical;
        // Written even when the physical half fails, so false can come with a fresh address-space
        // half.
        status.virtualSpace = memory.virtualSpace;
        return physicalOk;
    }

    SystemInfo systemInfo() override { return info; }
    const std::string& processorModelName() override { return modelName; }

    CpuStatistic* cpuStatistic() override { return statistic; }

    void raisePriorities() override {}
};

} // namespace corvalo
