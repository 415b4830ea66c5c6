#pragma once

#include "platform/Platform.h"
#include "probes/AbstractCpuMeter.h"

#include <memory>

namespace corvalo {

// True when the platform keeps the idle and elapsed-time counters of the NT-style meter.
bool IsWindowsNT(const Platform& platform);

// The meter that suits the platform, not yet initialised: the counter meter where the platform
// keeps idle counters, else the legacy meter over the statistic the platform publishes, or
// over one whose every call fails where it publishes none. It refers to `platform`, which
// must outlive it.
std::unique_ptr<AbstractCpuMeter> createCpuMeter(Platform& platform);

} // namespace corvalo
