/*
 * Turns CPU and memory figures into translated tips and screen-reader text. Memory shares pass
 * through one rounding helper, so both agree. No state is kept: the caller supplies the text last
 * told.
 */
#include "probes/TraceTips.h"

#include "probes/Readouts.h"

#include <QCoreApplication>

#include <cmath>

namespace corvalo {

namespace {

// Nothing known yet reads as nothing in use, as the trace shows it.
std::int64_t percentInUse(const MemoryCounts& counts) {
    if (counts.total <= 0)
        return 0;
    // Working in double keeps the fraction: 1413 of 24102 gives 5.86, shown as 6.
    return std::llround(100.0 * static_cast<double>(memoryInUse(counts)) /
                        static_cast<double>(counts.total));
}

// Lends the free functions below a tr() with the context TraceTips.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(TraceTips)
};

} // namespace

QString cpuTip(std::int32_t percent) {
    return Texts::tr("CPU %1%").arg(plainFigure(percent));
}

QString memoryTip(const QString& name, const MemoryCounts& counts) {
    // A single arg call fills every place in one pass, so a "%2" inside the name stays literal.
    return Texts::tr("%1 %2%\n%3 MB in use of %4 MB")
        .arg(name, plainFigure(percentInUse(counts)),
             plainFigure(wholeMegabytes(memoryInUse(counts))),
             plainFigure(wholeMegabytes(counts.total)));
}

QString usageDescription(std::int32_t cpuPercent, const MemoryStatus& memory) {
    return Texts::tr("CPU %1%, physical memory %2%, virtual memory %3%")
        .arg(plainFigure(cpuPercent), plainFigure(percentInUse(memory.physical)),
             plainFigure(percentInUse(memory.virtualSpace)));
}

std::optional<QString> changedUsageDescription(const QString& told, std::int32_t cpuPercent,
                                               const MemoryStatus& memory, bool listening) {
    if (!listening)
        return std::nullopt;
    QString description = usageDescription(cpuPercent, memory);
    // Shares are compared as rounded: 5.6 moving to 5.9 percent stays 6 and is not retold.
    if (description == told)
        return std::nullopt;
    return description;
}

} // namespace corvalo
