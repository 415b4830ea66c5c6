#include "platform/ProcParsers.h"

#include "platform/SaturatingMath.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <span>

namespace corvalo::proc {

namespace {

constexpr std::string_view kCpuPrefix = "cpu";
constexpr std::string_view kModelNameKey = "model name";
constexpr std::string_view kBlanks = " \t";
constexpr std::uint64_t kHundredNsPerSecond = 10'000'000;
constexpr std::uint64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// user nice system idle iowait irq softirq steal. The guest fields that may follow are
// already counted in user and nice.
constexpr std::size_t kStatFields = 8;
constexpr std::size_t kIdleField = 3;
constexpr std::size_t kIowaitField = 4;
using StatFields = std::array<std::uint64_t, kStatFields>;

// size resident shared text lib data dt, all in pages.
constexpr std::size_t kStatmFields = 7;

// Splits off the next newline-terminated line; false when only a cut-off fragment is left.
bool nextLine(std::string_view& rest, std::string_view& line) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos)
        return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
}

bool parseUnsigned(std::string_view token, std::uint64_t& value) {
    const char* const last = token.data() + token.size();
    const auto [end, error] = std::from_chars(token.data(), last, value);
    return !token.empty() && error == std::errc{} && end == last;
}

enum class LineStart { Cpu, Other, Undecided };

// What the line at the start of `rest` is, as far as its first bytes tell.
LineStart classifyLine(std::string_view rest) {
    if (rest.starts_with(kCpuPrefix))
        return LineStart::Cpu;
    if (rest.size() < kCpuPrefix.size() && kCpuPrefix.starts_with(rest))
        return LineStart::Undecided;
    return LineStart::Other;
}

// Reads a line of blank-separated numbers, keeping the first `kept.size()` of them. Every
// token must be a number; `count` is how many there were.
bool parseNumbers(std::string_view numbers, std::span<std::uint64_t> kept, std::size_t& count) {
    count = 0;
    while (!numbers.empty()) {
        if (numbers.front() == ' ') {
            numbers.remove_prefix(1);
            continue;
        }
        const auto tokenEnd = std::min(numbers.find(' '), numbers.size());
        std::uint64_t value = 0;
        if (!parseUnsigned(numbers.substr(0, tokenEnd), value))
            return false;
        if (count < kept.size())
            kept[count] = value;
        ++count;
        numbers.remove_prefix(tokenEnd);
    }
    return true;
}

// Reads the numbers of one cpu line after its name; the first kStatFields must be there.
bool parseCpuFields(std::string_view numbers, StatFields& fields) {
    std::size_t count = 0;
    return parseNumbers(numbers, fields, count) && count >= kStatFields;
}

// Splits a cpu line into its name and fields; false when the fields do not read cleanly.
bool parseCpuLine(std::string_view line, std::string_view& name, StatFields& fields) {
    const auto nameEnd = line.find(' ');
    if (nameEnd == std::string_view::npos)
        return false;
    name = line.substr(0, nameEnd);
    return parseCpuFields(line.substr(nameEnd), fields);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A token of this many digits or more may not fit 64 bits (2^64 has 20), so only those are read.
constexpr std::size_t kDigitsThatMayOverflow = 20;

// A processor's line: "cpuN" and at least kStatFields numbers of 64 bits, blank-separated.
// Only the aggregate line's figures count, so the others are checked in one pass over their
// bytes without being read: a machine of a thousand processors reads its stat twice a second.
bool isProcessorLine(std::string_view line) {
    if (!line.starts_with(kCpuPrefix))
        return false;
    std::size_t at = kCpuPrefix.size();
    while (at < line.size() && isDigit(line[at]))
        ++at;
    if (at == kCpuPrefix.size() || at == line.size() || line[at] != ' ')
        return false;
    std::size_t fields = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < line.size() && isDigit(line[at]))
            ++at;
        if (at < line.size() && line[at] != ' ')
            return false;
        std::uint64_t value = 0;
        if (at - start >= kDigitsThatMayOverflow &&
            !parseUnsigned(line.substr(start, at - start), value))
            return false;
        ++fields;
    }
    return fields >= kStatFields;
}

// Saturated unsigned figures land at the top of the range, above every signed 64-bit one, so
// this also refuses every figure whose arithmetic ran out of range.
bool fitsSigned(std::uint64_t value) {
    return value <= kInt64Max;
}

// ticks * 10^7 / divisor, dividing last so that nothing is lost, and failing rather than
// wrapping when the result does not fit.
bool toHundredNs(std::uint64_t ticks, std::uint64_t divisor, std::int64_t& result) {
    const std::uint64_t wholeUnits = saturatingMultiply(ticks / divisor, kHundredNsPerSecond);
    const std::uint64_t remainderUnits = saturatingMultiply(ticks % divisor, kHundredNsPerSecond);
    if (!fitsSigned(remainderUnits))
        return false;
    const std::uint64_t sum = saturatingAdd(wholeUnits, remainderUnits / divisor);
    if (!fitsSigned(sum))
        return false;
    result = static_cast<std::int64_t>(sum);
    return true;
}

std::uint64_t sumFields(const StatFields& fields) {
    std::uint64_t total = 0;
    for (const std::uint64_t field : fields)
        total = saturatingAdd(total, field);
    return total;
}

// Turns the aggregate line's ticks into the counters of `processors` processors.
bool toCounters(const StatFields& aggregate, unsigned processors, std::uint64_t ticksPerSecond,
                CpuCounters& counters) {
    const std::uint64_t idleTicks = saturatingAdd(aggregate[kIdleField], aggregate[kIowaitField]);
    const std::uint64_t totalTicks = sumFields(aggregate);
    const std::uint64_t divisor = saturatingMultiply(ticksPerSecond, std::uint64_t{processors});
    std::int64_t idleTime = 0;
    std::int64_t systemTime = 0;
    if (!fitsSigned(idleTicks) || !fitsSigned(totalTicks) || !fitsSigned(divisor) ||
        !toHundredNs(idleTicks, ticksPerSecond, idleTime) ||
        !toHundredNs(totalTicks, divisor, systemTime))
        return false;
    counters.processorCount = static_cast<std::uint8_t>(processors);
    counters.idleTime = idleTime;
    counters.systemTime = systemTime;
    return true;
}

// Reads "<blanks><number> kB" as a byte count.
bool parseKilobytes(std::string_view value, std::int64_t& bytes) {
    const auto start = value.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    value.remove_prefix(start);
    const auto numberEnd = std::min(value.find(' '), value.size());
    std::uint64_t kilobytes = 0;
    if (!parseUnsigned(value.substr(0, numberEnd), kilobytes) || value.substr(numberEnd) != " kB")
        return false;
    const std::uint64_t byteCount = saturatingMultiply(kilobytes, std::uint64_t{1024});
    if (!fitsSigned(byteCount))
        return false;
    bytes = static_cast<std::int64_t>(byteCount);
    return true;
}

// The kB figure of the first "key:" line. False when there is none or it is garbled.
bool findKilobytes(std::string_view text, std::string_view key, std::int64_t& bytes) {
    std::string_view line;
    while (nextLine(text, line)) {
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':')
            return parseKilobytes(line.substr(key.size() + 1), bytes);
    }
    return false;
}

std::string_view trimmed(std::string_view text) {
    const auto start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

bool hasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

} // namespace

bool parseProcStat(std::string_view text, long clockTicksPerSecond, CpuCounters& counters,
                   unsigned* processorLines) {
    if (clockTicksPerSecond <= 0)
        return false;
    std::string_view line;
    std::string_view name;
    StatFields aggregate{};
    if (!nextLine(text, line) || !parseCpuLine(line, name, aggregate) || name != kCpuPrefix)
        return false;

    unsigned processors = 0;
    while (!text.empty() && classifyLine(text) != LineStart::Other) {
        if (!nextLine(text, line) || !isProcessorLine(line))
            return false;
        ++processors;
    }
    if (processors == 0)
        return false;

    if (!toCounters(aggregate, std::min(processors, kMaxReportedProcessors),
                    static_cast<std::uint64_t>(clockTicksPerSecond), counters))
        return false;
    if (processorLines)
        *processorLines = processors;
    return true;
}

bool procStatCpuLinesComplete(std::string_view text) {
    std::size_t from = 0;
    return procStatCpuLinesComplete(text, from);
}

bool procStatCpuLinesComplete(std::string_view text, std::size_t& from) {
    std::string_view rest = text.substr(std::min(from, text.size()));
    std::string_view line;
    while (!rest.empty()) {
        switch (classifyLine(rest)) {
        case LineStart::Other:
            return true;
        case LineStart::Undecided:
            return false;
        case LineStart::Cpu:
            if (!nextLine(rest, line))
                return false;
            from = text.size() - rest.size();
            break;
        }
    }
    return false;
}

bool parseMeminfo(std::string_view text, MemoryCounts& physical) {
    std::int64_t total = 0;
    std::int64_t available = 0;
    if (!findKilobytes(text, "MemTotal", total) ||
        !findKilobytes(text, "MemAvailable", available) || total == 0 || available > total)
        return false;
    physical.total = total;
    physical.available = available;
    return true;
}

bool parseStatmSize(std::string_view text, long pageSize, std::int64_t& bytes) {
    std::string_view line;
    std::uint64_t size = 0;
    std::size_t count = 0;
    if (pageSize <= 0 || !nextLine(text, line) || !parseNumbers(line, std::span(&size, 1), count) ||
        count < kStatmFields)
        return false;
    const std::uint64_t sizeBytes = saturatingMultiply(size, static_cast<std::uint64_t>(pageSize));
    if (!fitsSigned(sizeBytes))
        return false;
    bytes = static_cast<std::int64_t>(sizeBytes);
    return true;
}

std::optional<std::string_view> cpuinfoModelName(std::string_view text) {
    std::string_view line;
    while (nextLine(text, line)) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != kModelNameKey)
            continue;
        const std::string_view value = trimmed(line.substr(colon + 1));
        return hasControlCharacters(value) ? std::string_view() : value;
    }
    return std::nullopt;
}

std::string_view processorModelName(std::string_view cpuinfo, std::string_view machine) {
    const std::string_view name = cpuinfoModelName(cpuinfo).value_or(std::string_view());
    return name.empty() ? machine : name;
}

std::uint32_t processorTypeFromMachine(std::string_view machine) {
    if (machine == "x86_64")
        return 8664;
    if (machine == "i386")
        return 386;
    if (machine == "i486")
        return 486;
    if (machine == "i586" || machine == "i686")
        return 586;
    return 0;
}

std::int64_t userAddressSpaceSize(std::string_view machine, unsigned pointerBits) {
    if (pointerBits < 64)
        return std::int64_t{3} << 30;
    if (machine == "aarch64")
        return std::int64_t{1} << 48;
    return std::int64_t{1} << 47;
}

std::int64_t addressSpaceTotal(bool limited, std::uint64_t softLimit,
                               std::int64_t architectureSize) {
    // A limit above what the architecture can map bounds nothing.
    if (!limited || softLimit >= static_cast<std::uint64_t>(architectureSize))
        return architectureSize;
    return static_cast<std::int64_t>(softLimit);
}

MemoryCounts addressSpaceCounts(std::int64_t total, std::int64_t used) {
    return {total, std::clamp(total - used, std::int64_t{0}, total)};
}

} // namespace corvalo::proc
