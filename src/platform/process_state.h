// What a screen program keeps for its whole process, one record each, with
// why it is the process's and not a step's: the steps of every program
// share the one screen, mouse driver, directories and lock of the process.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos.h"

namespace platform {

enum class Program { logIn, logOff, tallySum, install };

// The screen mode found at start, which every frame and colour reads.
struct Display {
  Program program = Program::logIn;
  int videoMode = 3;  // 7 is monochrome
  int screenColumns = 80;
  int screenRows = 25;
};
Display& display();

// The mouse driver's state: there is one pointer for the process.
struct MouseState {
  bool mousePresent = false;
  int mouseButtons = 0;
  uint16_t mouseLastX = 0, mouseLastY = 0;
  bool positionKnown = false;  // the driver has told where the pointer is
  bool buttonsDown = false;    // at the last reading
  // When a button last went down (steady clock, ms): the second press of a
  // double click follows the first by less than a double click's time.
  int64_t lastPressMs = -1;
};
MouseState& mouse();

// Where the process started and where its program lies: made current
// again at every ending.
struct Directories {
  std::string startDirectory;    // "C:\WORK\" (final backslash)
  std::string programDirectory;  // "C:\LOGS\": the program's own, where its files are
};
Directories& directories();

// The suite's lock, held by the process until it lets go or ends.
struct SuiteLock {
  FileLock lock;
  bool held = false;
};
SuiteLock& suiteLock();

}  // namespace platform
