#include "platform/console.h"

#include <deque>

#include "platform/program.h"
#include "platform/program_internal.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform {

namespace {
// Process-wide, as the one keyboard is: bytes of keys already taken from the
// terminal.
std::deque<uint8_t> gWaiting;
constexpr int kPollMs = 10;

// The character before the cursor, also when the line wrapped onto the row
// below it.
void eraseBehindCursor() {
  const Screen& s = screen();
  if (s.cursorX > s.winX1) {
    write("\b \b");
  } else if (s.cursorY > s.winY1) {
    putCell(s.winX2, s.cursorY - 1, ' ', s.attr);
    gotoXY(s.winX2 - s.winX1 + 1, s.cursorY - s.winY1);
  }
}
}  // namespace

void showScreen() {
  terminal::pause(0);
}

int64_t steadyMs() {
  return terminal::steadyMs();
}

bool keyPressed() {
  endIfStopRequested();
  if (!gWaiting.empty()) return true;
  if (auto b = terminal::pollKey(kPollMs)) {
    gWaiting.push_back(*b);
    return true;
  }
  return false;
}

uint8_t readKey() {
  // The prompt as it waits, and again as it is answered (a line's echo).
  notePromptRow();
  for (;;) {
    endIfStopRequested();
    if (!gWaiting.empty()) {
      uint8_t b = gWaiting.front();
      gWaiting.pop_front();
      notePromptRow();
      return b;
    }
    if (auto b = terminal::pollKey(100)) {
      notePromptRow();
      return *b;
    }
  }
}

uint8_t readAnswerKey() {
  const uint8_t key = readKey();
  if (key == 0) (void)readKey();
  return key;
}

namespace {

bool editLine(int maxLength, bool leavable, std::string& line) {
  line.clear();
  for (;;) {
    uint8_t c = readKey();
    if (c == 0) {  // extended keys do not edit a line
      readKey();
      continue;
    }
    if (c == key::kReturn) {
      writeLn();
      return true;
    }
    if (leavable && (c == key::kEscape || c == key::kCtrlC)) {
      line.clear();
      return false;
    }
    if (c == key::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        eraseBehindCursor();
      }
      continue;
    }
    if (c < 32 || static_cast<int>(line.size()) >= maxLength) continue;
    line += static_cast<char>(c);
    writeChar(c);
  }
}

}  // namespace

std::string readLine(int maxLength) {
  std::string line;
  (void)editLine(maxLength, false, line);
  return line;
}

bool readLineOrLeave(int maxLength, std::string& line) {
  return editLine(maxLength, true, line);
}

void playTones(std::span<const Tone> tones) {
  if (!tones.empty()) terminal::ringBell();
}

void bell() {
  terminal::ringBell();
}

void delayMs(int milliseconds) {
  endIfStopRequested();
  terminal::pause(milliseconds);
  endIfStopRequested();
}

bool mouseDriverPresent() {
  return terminal::mouseAvailable();
}
int mouseButtonCount() {
  return terminal::mouseAvailable() ? 3 : 0;
}
MouseReading readMouseDriver() {
  endIfStopRequested();
  return terminal::mouse();
}
void setMouseDriverPosition(uint16_t x, uint16_t y) {
  terminal::setMouseReference(x, y);
}

void detail::resetConsoleForTests() {
  gWaiting.clear();
}

}  // namespace platform
