#pragma once

#include "platform/Platform.h"

#include <QAccessible>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvalo {

// What a trace's name tells when the pointer rests on it: the Series' current figure. A share
// is written as the settings window's CPU readout writes it, the percent sign right after the
// number.

// "CPU 9%".
QString cpuTip(std::int32_t percent);

// "Pmem 6%" and, on a second line, "1413 MB in use of 24102 MB": megabytes as the readouts
// show them, whole and ungrouped, with halves away from zero.
QString memoryTip(const QString& name, const MemoryCounts& counts);

// What the graph tells a screen reader: "CPU 9%, physical memory 6%, virtual memory 0%",
// each share in use rounded as in the tips.
QString usageDescription(std::int32_t cpuPercent, const MemoryStatus& memory);

// The usage description the graph is to tell instead of `told`: only while a screen reader
// listens, so that it costs nothing otherwise, and only when it changed, since an unchanged
// text would only make the screen reader say it again.
std::optional<QString> changedUsageDescription(const QString& told, std::int32_t cpuPercent,
                                               const MemoryStatus& memory,
                                               bool listening = QAccessible::isActive());

} // namespace corvalo
