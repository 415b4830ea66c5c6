#pragma once

#include "platform/Platform.h"
#include "platform/ProcFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvalo {

// Whether a figure read at `readAt` (coarse monotonic ns) and used for `lifetime` is to be read
// again at `now`: once it has been used that long, and always where the clock could not be
// read (a negative `now`).
bool figureExpired(std::int64_t now, std::int64_t readAt, std::int64_t lifetime);

// The platform as Linux offers it, read from /proc. The CPU meter and the sampling tick call
// it up to 100 times a second, so it keeps its files open, allocates nothing per call, reads
// meminfo and statm with one system call each and asks for the processor count rarely.
class LinuxPlatform final : public Platform {
public:
    // `procRoot` holds stat, meminfo, self/statm and cpuinfo; tests point it at a saved tree.
    explicit LinuxPlatform(std::string procRoot = "/proc");
    ~LinuxPlatform() override = default;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // The folder named by CORVALO_PROC_ROOT when it is set and names an existing folder, else
    // "/proc": end-to-end tests run the whole program against a saved tree.
    static std::string procRootFromEnvironment();

    // Linux keeps idle and elapsed time per processor, as the meter needs.
    bool keepsIdleCounters() const override { return true; }
    bool queryCpuCounters(CpuCounters& counters) override;
    bool readMemoryStatus(MemoryStatus& status) override;
    SystemInfo systemInfo() override;
    // Read from cpuinfo at the first call, which can take a while on a large machine.
    const std::string& processorModelName() override;

    // Linux publishes no usage figure of its own.
    CpuStatistic* cpuStatistic() override { return nullptr; }

    void raisePriorities() override;

private:
    bool readPhysical(MemoryCounts& physical);
    bool readAddressSpace(MemoryCounts& addressSpace);
    std::int64_t addressSpaceTotal();
    // Whether a figure read at `readAt` is to be read again; always without a clock reading.
    bool readAgain(std::int64_t now, std::int64_t readAt) const;

    std::string procRoot_;
    std::string machine_;
    ProcFile stat_;
    ProcFile meminfo_;
    ProcFile statm_;
    long clockTicksPerSecond_;
    long pageSize_;
    std::uint32_t processorType_;
    std::int64_t architectureSize_;
    // How long a figure asked for about once a second is used (coarse monotonic ns).
    std::int64_t secondLifetime_;
    // The online processor count: counted in each CPU reading's stat, and otherwise read at
    // most about once a second.
    std::uint32_t onlineProcessors_;
    std::int64_t onlineProcessorsReadAt_;
    // The address space a process may have, read at most about once a second.
    std::int64_t addressSpaceTotal_ = -1;
    std::int64_t addressSpaceTotalReadAt_ = 0;
    std::optional<std::string> processorModelName_;
};

} // namespace corvalo
