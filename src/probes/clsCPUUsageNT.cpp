#include "probes/clsCPUUsageNT.h"

#include "probes/FixedPoint.h"

#include <algorithm>

namespace corvalo {

namespace {

constexpr std::int64_t kMinPercent = 0;
constexpr std::int64_t kMaxPercent = 100;

// Busy share before its final rounding: 100 - 100 * ratio / processors + 0.5, with the ratio
// rounded to four places first. The halves make the final floor a round-half-up.
double busyBeforeRounding(FixedPoint idleDiff, FixedPoint sysDiff, int processors) {
    FixedPoint ratio;
    if (sysDiff.raw() != 0)
        ratio = FixedPoint::fromDouble(idleDiff.toDouble() / sysDiff.toDouble());
    const double scaled = (ratio * 100).toDouble();
    return 100.0 - scaled / static_cast<double>(processors) + 0.5;
}

} // namespace

std::int32_t cpuUsagePercent(std::int64_t idleDiff, std::int64_t sysDiff, int processors) {
    if (processors < 1)
        return AbstractCpuMeter::kNoReading;
    if (sysDiff == 0 && idleDiff != 0)
        return static_cast<std::int32_t>(idleDiff > 0 ? kMinPercent : kMaxPercent);
    const double busy =
        busyBeforeRounding(FixedPoint::fromRaw(idleDiff), FixedPoint::fromRaw(sysDiff), processors);
    // Rounding to four places before the floor keeps 75.99996 at 76. The clamp keeps a
    // computed -1 (or a clock set back) from posing as a failed reading.
    const std::int64_t whole = FixedPoint::fromDouble(busy).floor();
    return static_cast<std::int32_t>(std::clamp(whole, kMinPercent, kMaxPercent));
}

clsCPUUsageNT::clsCPUUsageNT(Platform& platform) : platform_(platform) {}

// A snapshot without processors cannot be divided by; it counts as a failed query.
std::optional<CpuCounters> clsCPUUsageNT::readCounters() {
    CpuCounters counters;
    if (!platform_.queryCpuCounters(counters) || counters.processorCount == 0)
        return std::nullopt;
    return counters;
}

// A failed start leaves both counters at zero, so the first good reading spans all time.
void clsCPUUsageNT::Initialize() {
    const auto now = readCounters();
    if (!now)
        return;
    PrevIdleTime = now->idleTime;
    PrevSystemTime = now->systemTime;
}

// A failed query keeps the counters, so the next good reading still covers the whole span.
// A reading over which neither counter moved measured nothing (the one taken right after
// Initialize, or two within one clock tick): the formula would call it 100 % busy, so the
// meter repeats what it last measured instead.
std::int32_t clsCPUUsageNT::Query() {
    const auto now = readCounters();
    if (!now)
        return kNoReading;
    const FixedPoint idleDiff =
        FixedPoint::fromRaw(now->idleTime) - FixedPoint::fromRaw(PrevIdleTime);
    const FixedPoint sysDiff =
        FixedPoint::fromRaw(now->systemTime) - FixedPoint::fromRaw(PrevSystemTime);
    if (idleDiff.raw() != 0 || sysDiff.raw() != 0)
        lastReading_ = cpuUsagePercent(idleDiff.raw(), sysDiff.raw(), now->processorCount);
    PrevIdleTime = now->idleTime;
    PrevSystemTime = now->systemTime;
    return lastReading_;
}

// Nothing was started, so nothing needs stopping.
void clsCPUUsageNT::Terminate() {}

} // namespace corvalo
