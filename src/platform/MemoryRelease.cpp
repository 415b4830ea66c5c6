#include "platform/MemoryRelease.h"

#include <cstdlib> // names the C library, which the test below needs

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvalo {

void releaseFreedMemory() {
#if defined(__GLIBC__)
    // Every arena, and the free pages inside the heap, not only those at its top.
    ::malloc_trim(0);
#endif
}

} // namespace corvalo
