#pragma once

#include "platform/Platform.h"

#include <QString>

#include <cstdint>

namespace corvalo {

// What a trace's name tells when the pointer rests on it: the Series' current figure.

// "CPU 9 %".
QString cpuTip(std::int32_t percent);

// "Pmem 6 %" and, on a second line, "1413 MB in use of 24102 MB": megabytes as the readouts
// show them, whole and ungrouped, with halves away from zero.
QString memoryTip(const QString& name, const MemoryCounts& counts);

} // namespace corvalo
