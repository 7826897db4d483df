#include "totals/menu/menu_engine.h"

#include <algorithm>

#include "common/frames.h"
#include "common/mouse.h"
#include "platform/console.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "totals/menu/engine_api.h"

namespace totals::menu {

namespace {

constexpr uint8_t kVertical = 186;
constexpr int kSlotWidth = 13;
constexpr int kMouseStep = 8;  // driver units of one cell
constexpr int kButtonPauseMs = 250;

// Codes the engine acts on, extended or not.
constexpr int kReturn = 13, kEscape = 27, kTab = 9, kBackTab = 15;
constexpr int kLeft = 75, kRight = 77, kUp = 72, kDown = 80, kSpace = 32;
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

// The pointer cannot be moved in a terminal, so the engine keeps the
// driver's view itself: the position it set, plus how far the pointer has
// moved since then. Each move of more than one cell is then one step, as
// with a driver that moves the pointer to the reference.
struct PointerTrack {
  uint16_t anchorX = 0, anchorY = 0;  // the pointer when the reference was set
  uint16_t lastReadY = 0;             // the vertical position last read or set
  bool started = false;
};
PointerTrack& pointer() {
  static PointerTrack track;
  return track;
}

struct Engine {
  const MenuSystem& menus;
  const MenuLevel& level;
  int column, item;
  uint16_t rawX = 0, rawY = 0;  // the last reading of the pointer itself

  const std::string& entry(int k, int i) const { return level.entryText[k][i]; }
  int items(int k) const { return level.itemCount[k]; }

  void drawMenuBar() const {
    redrawScreen();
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

  // The pointer in the driver's units, measured from the reference.
  common::MouseRead readPointer() {
    common::MouseState& m = common::mouse();
    PointerTrack& t = pointer();
    const uint16_t referenceX = m.mouseLastX, referenceY = m.mouseLastY;
    const bool known = m.positionKnown;
    common::MouseRead r = common::readMouse();
    if (!known && m.positionKnown) {
      // The terminal's first report of the pointer took the reference: it
      // tells where the pointer is, which is no movement.
      m.mouseLastX = referenceX;
      m.mouseLastY = referenceY;
      t.anchorX = r.x;
      t.anchorY = r.y;
    }
    rawX = r.x;
    rawY = r.y;
    r.x = static_cast<uint16_t>(m.mouseLastX + (r.x - t.anchorX));
    r.y = static_cast<uint16_t>(m.mouseLastY + (r.y - t.anchorY));
    t.lastReadY = r.y;
    return r;
  }

  // Waits for a key or a mouse event; a mouse event gives its key code.
  bool waitForInput(int& key) {
    const common::MouseState& m = common::mouse();
    for (;;) {
      bool flag = false;
      common::MouseRead r{0, 0, false, false, false};
      if (m.mousePresent) {
        r = readPointer();
        const uint16_t lx = m.mouseLastX, ly = m.mouseLastY;
        flag = static_cast<uint16_t>(r.x + kMouseStep) < lx ||
               static_cast<uint16_t>(r.x - kMouseStep) > lx ||
               static_cast<uint16_t>(r.y + kMouseStep) < ly ||
               static_cast<uint16_t>(r.y - kMouseStep) > ly;
        if (r.anyButton()) {
          flag = true;
          platform::delayMs(kButtonPauseMs);
        }
      }
      if (flag) {
        key = mouseKey(r);
        return true;
      }
      if (platform::keyPressed()) return false;
    }
  }

  int mouseKey(const common::MouseRead& r) const {
    const common::MouseState& m = common::mouse();
    const uint16_t lx = m.mouseLastX, ly = m.mouseLastY;
    if (r.anyButton()) return kReturn;
    if (static_cast<uint16_t>(r.x + kMouseStep) < lx) return kBackTab;
    if (static_cast<uint16_t>(r.x - kMouseStep) > lx) return kTab;
    if (static_cast<uint16_t>(ly + kMouseStep) > r.y) return kUp;
    if (static_cast<uint16_t>(r.y - kMouseStep) > ly) return kDown;
    return kSpace;
  }

  // The reference follows the highlight after every event.
  void followHighlight() {
    common::MouseState& m = common::mouse();
    m.mouseLastX = static_cast<uint16_t>(column + 120);
    m.mouseLastY = static_cast<uint16_t>(item * kMouseStep);
    PointerTrack& t = pointer();
    t.anchorX = rawX;
    t.anchorY = rawY;
    t.lastReadY = m.mouseLastY;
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
          item = pointer().lastReadY == 0 ? 1 : item - 1;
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
      int key = 0;
      bool extended = false;
      if (!waitForInput(key)) {
        key = platform::readKey();
        if (key == 0) {
          extended = true;
          key = platform::readKey();
        }
        if (extended && key == 0) {  // Ctrl-Break, as the BIOS reports it
          showCursor();
          redrawScreen();
          broken = true;
          return;
        }
      }
      if (extended && key < kHotKeyLimit)
        handleHotKey(key);
      else
        act(key, done);
      followHighlight();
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
  return common::monochrome() ? kStyles[style].mono : kStyles[style].colour;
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

bool selectFromMenu(const MenuSystem& menus, const MenuLevel& level, int16_t& column,
                    int16_t& item) {
  hideCursor();
  PointerTrack& t = pointer();
  Engine e{menus, level, std::clamp<int>(column, 0, std::max<int>(level.lastColumn, 0)), item};
  e.item = std::clamp(e.item, 1, std::max(1, e.items(e.column)));
  if (!t.started) {
    // A terminal reports no pointer position before the pointer moves, so
    // the reference starts at the highlight, where every event leaves it:
    // a reference near 0 would read as a move at once.
    const common::MouseRead r = common::readMouse();
    t.anchorX = r.x;
    t.anchorY = r.y;
    e.rawX = r.x;
    e.rawY = r.y;
    e.followHighlight();
    t.started = true;
  }
  e.rawX = t.anchorX;
  e.rawY = t.anchorY;
  e.run();
  if (e.broken) return false;
  column = static_cast<int16_t>(e.column);
  item = static_cast<int16_t>(e.item);
  showCursor();
  return true;
}

}  // namespace totals::menu
