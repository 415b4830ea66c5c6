#pragma once

#include <cstdint>

namespace corvalo {

// A CPU usage figure that the operating system computes and publishes itself, on platforms
// that have one. Each call may fail silently; a failed read leaves `value` as it was.
class CpuStatistic {
public:
    virtual ~CpuStatistic() = default;

    // Asks the system to start computing the figure. False when it cannot be started.
    virtual bool start() = 0;
    // The figure as last published, a 32-bit number.
    virtual bool read(std::uint32_t& value) = 0;
    virtual bool stop() = 0;
};

} // namespace corvalo
