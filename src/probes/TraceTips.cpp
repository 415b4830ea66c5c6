#include "probes/TraceTips.h"

#include "probes/Readouts.h"

#include <cmath>

namespace corvalo {

namespace {

std::int64_t wholeMegabytes(std::int64_t bytes) {
    return std::llround(static_cast<double>(bytes) / 1024.0 / 1024.0);
}

} // namespace

QString cpuTip(std::int32_t percent) {
    return QStringLiteral("CPU %1 %").arg(percent);
}

QString memoryTip(const QString& name, const MemoryCounts& counts) {
    const std::int64_t inUse = memoryInUse(counts);
    // Nothing known yet reads as nothing in use, as the trace shows it.
    const double share =
        counts.total > 0 ? 100.0 * static_cast<double>(inUse) / static_cast<double>(counts.total)
                         : 0.0;
    return QStringLiteral("%1 %2 %\n%3 MB in use of %4 MB")
        .arg(name)
        .arg(std::llround(share))
        .arg(wholeMegabytes(inUse))
        .arg(wholeMegabytes(counts.total));
}

} // namespace corvalo
