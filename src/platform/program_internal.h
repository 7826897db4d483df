// Inside the platform layer: the end of a program on SIGTERM or SIGHUP.
#pragma once

namespace platform {

// Ends the program (terminal restored) once a stop signal has arrived.
void endIfStopRequested();
// The same right after a child program ended, before the terminal is taken back.
void endAfterChildIfStopRequested();

}  // namespace platform
