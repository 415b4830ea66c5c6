#include "platform/MemoryRelease.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library, for the tests below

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
