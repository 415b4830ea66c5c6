#pragma once

#include "platform/CpuStatistic.h"

#include <cstdint>
#include <string>

namespace corvalo {

// One consistent snapshot of the processor counters. Both times are in 100-ns units:
// idle is summed over every processor, system time is the elapsed time of one processor.
struct CpuCounters {
    std::uint8_t processorCount = 0;
    std::int64_t idleTime = 0;
    std::int64_t systemTime = 0;
};

// Byte counts of one resource. 64-bit: a 32-bit count turns negative at 2 GiB.
struct MemoryCounts {
    std::int64_t total = 0;
    std::int64_t available = 0;
};

struct MemoryStatus {
    MemoryCounts physical;
    MemoryCounts virtualSpace; // this process's address space, not swap
};

struct SystemInfo {
    std::uint32_t processorType = 0;
    std::uint32_t processorCount = 0;
};

// The narrow operating-system layer the program stands on. The Linux implementation
// reads /proc; tests use FakePlatform.
class Platform {
public:
    virtual ~Platform() = default;

    // True when the platform keeps idle and elapsed-time counters the CPU meter can difference.
    virtual bool keepsIdleCounters() const = 0;

    // Returns false when the counters could not be read; `counters` is then unspecified.
    virtual bool queryCpuCounters(CpuCounters& counters) = 0;

    // Refreshes each half of `status` that can be read and leaves a half that cannot as it
    // was, so a caller can keep plotting its last good value. True only if both were read.
    virtual bool readMemoryStatus(MemoryStatus& status) = 0;

    virtual SystemInfo systemInfo() = 0;

    // The processor's model name as the system gives it, or the machine's architecture name
    // where it gives none. It does not change while the program runs.
    virtual const std::string& processorModelName() = 0;

    // The CPU usage figure the system publishes itself, or null where it publishes none. It
    // lives as long as the platform.
    virtual CpuStatistic* cpuStatistic() = 0;

    // Best effort: without privileges nothing changes and nothing is reported.
    virtual void raisePriorities() = 0;
};

} // namespace corvalo
