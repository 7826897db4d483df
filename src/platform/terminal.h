// The terminal behind the screen model and the keyboard, in two forms chosen
// by the build: the ncurses presenter and the headless one for tests. Only
// the platform layer calls these.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/console.h"

namespace platform::terminal {

void start();                  // before the first key or drawing
void finish(bool showScreen);  // restore the terminal; print the last screen
std::optional<uint8_t> pollKey(int waitMs);  // a byte of a PC key, if any
void ringBell();
void pause(int milliseconds);  // 0: just draw the screen
int preferredVideoMode();      // 7 for a monochrome terminal or NO_COLOR
bool mouseAvailable();
MouseReading mouse();
void setMouseReference(uint16_t x, uint16_t y);
void releaseForChild();        // the child program gets the terminal
void reclaimAfterChild();
void snapshotOnExit(int exitCode);  // headless: record the final screen

}  // namespace platform::terminal
