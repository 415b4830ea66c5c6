#pragma once

#include "platform/CpuStatistic.h"

namespace corvalo {

// A published CPU statistic whose every answer is set by the test that uses it.
class FakeCpuStatistic final : public CpuStatistic {
public:
    bool starts = false;
    bool reads = false;
    std::uint32_t value = 0;
    int startCalls = 0;
    int stopCalls = 0;

    bool start() override {
        ++startCalls;
        return starts;
    }
    bool read(std::uint32_t& figure) override {
        if (!reads)
            return false;
        figure = value;
        return true;
    }
    bool stop() override {
        ++stopCalls;
        return starts;
    }
};

} // namespace corvalo
