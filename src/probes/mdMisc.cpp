#include "probes/mdMisc.h"

#include "probes/clsCPUUsage.h"
#include "probes/clsCPUUsageNT.h"

namespace corvalo {

bool IsWindowsNT(const Platform& platform) {
    return platform.isNtFamily();
}

std::unique_ptr<AbstractCpuMeter> createCpuMeter(Platform& platform) {
    if (IsWindowsNT(platform))
        return std::make_unique<clsCPUUsageNT>(platform);
    return std::make_unique<clsCPUUsage>(platform);
}

} // namespace corvalo
