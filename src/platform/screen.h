// The PC's 80 x 25 text screen, kept in memory: the one truth of what is
// shown. Console output (window, cursor, attribute, wrap, scroll) and direct
// cell writes both change it; only the terminal presenter draws it.
// Positions are 1-based, column first.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr uint8_t kBlink = 128;  // attribute bit 7, as textColor(c + kBlink)

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

struct Screen {
  Cell cells[kScreenRows][kScreenColumns];
  int videoMode = 3;  // 3 colour text, 7 monochrome
  int winX1 = 1, winY1 = 1, winX2 = kScreenColumns, winY2 = kScreenRows;
  int cursorX = 1, cursorY = 1;  // absolute screen position
  uint8_t attr = 7;              // current text attribute
  bool cursorVisible = true;
  uint64_t generation = 0;  // bumped on every change, for the presenter
};

Screen& screen();

// Selects a text mode: clears the screen, whole screen as window, attribute 7.
void setVideoMode(int mode);

// The current window; invalid rectangles are ignored. Cursor to its top-left.
void window(int x1, int y1, int x2, int y2);
void gotoXY(int x, int y);  // window-relative; outside the window is ignored
int whereX();               // window-relative
int whereY();
void textColor(int foreground);       // 0..15, plus kBlink for blinking
void textBackground(int background);  // 0..7
void textAttr(uint8_t attr);
uint8_t textAttr();
void clrScr();  // the window filled with blanks in the current attribute
void clrEol();  // from the cursor to the window's right edge

// Console output at the cursor. CR, LF, BS (8) and BEL (7) act as on the PC;
// other bytes are characters of code page 437.
void writeChar(uint8_t c);
void write(std::string_view text);
void writeLn(std::string_view text = {});
void writeNumber(long value);

// The console device (DOS's CON): text at the cursor over the whole screen,
// whatever the window, wrapping at column 80 and scrolling the whole screen
// from its last row; characters keep the colour of their cell.
void writeDevice(std::string_view text);

// The row of the window where the program last read a key, as it stood
// then: the prompt that asked for it. At the end of the program it is taken
// off the screen left in the shell if nothing was drawn over it since, as it
// waits no longer (a drive prompt answered "X", a question a signal cut
// short).
void notePromptRow();
void clearAnsweredPrompt();

// Direct video: a cell at a screen position, the cursor and window untouched.
void putCell(int x, int y, uint8_t ch, uint8_t attr);
Cell getCell(int x, int y);
void setCursorVisible(bool visible);

}  // namespace platform
