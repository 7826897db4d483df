// LOGS.TMP and LOGS.PRM, written as a ledger: whole records, synced to the
// disk before anything that depends on them, under the suite's lock.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/ledger_file.h"
#include "platform/suite_table.h"
#include "records/log_record.h"
#include "screens/leave.h"

namespace screens {

inline constexpr const char* kOpenLogFile = platform::suiteFileName(platform::SuiteRole::openEntry);
inline constexpr const char* kPermanentLogFile =
    platform::suiteFileName(platform::SuiteRole::ledger);
inline constexpr const char* kLockFile = platform::suiteFileName(platform::SuiteRole::lock);

// LOGS.TMP as read: its record, its bytes and which file held them. Every
// LOGS.TMP is a new file, so the same bytes in the same file mean that
// nobody has changed the entry since.
struct OpenRecordFile {
  records::LogRecord record;
  records::LogRecordBytes bytes{};
  platform::FileIdentity identity;
  records::LogRecordFault fault = records::LogRecordFault::none;
  std::string refusal;  // why a shared suite's entry under the user's name is not theirs
  bool sameAs(const OpenRecordFile& other) const {
    return bytes == other.bytes && identity == other.identity;
  }
};
// notOpened: there is no LOGS.TMP (nobody logged on). readError: it holds no
// whole record or cannot be opened or read (dosError says why). damaged: its
// record is none the suite could have written (fault says why). refused: in
// a shared suite, what the user's name holds is no entry of theirs (a link,
// another member's file; refusal says which).
enum class OpenRecordRead { ok, notOpened, readError, damaged, refused };
// The host path of a log file now (in a shared suite the data directory's,
// the open entry the user's own; else the name in the current directory).
std::string logFileHost(platform::SuiteRole role);
// A failed operation on a log file as the one-line fatal message, the file
// named as the suite's table names it (in the DOS upper case): for a
// refused ledger why and what to do, for a file refused for its mode whose
// it is, its mode and the chmod that mends it. Ends the program through
// platform::fatalError.
void logFileFailed(platform::SuiteRole role, int error,
                   platform::LedgerRefusal refusal = platform::LedgerRefusal::none);
OpenRecordRead readOpenRecord(OpenRecordFile& file, int& dosError);
// Written beside it, synced and renamed over it; written (when given) says
// what a later read of the new file gives.
[[nodiscard]] int writeOpenRecord(const records::LogRecord& record,
                                  OpenRecordFile* written = nullptr);
[[nodiscard]] int eraseOpenRecord();
// The whole records LOGS.PRM holds now (0 when there is none).
[[nodiscard]] int permanentLogRecords(long long& count);
// Appends at the first whole-record position (an incomplete tail left by an
// interrupted write is overwritten), synced. The record is not appended when
// the last record holds the same 73 bytes and could be this very entry,
// appended by a run that ended before its erase: always when recordsBefore is
// -1 (nothing is known), otherwise only when LOGS.PRM no longer holds
// recordsBefore whole records. alreadyThere says that it was not appended.
// A ledger that is a link or has other hard links is refused (refusal).
[[nodiscard]] int appendToPermanentLog(const records::LogRecord& record, long long recordsBefore,
                                       bool& alreadyThere, platform::LedgerRefusal& refusal);

// In a shared suite, LOGS.PRM's whole records when the member's entry was
// stamped, kept beside the entry: a LOG-OFF that finishes an interrupted one
// then looks for its append among the records after those, since other
// members append meanwhile. -1 when not known, and outside a shared suite.
long long stampNoteRecords();
void writeStampNote(long long records);
void eraseStampNote();

// LOGS.TMP holds no whole record: the bell and the message on row 18 (under
// no window), 2.5 s, and the ending with exit code 1, as for a damaged one.
// No file is changed and the start directory is not made current again.
platform::Ending readErrorEnding();
// LOGS.TMP is damaged: the bell, the file and the fault on row 18, exit
// code 1. Nothing is changed: the file is kept for a person to look at.
platform::Ending damagedOpenRecordEnding(records::LogRecordFault fault);
// A message on row 18 and the program's own ending with the exit code.
platform::Ending messageEnding(std::string_view message, int exitCode);
// The ending for a LOGS.TMP that was found but not read as an entry
// (readError, damaged or refused), after the lock is given up. The error of
// the read: where the system is out of files or memory that is said, with
// its number as the exit code, instead of a read error.
platform::Ending openRecordEnding(OpenRecordRead read, const OpenRecordFile& file, int dosError);

// The exclusive lock on the suite's log files; while another terminal holds
// it, rows 17 and 18 say so until the lock is had, and "X" leaves the program
// (quitEnding) without it. A lock that cannot be taken at all ends the
// program with its error.
[[nodiscard]] Leave lockLogFiles();
void unlockLogFiles();

}  // namespace screens
