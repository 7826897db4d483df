/*
 * Shows the date and time error dialogs and decides which of them a log-off calls for. A numeric
 * code picks a text, the dialog writes it in an alert frame and reads the answer, and a yes opens
 * the entry of the system date and time. The warning form shows the same texts but does not offer
 * the clock. recordCheckCode compares a log-on with the present and returns a code for these
 * dialogs, or 0.
 */
#include <array>
#include <iterator>
#include <string>
#include <tuple>

#include "logoff/logoff.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "screens/date_time_entry.h"
#include "screens/frames.h"
#include "screens/sounds.h"

namespace logoff {

namespace {

constexpr int kQuestionInputLength = 40;

// Whether the dialog takes a single key press or a typed line as the answer.
enum class AnswerKind { key, line };
struct DateTimeErrorText {
  std::array<const char*, 4> lines;  // rows 3, 5, 7 and 9; the last one given is the question
  int lineCount;
  AnswerKind answer;
};

constexpr const char* kTriedToLogOff = "You have tried to log-off with a system";
constexpr const char* kChangeDate = "Do you want to Change the system date? ";
constexpr const char* kPressAnyKey = "Press any key to continue";

// Found by position: code 1 is the first entry and code 6 the last. Moving an entry would put the
// wrong message under a code.
constexpr DateTimeErrorText kTexts[] = {
    {{kTriedToLogOff, "date earlier than 1989", kChangeDate, nullptr}, 3, AnswerKind::key},
    {{kTriedToLogOff, "TIME earlier than the one you logged ", "on with",
      "Do you want to Change the system time? "},
     4,
     AnswerKind::line},
    {{"You have recorded negative time on the", "SYSTEM.  The time is recorded but",
      "it will not count in the total time", kPressAnyKey},
     4,
     AnswerKind::key},
    {{kTriedToLogOff, "DATE LATER than the one you logged", "on with --- ", kChangeDate},
     4,
     AnswerKind::key},
    {{kTriedToLogOff, "TIME of 0 hours.  This may or may not be ", "an error.", kChangeDate},
     4,
     AnswerKind::line},
    {{kTriedToLogOff, "DATE ealier than the one you logged", "on with --- ", kChangeDate},
     4,
     AnswerKind::key},
};
constexpr DateTimeErrorText kUnknown = {
    {"There is an unknown date/time error", "It is advisable to change the system date",
     kChangeDate, nullptr},
    3,
    AnswerKind::key};

// A typed line, echoed; its first character is the answer.
uint8_t readAnswerLine() {
  // An empty line gives 0, which is neither Y nor y and so counts as no.
  const std::string line = platform::readLine(kQuestionInputLength);
  return line.empty() ? 0 : static_cast<uint8_t>(line[0]);
}

const DateTimeErrorText& dateTimeErrorText(int code) {
  // Keeps codes below 1 or above 6 from indexing outside the table.
  if (code < 1 || code > static_cast<int>(std::size(kTexts))) return kUnknown;
  return kTexts[code - 1];
}

}  // namespace

void showDateTimeError(DateTimeErrorCode code) {
  showDateTimeError(static_cast<int>(code));
}

namespace {

// With offerClock false the last line, the question, is replaced by the request for a key, and the
// function returns before an answer could open the clock entry.
void showDateTimeDialog(int code, bool offerClock) {
  screens::openAlertFrame(18, 6, 58, 16);
  screens::playAlarm();
  screens::highlightColors();
  platform::writeLn("A Date/Time error has occured");
  screens::normalColors();
  const DateTimeErrorText& text = dateTimeErrorText(code);
  for (int i = 0; i < text.lineCount; ++i) {
    platform::gotoXY(1, 3 + 2 * i);
    // A warning keeps the text and asks nothing: the clock is not its cause.
    const bool question = i == text.lineCount - 1;
    platform::write(question && !offerClock ? kPressAnyKey : text.lines[i]);
  }
  if (!offerClock) {
    platform::readAnswerKey();
    return;
  }
  const uint8_t answer =
      text.answer == AnswerKind::line ? readAnswerLine() : platform::readAnswerKey();
  // For this code the key just dismisses the dialog, so a Y must not lead to the clock entry.
  if (code == static_cast<int>(DateTimeErrorCode::notPositiveTime)) return;
  if (answer == 'Y' || answer == 'y') screens::enterSystemDateTime();
}

}  // namespace

void showDateTimeError(int code) {
  showDateTimeDialog(code, true);
}

void showDateTimeWarning(int code) {
  showDateTimeDialog(code, false);
}

void checkClockAtStartUp() {
  // The whole hour after midnight counts, so 00:45 brings up the dialog too.
  if (platform::readClock().hour == 0) showDateTimeError(DateTimeErrorCode::zeroHour);
  // Read again: the first dialog may have set the date.
  if (platform::readClock().year < 1989) showDateTimeError(DateTimeErrorCode::yearBefore1989);
}

int recordCheckCode(const records::LogRecord& record, const platform::Stamp& now) {
  // Whole dates: a log-on in another month or year is a different day even
  // when the day of the month is the same.
  const auto logOnDate = std::make_tuple(record.logOn.year, record.logOn.month, record.logOn.day);
  // Tuples compare the year first, then the month, then the day, so 28 February 1990 comes before
  // 1 March 1990 although 28 is greater than 1.
  const auto today = std::make_tuple(now.year, now.month, now.day);
  // Compares hours alone: after a log-on at 10:30, a clock at 10:10 passes and one at 9:50 is
  // reported.
  if (today == logOnDate && now.hour < record.logOn.hour) {
    return static_cast<int>(DateTimeErrorCode::timeBeforeLogOn);
  }
  if (today < logOnDate) return static_cast<int>(DateTimeErrorCode::dayEarlier);
  if (today > logOnDate) return static_cast<int>(DateTimeErrorCode::dayLater);
  return 0;
}

}  // namespace logoff
