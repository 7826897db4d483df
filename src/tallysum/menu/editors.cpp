/*
 * Lets the user edit the search settings from the menus: names, uses, comment, search option and
 * period. The dialogs open a frame, read a line and change the TotalsSettings they are given; an
 * empty line keeps the old value. Names and uses share the same two helpers, with their own slots
 * and texts. Dates are taken apart by splitDate, changed as text and put together again by
 * joinDate.
 */
#include "tallysum/menu/editors.h"

#include <array>
#include <cctype>
#include <charconv>

#include "platform/console.h"
#include "platform/screen.h"
#include "platform/text_parts.h"
#include "screens/frames.h"
#include "screens/mouse.h"
#include "tallysum/menu/engine_api.h"

namespace tallysum::menu {

namespace {

constexpr int kLineLength = 255;
constexpr size_t kCommentLength = 40;

void writeAt(int x, int y, std::string_view text) {
  platform::gotoXY(x, y);
  platform::write(text);
}

void waitAndReturn(std::string_view message) {
  platform::writeLn(message);
  platform::writeLn("Press any key to continue");
  screens::waitForKeyOrClick();
}

void openEditorFrame() {
  screens::openFrame(15, 10, 55, 15, screens::FrameStyle::single);
}

void writeCurrent(const std::array<std::string, logs::kSearchSlots>& slots) {
  platform::write("Current - ");
  platform::write(slots[0]);
  platform::write("  ");
  platform::write(slots[1]);
  platform::write("   ");
  platform::write(slots[2]);
  platform::writeLn();
}

// A slot is free when it holds kFreeSlot, the value that deleting writes back.
bool isFree(const std::string& slot) {
  return slot == logs::kFreeSlot;
}

// The names or the uses: the same dialogs with their own words.
struct SlotTexts {
  // full is shown when the last slot is taken, none when the first is free.
  std::string_view full, prompt, none;
};
constexpr SlotTexts kNameTexts{"Three names already entered", "Enter the name to search for",
                               "There are no names to delete"};
constexpr SlotTexts kUseTexts{"Three uses already entered", "Enter the use to search for",
                              "There are no uses to delete"};

// Relies on the filled slots being the first ones: a taken slots[2] then means that all are taken,
// and the new line goes into the first free one.
void addToSlots(std::array<std::string, logs::kSearchSlots>& slots, const SlotTexts& texts) {
  openEditorFrame();
  writeCurrent(slots);
  if (!isFree(slots[2])) return waitAndReturn(texts.full);
  platform::writeLn(texts.prompt);
  const std::string line = platform::readLine(kLineLength);
  if (!line.empty()) {
    for (std::string& slot : slots) {
      if (!isFree(slot)) continue;
      slot = line;
      // Without this the line would go into every free slot.
      break;
    }
  }
  screens::clearFullScreen();
}

// Frees the highest filled slot: filled slots are always the first ones.
void deleteFromSlots(std::array<std::string, logs::kSearchSlots>& slots, const SlotTexts& texts) {
  openEditorFrame();
  if (isFree(slots[0])) return waitAndReturn(texts.none);
  // With ANN, BOB and a free third slot, the second test holds and BOB is freed. Freeing from the
  // end leaves no gap, on which addToSlots depends.
  if (isFree(slots[1]))
    slots[0] = logs::kFreeSlot;
  else if (isFree(slots[2]))
    slots[1] = logs::kFreeSlot;
  else
    slots[2] = logs::kFreeSlot;
  writeCurrent(slots);
  platform::writeLn();
  platform::writeLn("Press any key to continue");
  screens::waitForKeyOrClick();
  screens::clearFullScreen();
}

// A menu code picks one of six years or twelve months. With firstYear 1990 and the start codes,
// 603 gives 1990 + 603 - 601 = 1992 and 633 gives month 633 - 631 + 1 = 3, which joinDate pads to
// "03". Any other code leaves the date as it was.
void setYearMonth(int32_t& date, int code, int firstYear, int firstYearCode, int firstMonthCode) {
  DateParts parts = splitDate(date);
  if (code >= firstYearCode && code < firstYearCode + 6)
    parts.year = std::to_string(firstYear + code - firstYearCode);
  else if (code >= firstMonthCode && code < firstMonthCode + 12)
    parts.month = std::to_string(code - firstMonthCode + 1);
  screens::clearFullScreen();
  date = joinDate(parts);
}

// A day typed from 1 to 31 as two digits; anything else keeps the day.
void takeDay(std::string& day, const std::string& typed) {
  if (typed.empty()) return;
  const std::optional<long long> value = readWholeNumber(typed);
  // Text that is no number arrives as 0 and is caught by the lower bound; a number too large
  // arrives as nullopt.
  if (!value || *value < 1 || *value > 31) return;
  day = (*value < 10 ? "0" : "") + std::to_string(*value);
}

}  // namespace

// Takes leading blanks, one sign and then digits only: "  -5" gives -5. Anything else, such as
// "12a", "5 " or an empty text, gives 0, so a caller cannot tell it from a typed 0. nullopt is
// left for digits that parseDecimal does not accept within kLargest.
std::optional<long long> readWholeNumber(std::string_view text) {
  constexpr long long kLargest = 1'000'000'000'000LL;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::string_view digits = text.substr(i);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  const std::optional<long long> value = platform::parseDecimal(digits, 0, kLargest);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// Padding to eight digits keeps the positions below valid for small numbers: 503 becomes
// "00000503" and splits into "0000", "05" and "03". 19900503 gives "1990", "05" and "03".
DateParts splitDate(int32_t date) {
  std::string text = std::to_string(date);
  if (text.size() < 8) text.insert(0, 8 - text.size(), '0');
  const size_t n = text.size();
  return {text.substr(0, n - 4), text.substr(n - 4, 2), text.substr(n - 2, 2)};
}

// The reverse of splitDate. Month and day are padded, as a lost zero would shift the digits:
// "1992", "3", "05" gives 19920305. A text that is no number or does not fit leaves 0.
int32_t joinDate(const DateParts& parts) {
  auto two = [](const std::string& s) { return s.size() < 2 ? "0" + s : s; };
  const std::string text = parts.year + two(parts.month) + two(parts.day);
  int32_t date = 0;
  (void)std::from_chars(text.data(), text.data() + text.size(), date);
  return date;
}

void addSearchName(TotalsSettings& settings) {
  addToSlots(settings.searchNames, kNameTexts);
}
void addSearchUse(TotalsSettings& settings) {
  addToSlots(settings.searchUses, kUseTexts);
}
void deleteSearchName(TotalsSettings& settings) {
  deleteFromSlots(settings.searchNames, kNameTexts);
}
void deleteSearchUse(TotalsSettings& settings) {
  deleteFromSlots(settings.searchUses, kUseTexts);
}

void enterSearchComment(TotalsSettings& settings) {
  openEditorFrame();
  platform::writeLn("Enter the comment to search for");
  const std::string line = platform::readLine(kLineLength);
  // An empty line keeps the old comment, so removing it takes clearSearchComment. Longer text is
  // cut to 40 characters.
  if (!line.empty()) settings.searchComment = line.substr(0, kCommentLength);
  screens::clearFullScreen();
}

void clearSearchComment(TotalsSettings& settings) {
  settings.searchComment.clear();
}

void pickSearchOption(TotalsSettings& settings) {
  struct Choice {
    int x, y;
    std::string_view text;
  };
  // Only the text on the screen: the number typed is stored as it is, so these numbers must agree
  // with the option values used elsewhere, as in optionOfKinds.
  static constexpr Choice kChoices[] = {
      {3, 1, "1 - Names Only"},
      {3, 2, "2 - Uses Only"},
      {3, 3, "3 - Comment Only"},
      {3, 4, "4 - Names AND Uses"},
      {3, 5, "5 - Names OR Uses"},
      {3, 6, "6 - Names AND Comment"},
      {3, 7, "7 - Names OR Comment"},
      {30, 1, "8  - Uses AND Comment"},
      {30, 2, "9  - Uses OR Comment"},
      {30, 3, "10 - Names AND Uses AND Comment"},
      {30, 4, "11 - Names AND Uses OR Comment"},
      {30, 5, "12 - Names OR Uses AND Comment"},
      {30, 6, "13 - Names OR Uses Or Comment"},
  };
  screens::openFrame(2, 8, 75, 18, screens::FrameStyle::single);
  for (const Choice& c : kChoices) writeAt(c.x, c.y, c.text);
  writeAt(1, 10, "Press return to continue     0 to delete the search option");
  // Written last, although it stands above the line before, so that the cursor waits behind the
  // prompt.
  writeAt(1, 9, "Select an Option ");
  const std::string line = platform::readLine(kLineLength);
  if (!line.empty()) {
    const std::optional<long long> value = readWholeNumber(line);
    if (value && *value >= 0 && *value < logs::kOptionCount)
      settings.searchOption = static_cast<int16_t>(*value);
  }
  screens::clearFullScreen();
}

void setStartYearMonth(TotalsSettings& settings, int code, int firstYear) {
  setYearMonth(settings.startDate, code, firstYear, 601, 631);
}
// The stop codes are the start codes plus 15: years 616 to 621 and months 646 to 657, against 601
// to 606 and 631 to 642, so no code belongs to both.
void setStopYearMonth(TotalsSettings& settings, int code, int firstYear) {
  setYearMonth(settings.stopDate, code, firstYear, 616, 646);
}

void editSearchDays(TotalsSettings& settings) {
  TotalsSettings& s = settings;
  DateParts start = splitDate(s.startDate), stop = splitDate(s.stopDate);
  screens::openFrame(15, 9, 55, 16, screens::FrameStyle::single);
  platform::writeLn("Start day : " + start.day);
  platform::writeLn("Stop  day : " + stop.day);
  platform::writeLn();
  // 41 columns: the text breaks after "to" and its blanks.
  writeAt(1, 6, "Press enter without entering a date to   keep the same date");
  writeAt(1, 4, "Start day (1-31) ");
  takeDay(start.day, platform::readLine(kLineLength));
  platform::write("Stop  day (1-31) ");
  takeDay(stop.day, platform::readLine(kLineLength));
  // Both dates are stored only after both days were read; a day not accepted by takeDay goes back
  // unchanged.
  s.startDate = joinDate(start);
  s.stopDate = joinDate(stop);
  screens::clearFullScreen();
}

}  // namespace tallysum::menu
