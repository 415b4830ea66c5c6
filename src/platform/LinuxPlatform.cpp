#include "platform/LinuxPlatform.h"

#include "platform/ProcParsers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <string_view>

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace corvalo {

namespace {

// Longest cpu line of /proc/stat, rounded up: a name and ten 20-digit counters.
constexpr std::size_t kStatLineBytes = 256;
// Room for this many cpu lines at least, so that saved trees of larger machines read too.
constexpr long kStatMinimumLines = 258;
constexpr std::size_t kStatChunk = 4096;
constexpr std::size_t kMeminfoCapacity = 16 * 1024;
// The status file lists the supplementary groups before VmSize.
constexpr std::size_t kStatusCapacity = 64 * 1024;

constexpr int kHighestNice = -20;

// Enough for every cpu line this machine can show, and for the line after them.
std::size_t statCapacity() {
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    return static_cast<std::size_t>(std::max(configured + 2, kStatMinimumLines)) * kStatLineBytes;
}

// The lowest nice value allowed without privilege: RLIMIT_NICE n permits down to 20 - n.
int lowestUnprivilegedNice() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return INT_MAX;
    const rlim_t span = limit.rlim_cur == RLIM_INFINITY ? 40 : std::min<rlim_t>(limit.rlim_cur, 40);
    return 20 - static_cast<int>(span);
}

// Raises one thread's priority as far as this process may, never lowering it.
void raiseThreadPriority(id_t thread) {
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0)
        return;
    if (::setpriority(PRIO_PROCESS, thread, kHighestNice) == 0)
        return;
    const int allowed = lowestUnprivilegedNice();
    if (allowed < current)
        ::setpriority(PRIO_PROCESS, thread, allowed);
}

} // namespace

LinuxPlatform::LinuxPlatform(std::string procRoot)
    : stat_(procRoot + "/stat", statCapacity()), meminfo_(procRoot + "/meminfo", kMeminfoCapacity),
      status_(procRoot + "/self/status", kStatusCapacity),
      clockTicksPerSecond_(::sysconf(_SC_CLK_TCK)) {
    utsname names{};
    const std::string_view machine = ::uname(&names) == 0 ? names.machine : "";
    processorType_ = proc::processorTypeFromMachine(machine);
    architectureSize_ = proc::userAddressSpaceSize(machine, sizeof(void*) * CHAR_BIT);
}

bool LinuxPlatform::queryCpuCounters(CpuCounters& counters) {
    const auto text = stat_.readUntil(proc::procStatCpuLinesComplete, kStatChunk);
    return text && proc::parseProcStat(*text, clockTicksPerSecond_, counters);
}

bool LinuxPlatform::readMemoryStatus(MemoryStatus& status) {
    const bool physical = readPhysical(status.physical);
    const bool addressSpace = readAddressSpace(status.virtualSpace);
    return physical && addressSpace;
}

bool LinuxPlatform::readPhysical(MemoryCounts& physical) {
    const auto text = meminfo_.read();
    return text && proc::parseMeminfo(*text, physical);
}

bool LinuxPlatform::readAddressSpace(MemoryCounts& addressSpace) {
    const auto text = status_.read();
    std::int64_t used = 0;
    if (!text || !proc::parseVmSize(*text, used))
        return false;
    rlimit limit{};
    const bool limited = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    const std::int64_t total = proc::addressSpaceTotal(limited, limit.rlim_cur, architectureSize_);
    addressSpace = proc::addressSpaceCounts(total, used);
    return true;
}

SystemInfo LinuxPlatform::systemInfo() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    const long count = std::clamp<long>(online, 1, std::numeric_limits<std::uint32_t>::max());
    return {processorType_, static_cast<std::uint32_t>(count)};
}

// On Linux a nice value belongs to a thread: the process's is that of its main thread, whose
// id is the process id, and threads started later inherit their starter's.
void LinuxPlatform::raisePriorities() {
    const pid_t process = ::getpid();
    const pid_t thread = ::gettid();
    raiseThreadPriority(static_cast<id_t>(process));
    if (thread != process)
        raiseThreadPriority(static_cast<id_t>(thread));
}

} // namespace corvalo
