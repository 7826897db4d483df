// The pick screen: the key legend, the name and use boxes with their labels,
// the comment box, the moves within a list, and the loop over the fields.
#include "logon/pick.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "logon/flow.h"
#include "logon/state.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "records/counted_string.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/mouse.h"

namespace logon {

namespace {

constexpr int kEntryWidth = 9;  // 8 characters and the blank after them
constexpr int kNameRow = 8, kUseRow = 11;
// The widest interior that takes 8 entries with their blanks: a 72-column
// one-row window would scroll its row away on the last blank.
constexpr int kWidestBoxRight = 74;

struct ListView {
  std::array<Entry, records::kListEntries>* list;
  int count;
  int* selected;
  int right;  // rightmost interior column
  int row;
  std::string_view label;
};

ListView listView(LogOnState& s, PickList which) {
  if (which == PickList::names)
    return {&s.nameList, s.nameCount, &s.selectedName, std::min(s.namesRight, kWidestBoxRight),
            kNameRow,    "<- Names"};
  return {&s.useList, s.useCount, &s.selectedUse, std::min(s.usesRight, kWidestBoxRight),
          kUseRow,    "<- Uses"};
}

int entryColumn(int index) {
  return kEntryWidth * (index - 1) + 1;
}

void writeEntry(const ListView& v, int index) {
  platform::gotoXY(entryColumn(index), 1);
  platform::write(records::padTo((*v.list)[index - 1].str(), 8));
}

bool hasEntry(const ListView& v, int index) {
  return index >= 1 && index <= v.count;
}

void drawListBox(const ListView& v) {
  screens::openFrame(2, v.row, v.right, v.row, screens::FrameStyle::single);
  for (int i = 1; i <= v.count; ++i) {
    platform::write(records::padTo((*v.list)[i - 1].str(), 8));
    platform::writeChar(' ');
  }
  if (hasEntry(v, *v.selected)) {
    screens::highlightColors();
    writeEntry(v, *v.selected);
  }
  screens::normalColors();
}

// Beside the box where it fits; an 8-entry box leaves no room there, so its
// label goes into the box's top border, at the right end.
void writeLabel(const ListView& v) {
  const int length = static_cast<int>(v.label.size());
  if (v.right + 1 + length <= screens::display().screenColumns)
    platform::gotoXY(v.right + 2, v.row);
  else
    platform::gotoXY(v.right - length, v.row - 1);
  platform::write(v.label);
}

void drawCommentBox(LogOnState& st, bool withText) {
  screens::openFrame(2, 14, 44, 15, screens::FrameStyle::single);
  platform::write("Comments (Press RETURN to Accept)");
  if (withText) {
    platform::gotoXY(1, 2);
    platform::write(st.commentText);
  }
}

void wholeScreen() {
  const screens::Display& d = screens::display();
  platform::window(1, 1, d.screenColumns, d.screenRows);
}

// Both boxes and their labels; the name box is left as the window with the
// cursor behind its selected entry.
void drawListsAndLabels(LogOnState& st) {
  const ListView uses = listView(st, PickList::uses), names = listView(st, PickList::names);
  drawListBox(uses);
  drawListBox(names);
  wholeScreen();
  writeLabel(uses);
  writeLabel(names);
  platform::window(2, names.row, names.right, names.row);
  if (hasEntry(names, *names.selected)) platform::gotoXY(entryColumn(*names.selected) + 8, 1);
  screens::normalColors();
}

void enterListBox(LogOnState& st, PickList list) {
  const ListView v = listView(st, list);
  platform::window(2, v.row, v.right, v.row);
  platform::gotoXY(hasEntry(v, *v.selected) ? entryColumn(*v.selected) : 1, 1);
}

void legendText(int x, int y, std::string_view key, std::string_view meaning) {
  platform::gotoXY(x, y);
  screens::highlightColors();
  platform::write(key);
  screens::normalColors();
  platform::write(meaning);
}

}  // namespace

void drawPickScreen(LogOnState& st) {
  drawCommentBox(st, false);
  drawListsAndLabels(st);
}

void redrawPickScreen(LogOnState& st) {
  screens::normalColors();
  platform::window(1, 7, screens::display().screenColumns, 18);
  platform::clrScr();
  drawCommentBox(st, true);
  drawListsAndLabels(st);
}

void drawKeyLegend() {
  screens::openFrame(39, 2, 77, 5, screens::FrameStyle::double_);
  platform::textColor(screens::monochrome() ? 15 : 10);
  platform::write("USE ARROWS TO PICK CHOICES");
  legendText(2, 3, "F10", "   Accept/Save");
  legendText(23, 3, "ALT F10", "");
  platform::gotoXY(31, 3);
  platform::write("Save/No");
  platform::gotoXY(31, 4);
  platform::write("Desktop");
  legendText(2, 2, "ESC", "   Abort/No Save");
  legendText(2, 4, "ALT L", " Load a new file");
  screens::normalColors();
}

void movePickSelection(LogOnState& st, PickList list, PickDirection direction) {
  const ListView v = listView(st, list);
  if (v.count < 1) return;
  int& selected = *v.selected;
  platform::window(2, v.row, v.right, v.row);
  screens::normalColors();
  if (hasEntry(v, selected)) writeEntry(v, selected);
  if (direction == PickDirection::previous)
    selected = selected <= 1 ? v.count : selected - 1;
  else
    selected = selected >= v.count ? 1 : selected + 1;
  screens::highlightColors();
  writeEntry(v, selected);
  screens::normalColors();
}

namespace {

namespace key = platform::key;

// A key as the loop sees it: an extended key's second code is not the
// ordinary character of the same code ("P" is not Down).
struct PickKey {
  bool extended = false;
  uint8_t code = 0;
  bool operator==(const PickKey&) const = default;
};
constexpr PickKey kReturnKey{false, key::kReturn}, kEscapeKey{false, key::kEscape};
constexpr PickKey kUpKey{true, key::kUp}, kDownKey{true, key::kDown};
constexpr PickKey kLeftKey{true, key::kLeft}, kRightKey{true, key::kRight};
constexpr PickKey kF10Key{true, key::kF10}, kAltF10Key{true, key::kAltF10};
constexpr PickKey kAltLKey{true, key::kAltL};

constexpr int kMouseSettleMs = 125;

PickKey readPickKey() {
  const uint8_t first = platform::readKey();
  if (first != 0) return {false, first};
  return {true, platform::readKey()};
}

// Whole keys, so that no second code is left behind to be read as a character.
void dropWaitingKeys(int upTo) {
  for (int i = 0; i < upTo && platform::keyPressed(); ++i) readPickKey();
}

void enterField(LogOnState& st, PickField field) {
  enterListBox(st, field == PickField::useField ? PickList::uses : PickList::names);
}

// The entry of a list under a character cell of the screen; 0 when none.
int entryAt(const ListView& v, int x, int y) {
  if (y != v.row) return 0;
  for (int i = 1; i <= v.count; ++i) {
    const int from = 1 + entryColumn(i);  // the box's interior starts at column 2
    if (x >= from && x < from + 8 && from + 7 <= v.right) return i;
  }
  return 0;
}

// The entry the last click highlighted; a second click on it takes it.
struct PointedEntry {
  PickList list = PickList::names;
  int index = 0;  // 0: none
};

void highlightEntry(LogOnState& st, PickList list, int index) {
  const ListView v = listView(st, list);
  platform::window(2, v.row, v.right, v.row);
  screens::normalColors();
  if (hasEntry(v, *v.selected)) writeEntry(v, *v.selected);
  *v.selected = index;
  screens::highlightColors();
  writeEntry(v, index);
  screens::normalColors();
}

// A click on a name or a use highlights it and moves to its list; a second
// click on the same entry is Return there. Motion, and a click anywhere
// else, do nothing.
bool mouseInput(LogOnState& st, PickFlags& flags, PickField& field, PickKey& result,
                PointedEntry& last) {
  screens::MouseState& m = screens::mouse();
  if (!m.mousePresent) return false;
  if (flags.mouseSettle) {
    platform::delayMs(kMouseSettleMs);
    flags.mouseSettle = false;
  }
  const screens::MouseRead r = screens::readMouse();
  if (!r.pressed || !r.known) return false;
  for (const PickList list : {PickList::names, PickList::uses}) {
    const int i = entryAt(listView(st, list), r.column(), r.row());
    if (i == 0) continue;
    field = list == PickList::uses ? PickField::useField : PickField::nameField;
    if (last.index == i && last.list == list && *listView(st, list).selected == i) {
      last.index = 0;
      result = kReturnKey;
      return true;
    }
    highlightEntry(st, list, i);
    last = {list, i};
    enterField(st, field);
    return false;
  }
  last.index = 0;
  return false;
}

bool containsOther(const Entry& entry) {
  return entry.str().find("Other1") != std::string::npos;
}

// An "Other1" that is not the last entry of its list stops the accept
// without a prompt; repeating a pending accept then would never end.
bool acceptStopsWithoutPrompt(LogOnState& s) {
  const bool name =
      containsOther(s.nameList[std::clamp(s.selectedName, 1, records::kListEntries) - 1]);
  const bool use =
      containsOther(s.useList[std::clamp(s.selectedUse, 1, records::kListEntries) - 1]);
  if (!name && !use) return false;
  const bool asksName = name && s.selectedName == s.nameCount;
  const bool asksUse = use && s.selectedUse == s.useCount;
  return !asksName && !asksUse;
}

PickKey nextInput(LogOnState& st, PickFlags& flags, PickField& field, PointedEntry& lastClicked) {
  for (;;) {
    if (flags.acceptPending && acceptStopsWithoutPrompt(st)) flags.acceptPending = false;
    if (flags.acceptPending) return kF10Key;
    PickKey result;
    if (mouseInput(st, flags, field, result, lastClicked)) return result;
    if (flags.loadFilePending) return kAltLKey;
    if (platform::keyPressed()) {
      result = readPickKey();
      dropWaitingKeys(3);
      lastClicked.index = 0;
      return result;
    }
  }
}

Next runCommentField(LogOnState& st, PickFlags& flags) {
  platform::window(2, 18, 45, 19);
  if (Next next = editComment(st, flags); !next.goesOn()) return next;
  dropWaitingKeys(1);
  return Next::goOn();
}

}  // namespace

Next runPickLoop(LogOnState& st) {
  PickFlags flags;
  PickField field = PickField::nameField;
  PointedEntry lastClicked;
  enterField(st, field);
  for (;;) {
    const PickKey k = nextInput(st, flags, field, lastClicked);
    if (k == kAltLKey) {
      if (Next next = askNewConfigFile(st); !next.goesOn()) return next;
      flags.loadFilePending = false;
    }
    const PickList list = field == PickField::useField ? PickList::uses : PickList::names;
    if (k == kLeftKey || k == kRightKey) {
      movePickSelection(st, list, k == kLeftKey ? PickDirection::previous : PickDirection::next);
      continue;
    }
    if (k == kDownKey || k == kReturnKey) {
      if (field == PickField::nameField) {
        field = PickField::useField;
      } else {
        if (Next next = runCommentField(st, flags); !next.goesOn()) return next;
        field = PickField::nameField;
      }
    } else if (k == kUpKey) {
      if (field == PickField::nameField) {
        if (Next next = runCommentField(st, flags); !next.goesOn()) return next;
      }
      field = PickField::nameField;
    } else if (k == kF10Key || k == kAltF10Key) {
      if (k == kAltF10Key) flags.noDesktop = true;
      field = PickField::nameField;
      enterField(st, field);
      if (Next next = acceptEntry(st, flags.acceptPending, flags.noDesktop); !next.goesOn())
        return next;
    } else if (k == kEscapeKey) {
      return Next::leave(screens::quitEnding());
    } else {
      field = PickField::nameField;
    }
    enterField(st, field);
  }
}

}  // namespace logon
