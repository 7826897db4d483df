#include "tallysum/menu/menu_engine.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "screens/frames.h"
#include "screens/mouse.h"
#include "tallysum/menu/engine_api.h"

namespace tallysum::menu {

namespace {

constexpr uint8_t kVertical = 186;
constexpr int kSlotWidth = 13;

// Codes the engine acts on, extended or not.
constexpr int kReturn = 13, kEscape = 27, kTab = 9, kBackTab = 15;
constexpr int kLeft = 75, kRight = 77, kUp = 72, kDown = 80;
constexpr int kHotKeyLimit = 50;  // extended codes below it are hot keys

// Alt+letter hot keys by level digit. cycle > 0: the key steps through
// columns 0 to cycle - 1 and from any other column back to 0.
struct HotKey {
  char digit;
  uint8_t scan;
  int column;
  int cycle = 0;
};
constexpr uint8_t kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltL = 38,
                  kAltP = 25, kAltE = 18, kAltR = 19;
// clang-format off
constexpr HotKey kHotKeys[] = {
    {'1', kAltH, 0}, {'1', kAltF, 1}, {'1', kAltG, 2}, {'1', kAltS, 3}, {'1', kAltP, 4}, {'1', kAltE, 5},
    {'2', kAltL, 0}, {'2', kAltD, 1}, {'2', kAltR, 2},
    {'3', kAltD, 0}, {'3', kAltE, 1},
    {'4', kAltH, 0},
    {'5', kAltP, 0, 3}, {'5', kAltH, 3}, {'5', kAltE, 4},
    {'6', kAltS, 0, 4}, {'6', kAltD, 4}, {'6', kAltR, 5},
};
// clang-format on

struct Engine {
  const MenuSystem& menus;
  const MenuLevel& level;
  const TotalsSettings& settings;  // shown under the menus
  int column, item;
  int seenColumn = 0, seenRow = 0;  // the cell under the pointer last seen; 0: not known

  const std::string& entry(int k, int i) const { return level.entryText[k][i]; }
  int items(int k) const { return level.itemCount[k]; }

  void drawMenuBar() const {
    redrawScreen(settings);
    writeAt(1, 1, 2, std::string(platform::kScreenColumns, ' '));
    for (int k = 0; k <= level.lastColumn; ++k) writeAt(kSlotWidth * k + 2, 1, 2, entry(k, 0));
  }
  void drawDropDown(int k) const {
    for (int i = 1; i <= items(k); ++i)
      writeAt(kSlotWidth * k + 1, i + 1, 0,
              static_cast<char>(kVertical) + entry(k, i) + static_cast<char>(kVertical));
    if (items(k) >= 1) writeAt(kSlotWidth * k + 1, items(k) + 2, 0, menus.bottomEdge);
  }
  void eraseDropDown(int k) const {
    for (int y = 2; y <= items(k) + 2; ++y)
      writeAt(std::max(1, kSlotWidth * k + 1), y, 0, std::string(kSlotWidth + 2, ' '));
  }
  void highlightItem(int k, int i) const { writeAt(kSlotWidth * k + 2, i + 1, 1, entry(k, i)); }
  void plainItem(int k, int i) const { writeAt(kSlotWidth * k + 2, i + 1, 0, entry(k, i)); }

  void moveToColumn(int k) {
    eraseDropDown(column);
    column = k;
    item = 1;
    drawDropDown(column);
    highlightItem(column, 1);
  }

  void handleHotKey(int key) {
    const char digit = level.digit();
    if (digit < '1' || digit > '6') return;
    int to = column;
    for (const HotKey& h : kHotKeys) {
      if (h.digit != digit || h.scan != key) continue;
      to = h.cycle > 0 ? (column >= 0 && column < h.cycle - 1 ? column + 1 : 0) : h.column;
    }
    moveToColumn(std::min<int>(to, level.lastColumn));
  }

  // The column whose title covers the cell, or -1. The bar is read in
  // slots of 13 columns from column 1, as it shows: the "G" that ends one
  // header is the start of the next title.
  int titleAt(int x, int y) const {
    if (y != 1 || x < 1 || x > platform::kScreenColumns) return -1;
    std::string bar(platform::kScreenColumns, ' ');
    for (int k = 0; k <= level.lastColumn; ++k) {
      const std::string& text = entry(k, 0);
      for (size_t i = 0; i < text.size() && kSlotWidth * k + 1 + i < bar.size(); ++i)
        bar[kSlotWidth * k + 1 + i] = text[i];
    }
    const int k = (x - 1) / kSlotWidth;
    if (k > level.lastColumn) return -1;
    const size_t from = static_cast<size_t>(kSlotWidth * k);
    const std::string slot = bar.substr(from, kSlotWidth);
    const size_t first = slot.find_first_not_of(' '), last = slot.find_last_not_of(' ');
    if (first == std::string::npos) return -1;
    const size_t at = static_cast<size_t>(x - 1) - from;
    return at >= first && at <= last ? k : -1;
  }
  // The item of the open list under the cell, or 0.
  int itemAt(int x, int y) const {
    const int from = kSlotWidth * column + 2;
    if (x < from || x >= from + kSlotWidth || y < 2 || y > items(column) + 1) return 0;
    return y - 1;
  }
  void highlight(int i) {
    if (i == item) return;
    plainItem(column, item);
    item = i;
    highlightItem(column, item);
  }

  void notePointer(const screens::MouseRead& r) {
    seenColumn = r.known ? r.column() : 0;
    seenRow = r.known ? r.row() : 0;
  }

  // The pointer acts on the cell it is over: motion over a title opens its
  // list and over an item highlights it; a click on a title opens its list
  // and on an item chooses it. Anywhere else it does nothing. True when an
  // item was chosen.
  bool pointerEvent(const screens::MouseRead& r) {
    const bool moved = r.known && (r.column() != seenColumn || r.row() != seenRow);
    notePointer(r);
    if (!r.known || (!moved && !r.pressed)) return false;
    const int x = r.column(), y = r.row();
    if (const int k = titleAt(x, y); k >= 0) {
      if (k != column) moveToColumn(k);
      return false;
    }
    const int i = itemAt(x, y);
    if (i == 0) return false;
    highlight(i);
    return r.pressed;
  }

  // Waits for a key; false when the pointer chose an item first.
  bool waitForKey() {
    const screens::MouseState& m = screens::mouse();
    for (;;) {
      if (m.mousePresent && pointerEvent(screens::readMouse())) return false;
      if (platform::keyPressed()) return true;
    }
  }

  void act(int key, bool& done) {
    switch (key) {
      case kReturn:
        done = true;
        break;
      case kBackTab:
      case kLeft:
        if (column > 0) moveToColumn(column - 1);
        break;
      case kTab:
      case kRight:
        if (column < level.lastColumn) moveToColumn(column + 1);
        break;
      case kDown:
        plainItem(column, item);
        item = item < items(column) ? item + 1 : 1;
        highlightItem(column, item);
        break;
      case kUp:
        plainItem(column, item);
        if (item > 1)
          item = item - 1;
        else
          item = items(column);
        highlightItem(column, item);
        break;
      case kEscape:
        done = true;
        column = 0;
        item = 0;
        break;
      default:
        break;
    }
  }

  bool broken = false;  // Ctrl-Break ends the program

  void run() {
    drawMenuBar();
    drawDropDown(column);
    highlightItem(column, item);
    bool done = false;
    while (!done) {
      if (!waitForKey()) break;
      int key = platform::readKey();
      bool extended = false;
      if (key == 0) {
        extended = true;
        key = platform::readKey();
      }
      if (extended && key == 0) {  // Ctrl-Break, as the BIOS reports it
        showCursor();
        redrawScreen(settings);
        broken = true;
        return;
      }
      if (extended && key < kHotKeyLimit)
        handleHotKey(key);
      else
        act(key, done);
    }
  }
};

}  // namespace

uint8_t styleAttribute(int style) {
  // Lists, the highlighted item, the bar: on a colour and a monochrome screen.
  struct Style {
    uint8_t colour, mono;
  };
  constexpr Style kStyles[] = {{0x0B, 0x07}, {0x1B, 0x78}, {0x71, 0x0F}};
  if (style < 0 || style > 2) return 0x07;
  return screens::monochrome() ? kStyles[style].mono : kStyles[style].colour;
}

void writeAt(int x, int y, int style, std::string_view text) {
  const uint8_t attr = styleAttribute(style);
  // Screen memory is one run of cells: past the right edge is the next row.
  int offset = (y - 1) * platform::kScreenColumns + (x - 1);
  for (const char c : text) {
    if (offset >= 0 && offset < platform::kScreenColumns * platform::kScreenRows)
      platform::putCell(offset % platform::kScreenColumns + 1,
                        offset / platform::kScreenColumns + 1, static_cast<uint8_t>(c), attr);
    ++offset;
  }
}

void hideCursor() {
  platform::setCursorVisible(false);
}

void showCursor() {
  platform::setCursorVisible(true);
  platform::writeLn();
}

bool selectFromMenu(const MenuSystem& menus, const MenuLevel& level, int16_t& column, int16_t& item,
                    const TotalsSettings& settings) {
  hideCursor();
  Engine e{menus, level, settings, std::clamp<int>(column, 0, std::max<int>(level.lastColumn, 0)),
           item};
  e.item = std::clamp(e.item, 1, std::max(1, e.items(e.column)));
  // Where the pointer is now is no motion, and a click made while no menu
  // was shown chooses nothing.
  if (screens::mouse().mousePresent) e.notePointer(screens::readMouse());
  e.run();
  if (e.broken) return false;
  column = static_cast<int16_t>(e.column);
  item = static_cast<int16_t>(e.item);
  showCursor();
  return true;
}

}  // namespace tallysum::menu
