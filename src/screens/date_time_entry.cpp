#include "screens/date_time_entry.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "platform/shared_suite.h"
#include "screens/frames.h"

namespace screens {

namespace {

// A typed date may carry a four-digit year: 12-19-1989 is 10 characters.
constexpr int kDateInputLength = 10;
constexpr int kTimeInputLength = 8;
constexpr size_t kFixedLength = 8;  // mm-dd-yy and hh:mm:ss

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The three fields of a typed text: a field takes the character where it
// starts, whatever it is, and the digits that follow; one character after
// it is the separator.
std::array<std::string, 3> splitFields(std::string_view text) {
  std::array<std::string, 3> fields;
  size_t p = 0;
  for (std::string& field : fields) {
    if (p < text.size()) field += text[p++];
    while (p < text.size() && isDigit(text[p])) field += text[p++];
    ++p;
  }
  return fields;
}

// Fields cut to two characters, a "0" in front of a shorter one, joined.
std::string normalise(std::string_view text, char separator) {
  std::string joined;
  for (std::string field : splitFields(text)) {
    field = field.substr(0, 2);
    if (field.size() < 2) field = "0" + field;
    if (!joined.empty()) joined += separator;
    joined += field;
  }
  return joined;
}

// The value of a piece: leading blanks skipped, then digits only; anything
// else is not a number and counts as 0.
int pieceValue(std::string_view piece, bool* isNumber = nullptr) {
  size_t p = 0;
  while (p < piece.size() && piece[p] == ' ') ++p;
  int value = 0;
  bool digits = p < piece.size();
  for (; p < piece.size(); ++p) {
    if (!isDigit(piece[p])) {
      digits = false;
      break;
    }
    if (value < 100000) value = value * 10 + (piece[p] - '0');
  }
  if (isNumber) *isNumber = digits;
  return digits ? value : 0;
}

std::string_view piece(std::string_view text, size_t first) {
  if (first >= text.size()) return {};
  return text.substr(first, 2);
}

// Characters 1-2, 4-5 and 7-8 of the fixed form.
std::string fixedForm(std::string_view text, char separator) {
  text = text.substr(0, std::min(text.size(), kFixedLength));
  return text.size() < kFixedLength ? normalise(text, separator) : std::string(text);
}

// The digits of a field that holds nothing else (leading blanks allowed).
size_t digitCount(std::string_view field) {
  size_t p = 0;
  while (p < field.size() && field[p] == ' ') ++p;
  size_t n = 0;
  while (p + n < field.size() && isDigit(field[p + n])) ++n;
  return p + n == field.size() ? n : 0;
}

bool hasDigit(std::string_view field) {
  return field.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace

platform::Stamp parseTypedDate(const std::string& typed) {
  const std::string_view text =
      std::string_view(typed).substr(0, std::min<size_t>(typed.size(), kDateInputLength));
  const std::array<std::string, 3> fields = splitFields(text);
  const size_t yearDigits = digitCount(fields[2]);
  if (yearDigits == 4) {
    platform::Stamp date;
    date.month = pieceValue(fields[0]);
    date.day = pieceValue(fields[1]);
    date.year = pieceValue(fields[2]);
    return date;
  }
  const std::string fixed = fixedForm(text, '-');
  platform::Stamp date;
  date.month = pieceValue(piece(fixed, 0));
  date.day = pieceValue(piece(fixed, 3));
  bool isNumber = false;
  const int year = pieceValue(piece(fixed, 6), &isNumber);
  // No year typed, or one that cutting to two digits would turn into
  // another year: 0, which the set-date service refuses.
  const bool noYear = !isNumber || !hasDigit(fields[2]) || yearDigits == 3 || yearDigits > 4;
  date.year = noYear ? 0 : year >= 80 ? 1900 + year : 2000 + year;
  return date;
}

platform::Stamp parseTypedTime(const std::string& typed) {
  const std::string fixed = fixedForm(typed, ':');
  platform::Stamp time;
  time.hour = pieceValue(piece(fixed, 0));
  time.minute = pieceValue(piece(fixed, 3));
  time.second = pieceValue(piece(fixed, 6));
  return time;
}

void enterSystemDateTime() {
  const platform::Stamp now = platform::readClock();
  platform::gotoXY(1, 1);
  platform::clrScr();
  // One member's correction would move every member's stamps.
  if (platform::sharedSuite().shared) {
    platform::writeLn();
    platform::writeLn("The clock of this host is set by");
    platform::writeLn("its administrator: the system's time");
    platform::writeLn("is the one used.");
    platform::writeLn();
    platform::write("Press any key to continue");
    (void)platform::readAnswerKey();
    return;
  }
  platform::writeLn();
  platform::writeLn("Press return to accept the ");
  platform::writeLn("System values");
  platform::writeLn();
  platform::writeLn("System  Date         " + std::to_string(now.month) + "-" +
                    std::to_string(now.day) + "-" + std::to_string(now.year));
  normalColors();
  platform::write("New date (mm-dd-yy) ");
  const std::string dateText = platform::readLine(kDateInputLength);
  if (!dateText.empty()) {
    const platform::Stamp typed = parseTypedDate(dateText);
    // A date that does not exist is refused without a word, as DOS does.
    (void)platform::setDate(typed.year, typed.month, typed.day);
  }
  platform::gotoXY(1, 9);
  platform::writeLn("System Time         " + std::to_string(now.hour) + ":" +
                    std::to_string(now.minute) + ":" + std::to_string(now.second));
  platform::write("New time (hh:mm:ss) ");
  const std::string timeText = platform::readLine(kTimeInputLength);
  if (timeText.empty()) return;
  const platform::Stamp typed = parseTypedTime(timeText);
  (void)platform::setTime(typed.hour, typed.minute, typed.second, 0);
}

}  // namespace screens
