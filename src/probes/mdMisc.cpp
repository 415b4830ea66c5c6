#include "probes/mdMisc.h"

#include "probes/clsCPUUsage.h"
#include "probes/clsCPUUsageNT.h"

namespace corvalo {

namespace {

// Where the system publishes no figure, the legacy meter meets what a system without the
// statistic gives it: every call fails, and every reading is 0.
class AbsentCpuStatistic final : public CpuStatistic {
public:
    bool start() override { return false; }
    bool read(std::uint32_t&) override { return false; }
    bool stop() override { return false; }
};

CpuStatistic& statisticOf(Platform& platform) {
    static AbsentCpuStatistic absent;
    CpuStatistic* const published = platform.cpuStatistic();
    return published ? *published : absent;
}

} // namespace

bool IsWindowsNT(const Platform& platform) {
    return platform.keepsIdleCounters();
}

std::unique_ptr<AbstractCpuMeter> createCpuMeter(Platform& platform) {
    if (IsWindowsNT(platform))
        return std::make_unique<clsCPUUsageNT>(platform);
    return std::make_unique<clsCPUUsage>(statisticOf(platform));
}

} // namespace corvalo
