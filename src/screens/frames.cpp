/*
 * Draws the framed windows, sets the colour pairs and builds a leaving program's ending, all on
 * the platform's one shared screen state. startDisplay has to run first: it stores the program and
 * video mode in display(), from which form() picks a row of kForms and monochrome() picks the
 * colours. openFrame and openAlertFrame share openFrameIn, which clears the rectangle, draws the
 * edges and leaves the interior as the current window. drawBorder draws edges in the window that
 * is already there. All three finish with normalColors, so the caller's text never inherits the
 * border colour.
 */
#include "screens/frames.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "screens/directories.h"

namespace screens {

namespace {

// Filled by position in the constants below, so the order of the fields must match theirs. It is
// also the order in which drawEdges first needs each character.
struct BoxChars {
  uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
constexpr BoxChars kSingleBox{218, 196, 191, 179, 192, 217};
constexpr BoxChars kDoubleBox{201, 205, 187, 186, 200, 188};

constexpr int kBorderColor = 7;
// Used in mode 7 alone; in the other modes an alert border has the same colour as any other frame.
constexpr int kMonoAlertBorderColor = 15;

// A box character at the cursor. In the window's bottom-right cell it is
// put directly, so that a frame reaching the screen's last cell does not
// scroll the screen.
void writeBoxChar(uint8_t c) {
  const platform::Screen& s = platform::screen();
  if (s.cursorX == s.winX2 && s.cursorY == s.winY2) {
    // The cursor is compared with the window's corner, so it is in screen coordinates here, and
    // the current attribute has to be passed by hand.
    platform::putCell(s.cursorX, s.cursorY, c, s.attr);
  } else {
    platform::writeChar(c);
  }
}

// The edges of a frame around x1..x2, y1..y2 of the current window; the
// interior is left alone.
void drawEdges(int x1, int y1, int x2, int y2, const BoxChars& box) {
  // Coordinates count from the current window's corner, and the frame lies one cell outside them,
  // so x1 and y1 must be at least 2.
  platform::gotoXY(x1 - 1, y1 - 1);
  writeBoxChar(box.topLeft);
  // The cursor's own advance carries the row along: for x1 = 18 and x2 = 58 the corner lands in
  // column 17, the 41 horizontals in 18 to 58 and the right corner in 59.
  for (int x = x1; x <= x2; ++x) writeBoxChar(box.horizontal);
  writeBoxChar(box.topRight);
  for (int y = y1; y <= y2; ++y) {
    platform::gotoXY(x1 - 1, y);
    writeBoxChar(box.vertical);
    platform::gotoXY(x2 + 1, y);
    writeBoxChar(box.vertical);
  }
  platform::gotoXY(x1 - 1, y2 + 1);
  writeBoxChar(box.bottomLeft);
  for (int x = x1; x <= x2; ++x) writeBoxChar(box.horizontal);
  // Written last: with an interior ending at 79, 24 this is the screen's last cell, the case
  // writeBoxChar treats apart.
  writeBoxChar(box.bottomRight);
}

// Works through three windows in turn: the outer rectangle to clear it, the whole screen to draw
// in, and the interior for the caller. Only the foreground is set here, so the border and the
// cleared cells take the background in force.
void openFrameIn(int x1, int y1, int x2, int y2, const BoxChars& box, int borderColor) {
  const Display& d = display();
  platform::textColor(borderColor);
  platform::window(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
  platform::clrScr();
  // drawEdges counts from the window's corner. Left on the outer rectangle, it would draw the
  // frame shifted right and down.
  platform::window(1, 1, d.screenColumns, d.screenRows);
  drawEdges(x1, y1, x2, y2, box);
  platform::window(x1, y1, x2, y2);
  normalColors();
}

// One row per program; frames, clock line and prompts read these.
constexpr ProgramForm kForms[] = {
    {
        .program = Program::logIn,
        .promptFrame = {18, 6, 58, 17},
        .promptStyle = FrameStyle::single,
        .promptExit = PromptExit::returnToStartAndEnd,
        .promptAsksPath = true,
        .typedPathFromRoot = true,
        .altLChangesFile = true,
        .promptCleanUp = {1, 1, 59, 18},
        .diskFullLine1 = "DISK is FULL!",
        .diskFullLine2 = "Please insert the correct disk or change Disk Drive",
        .alarmBeforeDiskFull = true,
        .clockFrame = {2, 2, 31, 3},
        .clockStyle = FrameStyle::single,
        .clockDateSeparator = " - ",
        .exitStyle = ExitStyle::clearScreen,
        .printerFrame = {20, 10, 60, 18},
        .printerAlert = false,
    },
    {
        .program = Program::logOff,
        .promptFrame = {18, 6, 58, 16},
        .promptStyle = FrameStyle::double_,
        .promptExit = PromptExit::endProgram,
        .promptAsksPath = true,
        .typedPathFromRoot = false,
        .altLChangesFile = false,
        .promptCleanUp = {17, 5, 59, 17},
        .diskFullLine1 = "Disk/Diskette is FULL",
        .diskFullLine2 = "Please insert the correct disk",
        .alarmBeforeDiskFull = false,
        .clockFrame = {3, 2, 40, 3},
        .clockStyle = FrameStyle::double_,
        .clockDateSeparator = ", ",
        .exitStyle = ExitStyle::keepScreenAndReturn,
        .printerFrame = {41, 4, 78, 12},
        .printerAlert = true,
    },
    {
        .program = Program::tallySum,
        .promptFrame = {18, 6, 58, 16},
        .promptStyle = FrameStyle::single,
        .promptExit = PromptExit::giveBack,
        .promptAsksPath = false,
        .typedPathFromRoot = false,
        .altLChangesFile = false,
        .promptCleanUp = {17, 5, 59, 17},
        .diskFullLine1 = "Disk/Diskette is FULL",
        .diskFullLine2 = "Please insert the correct disk",
        .alarmBeforeDiskFull = false,
        .clockFrame = {3, 2, 40, 3},
        .clockStyle = FrameStyle::double_,
        .clockDateSeparator = ", ",
        .exitStyle = ExitStyle::keepScreen,
        .printerFrame = {20, 10, 60, 18},
        .printerAlert = false,
    },
    {
        .program = Program::install,
        .promptFrame = {18, 6, 58, 16},
        .promptStyle = FrameStyle::double_,
        .promptExit = PromptExit::endProgram,
        .promptAsksPath = true,
        .typedPathFromRoot = false,
        .altLChangesFile = false,
        .promptCleanUp = {17, 5, 59, 17},
        .diskFullLine1 = "Disk/Diskette is FULL",
        .diskFullLine2 = "Please insert the correct disk",
        .alarmBeforeDiskFull = false,
        .clockFrame = {3, 2, 40, 3},
        .clockStyle = FrameStyle::double_,
        .clockDateSeparator = ", ",
        .exitStyle = ExitStyle::keepScreen,
        .printerFrame = {20, 10, 60, 18},
        .printerAlert = false,
    },
};

}  // namespace

// Rows are found by their program field, not by position. A program without a row gets the first
// one, LOG-IN's, so that row has to stay first.
const ProgramForm& formOf(Program program) {
  for (const ProgramForm& f : kForms)
    if (f.program == program) return f;
  return kForms[0];
}

const ProgramForm& form() {
  return formOf(display().program);
}

// Mode 7 is the PC's monochrome text mode. The mode asked is the one startDisplay stored, not the
// screen's present one.
bool monochrome() {
  return display().videoMode == 7;
}

void startDisplay(Program program) {
  Display& d = display();
  d.program = program;
  // The platform's start has found the terminal's mode; selecting it again
  // clears the screen, as on the PC.
  d.videoMode = platform::screen().videoMode;
  platform::setVideoMode(d.videoMode);
  d.screenColumns = platform::kScreenColumns;
  d.screenRows = platform::kScreenRows;
  platform::textBackground(0);
  // Comes after videoMode is stored, because the pair chosen depends on monochrome().
  normalColors();
}

void openFrame(int x1, int y1, int x2, int y2, FrameStyle style) {
  openFrameIn(x1, y1, x2, y2, style == FrameStyle::single ? kSingleBox : kDoubleBox, kBorderColor);
}

void openAlertFrame(int x1, int y1, int x2, int y2) {
  openFrameIn(x1, y1, x2, y2, kDoubleBox, monochrome() ? kMonoAlertBorderColor : kBorderColor);
}

void drawBorder(int x1, int y1, int x2, int y2) {
  platform::textColor(kBorderColor);
  drawEdges(x1, y1, x2, y2, kDoubleBox);
  normalColors();
}

void clearFullScreen() {
  // clrScr clears the current window only, so the window is widened first; it stays that way for
  // the caller.
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  platform::clrScr();
}

void centerHeading(std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 255));
  // Centres on column 30 of the window, whatever its width. Halves are dropped: 10 and 11
  // characters both start at column 25. Up to 59 characters keep the start at column 1 or later.
  platform::gotoXY(30 - static_cast<int>(text.size()) / 2, 1);
  platform::write(text);
  platform::writeLn();
}

// Monochrome reverses the text to 0 on 7, while colour keeps foreground 11 and changes only the
// background.
void highlightColors() {
  if (monochrome()) {
    platform::textColor(0);
    platform::textBackground(7);
  } else {
    platform::textColor(11);
    platform::textBackground(1);
  }
}

// Sets the background too, which is what undoes highlightColors.
void normalColors() {
  platform::textColor(monochrome() ? 2 : 11);
  platform::textBackground(0);
}

// Touches neither the screen nor the current directory: both are requests that
// platform::endProgram carries out. The start directory is copied from directories(), so it must
// be set before this call.
platform::Ending quitEnding() {
  platform::Ending ending{0, platform::ScreenLeft::asDrawn, directories().startDirectory};
  switch (form().exitStyle) {
    case ExitStyle::clearScreen:
      ending.screen = platform::ScreenLeft::cleared;
      break;
    case ExitStyle::keepScreenAndReturn:
      // The entry total stays on the screen for the user to read.
      platform::delayMs(500);
      ending.screen = platform::ScreenLeft::cursorBelow;
      break;
    case ExitStyle::keepScreen:
      ending.screen = platform::ScreenLeft::cursorBelow;
      // TALLYSUM and the install program have this style; their ending carries no directory to
      // return to.
      ending.returnTo.clear();
      break;
  }
  return ending;
}

}  // namespace screens
