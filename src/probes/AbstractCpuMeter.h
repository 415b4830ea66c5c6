#pragma once

#include <cstdint>

namespace corvalo {

// A CPU meter answers, each time it is asked, the share of processor time used since it
// was last asked, in whole percent. kNoReading means no reading could be taken.
class AbstractCpuMeter {
public:
    static constexpr std::int32_t kNoReading = -1;

    virtual ~AbstractCpuMeter() = default;
    virtual void Initialize() = 0;
    virtual std::int32_t Query() = 0;
    virtual void Terminate() = 0;
};

} // namespace corvalo
