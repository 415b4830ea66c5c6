#pragma once

#include "platform/Platform.h"
#include "ui/ProgramLocale.h"

#include <QLatin1String>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace corvalo {

// What the CPU percentage label shows after a failed reading, and before its first reading.
inline constexpr QLatin1String kCpuFailureCaption{":("};
inline constexpr QLatin1String kCpuDesignCaption{"00 %"};

// The largest byte counts the memory readouts can meet: physical memory up to the 4 PiB that
// 52-bit physical addresses reach on a 64-bit Linux machine, and the largest address space
// the platform tells (aarch64's 256 TiB; proc::userAddressSpaceSize).
inline constexpr std::int64_t kLargestPhysicalMemory = std::int64_t{1} << 52;
inline constexpr std::int64_t kLargestAddressSpace = std::int64_t{1} << 48;

// A count or share in the locale's digits, without group separators: "1765", "١٧٦٥".
QString plainFigure(std::int64_t value, const QLocale& locale = programLocale());

// "131,072 K (128 MB)": kilobytes grouped in threes with the locale's group separator, whole
// megabytes ungrouped, both rounded with halves away from zero.
QString FormatMemoryFigure(std::int64_t bytes, const QLocale& locale = programLocale());
// Whole megabytes as the readouts show them, halves away from zero.
std::int64_t wholeMegabytes(std::int64_t bytes);

struct MemoryReadoutTexts {
    QString total;
    QString inUse;
    QString available;
};

// Total minus available; stops at the 64-bit range instead of overflowing.
std::int64_t memoryInUse(const MemoryCounts& counts);

MemoryReadoutTexts memoryReadoutTexts(const MemoryCounts& counts,
                                      const QLocale& locale = programLocale());

// The processor's name where the type code has one, else the code in decimal.
QString processorTypeText(std::uint32_t type, const QLocale& locale = programLocale());

// "37%": the reading and a percent sign, no blank between.
QString cpuReadingText(std::int32_t reading, const QLocale& locale = programLocale());

// Texts as long as the longest each readout of a frame can show, as digits go: the frame of
// the CPU (series 0), of physical memory (1) or of the address space (2).
QStringList longestReadoutTexts(int series, const QLocale& locale = programLocale());

} // namespace corvalo
