#include "platform/MemoryRelease.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library, for the tests below

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvalo {

namespace {

// The length of the mapping lies in front of the block, which stays aligned to a cache line.
constexpr std::size_t kHeaderBytes = 64;

} // namespace

void releaseFreedMemory() {
#if defined(__GLIBC__)
    // Every arena, and the free pages inside the heap, not only those at its top.
    ::malloc_trim(0);
#endif
}

void* allocatePages(std::size_t bytes) {
    if (bytes == 0 || bytes > static_cast<std::size_t>(-1) - kHeaderBytes)
        return nullptr;
    const std::size_t length = bytes + kHeaderBytes;
    void* mapping =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    *static_cast<std::size_t*>(mapping) = length;
    return static_cast<char*>(mapping) + kHeaderBytes;
}

void releasePages(void* block) {
    if (!block)
        return;
    void* mapping = static_cast<char*>(block) - kHeaderBytes;
    munmap(mapping, *static_cast<std::size_t*>(mapping));
}

} // namespace corvalo
