#pragma once

namespace corvalo {

// Runs the program: the main window's event loop. Returns the process exit code.
int runApplication(int argc, char* argv[]);

} // namespace corvalo
