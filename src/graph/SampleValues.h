#pragma once

#include "platform/Platform.h"

#include <algorithm>
#include <cstdint>

namespace corvalo {

// A history value is the fraction of a resource that is free: 1 nothing in use, 0 all.

inline double cpuFreeFraction(std::int32_t cpuPercent) {
    return 1.0 - cpuPercent / 100.0;
}

inline double memoryFreeFraction(const MemoryCounts& counts) {
    // A total of zero means nothing is known yet; plot it as nothing in use rather than
    // dividing by zero.
    if (counts.total <= 0)
        return 1.0;
    const double inUse = static_cast<double>(counts.total - counts.available);
    return std::clamp(1.0 - inUse / static_cast<double>(counts.total), 0.0, 1.0);
}

} // namespace corvalo
