#pragma once

#include <cstddef>

namespace corvalo {

// Hands the pages that the allocator keeps free back to the system. A window closed for good
// (the splash, the settings or help window) leaves its memory free but still counted to the
// process, which stays on the screen all day; this is called once after such a close, never on a
// tick.
void releaseFreedMemory();

// Zeroed pages of their own for a large buffer, `bytes` long and aligned to 64 bytes, or null.
// The allocator would take a buffer of some tens of megabytes (a frame of a maximised window)
// from its heap once it has seen one freed, and what it frees there stays counted to the
// process; pages of their own go back to the system as they are released.
void* allocatePages(std::size_t bytes);
// Releases what allocatePages() gave; null is ignored.
void releasePages(void* block);

} // namespace corvalo
