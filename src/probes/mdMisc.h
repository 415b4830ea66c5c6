#pragma once

#include "platform/Platform.h"
#include "probes/AbstractCpuMeter.h"

#include <memory>

namespace corvalo {

// True when the platform keeps the idle and elapsed-time counters of the NT-style meter.
bool IsWindowsNT(const Platform& platform);

// The meter that suits the platform, not yet initialised. It refers to `platform`, which
// must outlive it.
std::unique_ptr<AbstractCpuMeter> createCpuMeter(Platform& platform);

} // namespace corvalo
