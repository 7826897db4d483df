// Display state, colour pairs and framed windows shared by the programs, and
// the routine that leaves LOG-IN and LOG-OFF.
#pragma once
#include <string_view>

namespace common {

// Which program is running: the shared routines differ by it where the
// programs' forms differ (frames, prompts, clock line, exit).
enum class Program { logIn, logOff, tallySum, install };

struct Display {
  Program program = Program::logIn;
  int videoMode = 3;  // 7 is monochrome
  int screenColumns = 80;
  int screenRows = 25;
};
Display& display();
bool monochrome();

// Start-up: re-select the text mode (clears the screen), measure its size,
// background 0 and normalColors.
void startDisplay(Program program);

enum class FrameStyle { single, double_ };
void openFrame(int x1, int y1, int x2, int y2, FrameStyle style);
void openAlertFrame(int x1, int y1, int x2, int y2);
void drawBorder(int x1, int y1, int x2, int y2);
void clearFullScreen();
void centerHeading(std::string_view text);
void highlightColors();
void normalColors();

// LOG-IN: clears the screen. LOG-OFF: 500 ms, then the start directory.
// Both end with exit code 0.
[[noreturn]] void exitProgram();

}  // namespace common
