#include "platform/LinuxPlatform.h"

#include "platform/ProcParsers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

namespace corvalo {

namespace {

// Longest cpu line of /proc/stat, rounded up: a name and ten 20-digit counters.
constexpr std::size_t kStatLineBytes = 256;
// Room for this many cpu lines at least, so that saved trees of larger machines read too.
constexpr long kStatMinimumLines = 258;
constexpr std::size_t kStatChunk = 4096;
constexpr std::size_t kMeminfoCapacity = 16 * 1024;
// Seven numbers of at most 20 digits each.
constexpr std::size_t kStatmCapacity = 256;
// The model name is in the first processor's lines. A file with none is read to its end,
// which on ARM machines of a few hundred processors still fits.
constexpr std::size_t kCpuinfoCapacity = 64 * 1024;
constexpr std::size_t kCpuinfoChunk = 4096;

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

constexpr int kHighestNice = -20;

// Enough for every cpu line this machine can show, and for the line after them.
std::size_t statCapacity() {
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    return static_cast<std::size_t>(std::max(configured + 2, kStatMinimumLines)) * kStatLineBytes;
}

// Now on the coarse monotonic clock, which is read without a system call; -1 if unreadable.
std::int64_t coarseNow() {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return -1;
    return std::int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

// How long a figure that is asked for about once a second is used. The coarse clock runs up
// to its resolution behind, which is taken off so that a processor going on- or offline, or
// a new limit, still shows within a second.
std::int64_t secondLifetime() {
    timespec resolution{};
    const std::int64_t lag =
        ::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) == 0
            ? std::int64_t{resolution.tv_sec} * kNanosecondsPerSecond + resolution.tv_nsec
            : 0;
    return std::clamp<std::int64_t>(kNanosecondsPerSecond - lag, 0, kNanosecondsPerSecond);
}

// glibc finds this out by reading a /sys file, which is why it is not asked at every tick,
// and not at all while CPU readings come in.
std::uint32_t onlineProcessorCount() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<std::uint32_t>(
        std::clamp<long>(online, 1, std::numeric_limits<std::uint32_t>::max()));
}

// The lowest nice value allowed without privilege: RLIMIT_NICE n permits down to 20 - n.
int lowestUnprivilegedNice() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return INT_MAX;
    const rlim_t span = limit.rlim_cur == RLIM_INFINITY ? 40 : std::min<rlim_t>(limit.rlim_cur, 40);
    return 20 - static_cast<int>(span);
}

std::string unameMachine() {
    utsname names{};
    return ::uname(&names) == 0 ? names.machine : "";
}

// Read once, at the first call: looking at the whole text again after each chunk is fine.
bool modelNameFound(std::string_view cpuinfo, std::size_t& /*from*/) {
    return proc::cpuinfoModelName(cpuinfo).has_value();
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
    : procRoot_(std::move(procRoot)), machine_(unameMachine()),
      stat_(procRoot_ + "/stat", statCapacity()),
      meminfo_(procRoot_ + "/meminfo", kMeminfoCapacity),
      statm_(procRoot_ + "/self/statm", kStatmCapacity),
      clockTicksPerSecond_(::sysconf(_SC_CLK_TCK)), pageSize_(::sysconf(_SC_PAGESIZE)),
      processorType_(proc::processorTypeFromMachine(machine_)),
      architectureSize_(proc::userAddressSpaceSize(machine_, sizeof(void*) * CHAR_BIT)),
      secondLifetime_(secondLifetime()), onlineProcessors_(onlineProcessorCount()),
      onlineProcessorsReadAt_(coarseNow()) {}

// CORVALO_PROC_ROOT: a folder laid out like /proc (stat, meminfo, self/statm, cpuinfo) that
// the program reads in its place, so that a run can be tested against a saved machine. A
// saved tree carries a self/statm of its own, which then stands for this process. Unset,
// empty, or naming anything but an existing folder, it is ignored. The files are only read.
std::string LinuxPlatform::procRootFromEnvironment() {
    const char* const root = std::getenv("CORVALO_PROC_ROOT");
    struct stat info = {};
    if (root && *root && ::stat(root, &info) == 0 && S_ISDIR(info.st_mode))
        return root;
    return "/proc";
}

// /proc/stat lists the processors that are online, so each reading also tells their count,
// which then needs no read of its own while the readings go on.
bool LinuxPlatform::queryCpuCounters(CpuCounters& counters) {
    const auto text = stat_.readUntil(proc::procStatCpuLinesComplete, kStatChunk);
    unsigned processors = 0;
    if (!text ||
        !stat_.noteParsed(proc::parseProcStat(*text, clockTicksPerSecond_, counters, &processors)))
        return false;
    if (const std::int64_t now = coarseNow(); now >= 0) {
        onlineProcessors_ = processors;
        onlineProcessorsReadAt_ = now;
    }
    return true;
}

bool LinuxPlatform::readMemoryStatus(MemoryStatus& status) {
    const bool physical = readPhysical(status.physical);
    const bool addressSpace = readAddressSpace(status.virtualSpace);
    return physical && addressSpace;
}

bool LinuxPlatform::readPhysical(MemoryCounts& physical) {
    const auto text = meminfo_.read();
    return text && meminfo_.noteParsed(proc::parseMeminfo(*text, physical));
}

bool LinuxPlatform::readAddressSpace(MemoryCounts& addressSpace) {
    const auto text = statm_.read();
    std::int64_t used = 0;
    if (!text || !statm_.noteParsed(proc::parseStatmSize(*text, pageSize_, used)))
        return false;
    addressSpace = proc::addressSpaceCounts(addressSpaceTotal(), used);
    return true;
}

// The limit changes only when somebody sets it, which hardly ever happens; it is asked for
// about once a second rather than at every tick, as the processor count is.
std::int64_t LinuxPlatform::addressSpaceTotal() {
    const std::int64_t now = coarseNow();
    if (addressSpaceTotal_ < 0 || readAgain(now, addressSpaceTotalReadAt_)) {
        rlimit limit{};
        const bool limited = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
        addressSpaceTotal_ = proc::addressSpaceTotal(limited, limit.rlim_cur, architectureSize_);
        addressSpaceTotalReadAt_ = now;
    }
    return addressSpaceTotal_;
}

bool figureExpired(std::int64_t now, std::int64_t readAt, std::int64_t lifetime) {
    return now < 0 || now - readAt >= lifetime;
}

bool LinuxPlatform::readAgain(std::int64_t now, std::int64_t readAt) const {
    return figureExpired(now, readAt, secondLifetime_);
}

SystemInfo LinuxPlatform::systemInfo() {
    // Without a clock reading every call asks afresh, which is slower but never stale.
    const std::int64_t now = coarseNow();
    if (readAgain(now, onlineProcessorsReadAt_)) {
        onlineProcessors_ = onlineProcessorCount();
        onlineProcessorsReadAt_ = now;
    }
    return {processorType_, onlineProcessors_};
}

const std::string& LinuxPlatform::processorModelName() {
    if (!processorModelName_) {
        ProcFile cpuinfo(procRoot_ + "/cpuinfo", kCpuinfoCapacity);
        const auto text = cpuinfo.readUntil(modelNameFound, kCpuinfoChunk);
        processorModelName_.emplace(proc::processorModelName(text.value_or(""), machine_));
    }
    return *processorModelName_;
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
