// LOG-OFF: closes the open entry of LOGS.TMP, checks the clock against its
// log-on stamp, shows (and on request prints) the entry's total time and
// moves the completed record to the end of LOGS.PRM.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/records/log_record.h"
#include "platform/dos.h"

namespace logoff {

struct LogOffState {
  records::LogRecord openRecord;  // read from LOGS.TMP, stamped, appended to LOGS.PRM
};
LogOffState& logOff();

[[noreturn]] void runLogOff();
void showTitle();
void closeOpenRecord();
// The completed entry onto LOGS.PRM, on the disk when it returns; an entry
// that is there already (a run ended before its erase) is not added again.
void appendToPermanentLog();
// LOGS.TMP erased, which ends the entry's move; the log files' lock is
// given back.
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

// Hour 0, then a year before 1989, each offering to set the clock.
void checkClockAtStartUp();
// The check of a log-on stamp against the clock, on whole dates; 0 when
// nothing is wrong.
int recordCheckCode(const records::LogRecord& record, const platform::DosDate& date,
                    const platform::DosTime& time);

// ---- Entry total.
inline constexpr size_t kEntryWindowColumns = 43;  // the total window's width
using EntryTotalLines = std::array<std::string, 6>;
// The six lines of a stamped record with its total, as printed.
EntryTotalLines entryTotalLines(const records::LogRecord& record, int64_t totalSeconds);
// Exactly "p", "P" or "/P" as the first argument.
bool printRequested(const std::vector<std::string>& arguments);
void showEntryTotal();

}  // namespace logoff
