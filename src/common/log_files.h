// LOGS.TMP and LOGS.PRM, written as a ledger: whole records, synced to the
// disk before anything that depends on them, under the suite's lock.
#pragma once

#include "common/records/log_record.h"

namespace common {

inline constexpr const char* kOpenLogFile = "logs.tmp";
inline constexpr const char* kPermanentLogFile = "logs.prm";
inline constexpr const char* kLockFile = "logs.lck";
inline constexpr const char* kOpenLogWorkFile = "logs.tm$";  // LOGS.TMP while it is written

// Open error (nobody logged on) or 100 when LOGS.TMP holds no whole record.
enum class OpenRecordRead { ok, notOpened, readError };
OpenRecordRead readOpenRecord(records::LogRecord& record, int& dosError);
[[nodiscard]] int writeOpenRecord(const records::LogRecord& record);
[[nodiscard]] int eraseOpenRecord();
// Appends at the first whole-record position, synced. alreadyThere is set
// (and nothing written) when the last record is the same entry.
[[nodiscard]] int appendToPermanentLog(const records::LogRecord& record, bool& alreadyThere);

// The exclusive lock on the suite's log files; while another terminal holds
// it, a line at the cursor says so until the lock is had.
void lockLogFiles();
void unlockLogFiles();

}  // namespace common
