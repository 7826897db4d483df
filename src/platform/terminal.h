// The terminal behind the screen model and the keyboard, in two forms chosen
// by the build: the ncurses presenter and the headless one for tests. Only
// the platform layer calls these.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform::terminal {

// Before the first key or drawing; what keeps the terminal from being used
// ("TALLIX programs need a terminal."), empty once it has started.
[[nodiscard]] std::string start();
// Restores the terminal and prints the last screen; the headless terminal
// records it with the exit code.
void finish(int exitCode, bool showScreen);
std::optional<uint8_t> pollKey(int waitMs);  // a byte of a PC key, if one comes in waitMs
void ringBell();
void pause(int milliseconds);  // 0: just draw the screen
// Milliseconds on a clock that only goes forward; the headless terminal's
// moves on by the pauses and by a second for each pause of the person typing.
int64_t steadyMs();
int preferredVideoMode();  // 7 for a monochrome terminal or NO_COLOR
bool mouseAvailable();
MouseReading mouse();
void setMouseReference(uint16_t x, uint16_t y);
void releaseForChild();  // the child program gets the terminal
void reclaimAfterChild();
// Between the two: the prompt written after the child's last screen, which
// stays standing until a key is pressed, or at most timeoutMs when it is
// not negative.
void waitForKeyOverChildScreen(std::string_view prompt, int timeoutMs = -1);

// The headless terminal only, for unit tests that share one process: its
// counters, script and mouse as at a program's start.
void resetForTests();

}  // namespace platform::terminal

namespace platform::detail {
// For the same tests: no key left waiting in the console.
void resetConsoleForTests();
}  // namespace platform::detail
