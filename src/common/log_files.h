// LOGS.TMP and LOGS.PRM, written as a ledger: whole records, synced to the
// disk before anything that depends on them, under the suite's lock.
#pragma once

#include "common/records/log_record.h"
#include "platform/dos.h"

namespace common {

inline constexpr const char* kOpenLogFile = "logs.tmp";
inline constexpr const char* kPermanentLogFile = "logs.prm";
inline constexpr const char* kLockFile = "logs.lck";
inline constexpr const char* kOpenLogWorkFile = "logs.tm$";  // LOGS.TMP while it is written

// One of a record's two stamps, as its fields.
struct StampFields {
  uint8_t records::LogRecord::*day;
  uint8_t records::LogRecord::*month;
  uint16_t records::LogRecord::*year;
  uint8_t records::LogRecord::*hour;
  uint8_t records::LogRecord::*minute;
  uint8_t records::LogRecord::*second;
};
inline constexpr StampFields kLogOnStamp = {
    &records::LogRecord::logOnDay,  &records::LogRecord::logOnMonth,
    &records::LogRecord::logOnYear, &records::LogRecord::logOnHour,
    &records::LogRecord::logOnMinute, &records::LogRecord::logOnSecond};
inline constexpr StampFields kLogOffStamp = {
    &records::LogRecord::logOffDay,  &records::LogRecord::logOffMonth,
    &records::LogRecord::logOffYear, &records::LogRecord::logOffHour,
    &records::LogRecord::logOffMinute, &records::LogRecord::logOffSecond};
// Fills a stamp from one reading of the clock; hundredths are not kept.
void stampRecord(records::LogRecord& record, const StampFields& stamp,
                 const platform::DosClock& now);

// notOpened: there is no LOGS.TMP (nobody logged on). readError: it holds no
// whole record or cannot be opened or read (dosError says why).
enum class OpenRecordRead { ok, notOpened, readError };
OpenRecordRead readOpenRecord(records::LogRecord& record, int& dosError);
[[nodiscard]] int writeOpenRecord(const records::LogRecord& record);
[[nodiscard]] int eraseOpenRecord();
// Appends at the first whole-record position, synced. alreadyThere is set
// (and nothing written) when the last record is the same entry.
[[nodiscard]] int appendToPermanentLog(const records::LogRecord& record, bool& alreadyThere);

// LOGS.TMP holds no whole record: the bell and the message on row 18 (under
// no window), 2.5 s, and exit code 0. No file is changed and the start
// directory is not made current again.
[[noreturn]] void endWithReadError();

// The exclusive lock on the suite's log files; while another terminal holds
// it, rows 17 and 18 say so until the lock is had, and "X" ends the program.
void lockLogFiles();
void unlockLogFiles();

}  // namespace common
