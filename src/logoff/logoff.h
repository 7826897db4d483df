// LOG-OFF: closes the open entry of LOGS.TMP, checks the clock against its
// log-on stamp, shows (and on request prints) the entry's total time and
// moves the completed record to the end of LOGS.PRM.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "records/log_record.h"
#include "records/stamp_text.h"
#include "screens/leave.h"
#include "screens/log_files.h"

namespace logoff {

// ---- --at TIME: the log-off stamp given on the command line.
struct AtRequest {
  bool given = false;
  std::string text;
  bool timeOfDay = false;  // HH:MM of the log-on's day
  int hour = 0, minute = 0;
  platform::Stamp stamp;  // otherwise the whole stamp
};
// Takes --at TIME (or --at=TIME) out of the arguments, wherever it stands,
// so that the print request may come before or after it; false with a
// one-line error for a TIME that is none.
bool takeAtOption(int argc, char** argv, std::vector<char*>& rest, AtRequest& at,
                  std::string& error);
// The log-off stamp --at gives a record; false with the error when it lies
// before the log-on or after now.
bool atStampFor(const AtRequest& at, const records::LogRecord& record, platform::Stamp& stamp,
                std::string& error);
// The same for the open entry of the program's own directory, before the
// screen opens; true when there is none to judge there.
bool checkAtBeforeScreen(const AtRequest& at, std::string& error);

// What a run of LOG-OFF knows, built by its main and handed to each step.
struct LogOffState {
  AtRequest at;                      // from the command line
  records::LogRecord openRecord;     // read from LOGS.TMP, stamped, appended to LOGS.PRM
  screens::OpenRecordFile openFile;  // LOGS.TMP as this run last read or wrote it
  long long recordsBefore = -1;      // LOGS.PRM's whole records when this run stamped the entry
};

// The whole run; its ending goes to platform::endProgram.
platform::Ending runLogOff(LogOffState& state);
void showTitle();
// The lock is held only for each step on the files, never while a dialog
// waits: read LOGS.TMP; the clock dialogs; write the stamped entry to
// LOGS.TMP unless it changed meanwhile; the total and the printer dialog;
// append it to LOGS.PRM and erase LOGS.TMP unless it changed meanwhile. An
// entry read with a log-off stamp was being closed by a run that ended
// early: it is finished with that stamp, without the clock dialogs. Gives
// the ending when the entry was not moved (left, changed meanwhile, damaged).
[[nodiscard]] screens::Leave closeOpenRecord(LogOffState& state);
// The stamped entry onto LOGS.PRM, on the disk when it returns; an entry
// that is there already (a run ended before its erase) is not added again.
void appendToPermanentLog(const LogOffState& state);
// LOGS.TMP erased, which ends the entry's move.
void eraseOpenRecord();

// ---- Clock checks.
enum class DateTimeErrorCode : int16_t {
  yearBefore1989 = 1,
  timeBeforeLogOn = 2,
  notPositiveTime = 3,
  dayLater = 4,
  zeroHour = 5,
  dayEarlier = 6,
};
void showDateTimeError(DateTimeErrorCode code);
void showDateTimeError(int code);
// The same dialog as a warning only: the question becomes "Press any key to
// continue" and the clock is not offered.
void showDateTimeWarning(int code);

// Hour 0, then a year before 1989, each offering to set the clock.
void checkClockAtStartUp();
// The check of a log-on stamp against the clock, on whole dates; 0 when
// nothing is wrong.
int recordCheckCode(const records::LogRecord& record, const platform::Stamp& now);

// ---- Entry total.
inline constexpr size_t kEntryWindowColumns = 43;  // the total window's width
using EntryTotalLines = std::array<std::string, 6>;
// The six lines of a stamped record with its total, as printed.
EntryTotalLines entryTotalLines(const records::LogRecord& record, int64_t totalSeconds);
// Exactly "p", "P" or "/P" as the first argument.
bool printRequested(const std::vector<std::string>& arguments);
void showEntryTotal(const records::LogRecord& record);

}  // namespace logoff
