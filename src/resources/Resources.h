#pragma once

namespace corvalo {

// Registers the compiled-in pictures. They live in a static library, whose resources are not
// registered by themselves; every program that shows a window calls this once first.
void initResources();

} // namespace corvalo
