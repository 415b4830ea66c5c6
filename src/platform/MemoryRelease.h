#pragma once

namespace corvalo {

// Hands the pages that the allocator keeps free back to the system. A window closed for good
// (the splash, the settings or help window) leaves its memory free but still counted to the
// process, which stays on the screen all day; this is called once after such a close, never on a
// tick.
void releaseFreedMemory();

} // namespace corvalo
