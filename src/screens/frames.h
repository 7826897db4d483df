// Display state, colour pairs and framed windows shared by the programs, and
// the ending of LOG-IN and LOG-OFF when a person leaves.
#pragma once
#include <string_view>

#include "platform/process_state.h"
#include "platform/program.h"

namespace screens {

// Which program is running: the shared routines differ by it where the
// programs' forms differ (frames, prompts, clock line, exit).
using platform::Program;

enum class FrameStyle { single, double_ };
struct Rect {
  int x1, y1, x2, y2;
};

// What "X" at a drive prompt does.
enum class PromptExit {
  endProgram,           // LOG-OFF: the caller leaves with quitEnding
  returnToStartAndEnd,  // LOG-IN: the same
  giveBack,             // TALLYSUM: the screen cleared, the caller goes on
};
// How a program leaves through quitEnding.
enum class ExitStyle { clearScreen, keepScreenAndReturn, keepScreen };

// Where each program's form of the shared routines differs: one row per
// program, read by the frames, the clock line and the drive prompts.
struct ProgramForm {
  Program program;
  Rect promptFrame;
  FrameStyle promptStyle;
  PromptExit promptExit;
  bool promptAsksPath;     // after the drive, a directory (LOG-IN, LOG-OFF)
  bool typedPathFromRoot;  // a typed path is taken from the drive's root (LOG-IN)
  bool altLChangesFile;    // "Use ALT-L to change files " on the prompt (LOG-IN)
  Rect promptCleanUp;      // cleared after the path (LOG-IN redraws its legend there)
  const char* diskFullLine1;
  const char* diskFullLine2;
  bool alarmBeforeDiskFull;  // a frame and the alarm under the disk-full prompt (LOG-IN)
  Rect clockFrame;
  FrameStyle clockStyle;
  const char* clockDateSeparator;
  ExitStyle exitStyle;
  Rect printerFrame;
  bool printerAlert;  // the printer dialog in an alert frame (LOG-OFF)
};
const ProgramForm& formOf(Program program);

using platform::Display;
using platform::display;
bool monochrome();
// The running program's form.
const ProgramForm& form();

// Start-up: re-select the text mode (clears the screen), measure its size,
// background 0 and normalColors.
void startDisplay(Program program);

void openFrame(int x1, int y1, int x2, int y2, FrameStyle style);
void openAlertFrame(int x1, int y1, int x2, int y2);
void drawBorder(int x1, int y1, int x2, int y2);
void clearFullScreen();
void centerHeading(std::string_view text);
void highlightColors();
void normalColors();

// The ending of a person's "leave": exit code 0 and the start directory made
// current again. LOG-IN leaves a clear screen; LOG-OFF waits 500 ms first,
// its screen left with the shell below it.
platform::Ending quitEnding();

}  // namespace screens
