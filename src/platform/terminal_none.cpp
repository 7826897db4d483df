// The terminal of the programs that never open one (tallylog, tallycfg):
// their files go through the platform's routines, which know the program's
// start and end, but no screen is drawn and no key is read. A program that
// asked for the screen would be told that there is none.
#include "platform/terminal.h"

namespace platform::terminal {

std::string start() {
  return "This program has no screen.";
}
void finish(int, bool) {}
std::optional<uint8_t> pollKey(int) {
  return std::nullopt;
}
void ringBell() {}
void pause(int) {}
int preferredVideoMode() {
  return 3;
}
bool mouseAvailable() {
  return false;
}
MouseReading mouse() {
  return {};
}
void setMouseReference(uint16_t, uint16_t) {}
void releaseForChild() {}
void reclaimAfterChild() {}
void waitForKeyOverChildScreen(std::string_view, int) {}

}  // namespace platform::terminal
