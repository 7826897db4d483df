// Inside the platform layer: the end of a program on SIGTERM or SIGHUP.
#pragma once
#include <string>

namespace platform {

// Ends the program (terminal restored) once a stop signal has arrived.
void endIfStopRequested();
// The same right after a child program ended, before the terminal is taken back.
void endAfterChildIfStopRequested();

// A file being written that must not outlive the program: made from a
// mkostemp pattern and noted, so that the end of the program, by a signal
// (SIGTERM, SIGHUP, SIGINT) as well, removes it. slot is -1 when it could
// not be noted. The descriptor, or -1 with errno.
int createPendingFile(std::string& pattern, int& slot);
// Once the file is in place or removed.
void releasePendingFile(int slot);

}  // namespace platform
