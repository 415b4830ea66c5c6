#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Pure readers of the kernel's text files and of the few figures derived from them. They do
// no I/O and allocate nothing, so the platform can call them many times a second. Only
// complete lines count: a final line without its newline is treated as cut off.
namespace corvalo::proc {

// The most processors CpuCounters can carry. Machines with more report this many, and the
// system time is divided by the same count so that idle / (system time * count) stays right.
inline constexpr unsigned kMaxReportedProcessors = 255;

// Reads the cpu lines at the top of /proc/stat. The count is the number of `cpuN` lines
// (capped at kMaxReportedProcessors); idle is idle + iowait of the aggregate line; system
// time is the aggregate line's total without the guest fields, divided by the count. Both
// times are converted from `clockTicksPerSecond` ticks to 100-ns units. False on a missing
// or non-numeric field, a cut-off cpu line, no processor line or a result out of range.
// `processorLines`, when given, takes the uncapped count: the processors online.
bool parseProcStat(std::string_view text, long clockTicksPerSecond, CpuCounters& counters,
                   unsigned* processorLines = nullptr);

// True once `text` (the start of /proc/stat) shows a line after the cpu lines, so that
// reading further cannot add a processor.
bool procStatCpuLinesComplete(std::string_view text);
// The same for a text that grows: the look starts at `from`, the start of a line, and `from`
// moves past the cpu lines seen whole, so that a text read in chunks is looked at once.
bool procStatCpuLinesComplete(std::string_view text, std::size_t& from);

// MemTotal and MemAvailable of /proc/meminfo, in bytes. False when either is missing or
// garbled, when the total is 0, or when more is available than there is.
bool parseMeminfo(std::string_view text, MemoryCounts& physical);

// The size field of /proc/<pid>/statm (the first, in pages: the same figure as VmSize of
// /proc/<pid>/status) in bytes. False when the line is cut off, a field is not a number,
// fewer than its seven fields are there, or the byte count does not fit.
bool parseStatmSize(std::string_view text, long pageSize, std::int64_t& bytes);

// The value of the first "model name" line of /proc/cpuinfo, without the blanks around it.
// Nothing when there is no such line, as on many ARM kernels; empty when its value is empty
// or holds control characters.
std::optional<std::string_view> cpuinfoModelName(std::string_view text);

// The processor's model name from /proc/cpuinfo, or the uname `machine` where that has none.
std::string_view processorModelName(std::string_view cpuinfo, std::string_view machine);

// The processor type code for a uname machine name: 8664, 386, 486, 586, or 0 when unknown.
std::uint32_t processorTypeFromMachine(std::string_view machine);

// The user address-space size of a process with pointers of `pointerBits` bits on `machine`.
std::int64_t userAddressSpaceSize(std::string_view machine, unsigned pointerBits);

// The address-space total: the soft RLIMIT_AS when it is finite, else the architecture's size.
std::int64_t addressSpaceTotal(bool limited, std::uint64_t softLimit,
                               std::int64_t architectureSize);

// Total and available address space for a process that has `used` bytes mapped. Available
// never goes below 0: a limit lowered under the current size leaves nothing, not a debt.
MemoryCounts addressSpaceCounts(std::int64_t total, std::int64_t used);

} // namespace corvalo::proc
