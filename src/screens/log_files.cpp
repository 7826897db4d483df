#include "screens/log_files.h"

#include <cstdlib>
#include <string>

#include "logs/journal_writer.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/ledger_file.h"
#include "platform/process_state.h"
#include "platform/program.h"
#include "platform/report_file.h"
#include "platform/screen.h"
#include "platform/shared_suite.h"
#include "platform/text_parts.h"
#include "screens/directories.h"
#include "screens/frames.h"

namespace screens {

namespace {

using records::kLogRecordSize;
constexpr int kLockMessageRow = 17;  // rows 17 and 18 lie under no window at that point
constexpr int kMessageRow = 18;      // the read error and the other last words, under no window
constexpr int kReadErrorPauseMs = 2500;
constexpr int kDamagedExitCode = 1;

// The first error of an operation and of the close that ends it.
int closeAfter(platform::DosFile& file, int error) {
  const int closeError = platform::closeFile(file);
  return error ? error : closeError;
}

void lockFailed(int error) {
  logFileFailed(platform::SuiteRole::lock, error);
}

}  // namespace

OpenRecordRead readOpenRecord(OpenRecordFile& read, int& dosError) {
  platform::DosFile file;
  const std::string host = logFileHost(platform::SuiteRole::openEntry);
  const bool shared = platform::sharedSuite().shared;
  // A member's entry is the member's own file: never what a link there
  // names, nor a file another member put under that name.
  dosError = platform::openHostFile(file, host, platform::OpenMode::read, !shared);
  // Only a missing file means nobody is logged on: one that is there but
  // cannot be opened still holds somebody's entry.
  if (dosError == platform::dosError::kFileNotFound) return OpenRecordRead::notOpened;
  read = OpenRecordFile{};
  if (shared) {
    read.refusal = platform::openEntryRefusal(file, host);
    if (!read.refusal.empty()) return OpenRecordRead::refused;
  }
  if (dosError) return OpenRecordRead::readError;
  dosError = platform::fileIdentity(file, read.identity);
  if (!dosError) dosError = platform::readBytes(file, read.bytes.data(), read.bytes.size());
  dosError = closeAfter(file, dosError);
  if (dosError) return OpenRecordRead::readError;
  read.record = records::decodeLogRecord(read.bytes.data());
  read.fault = records::logRecordFault(read.bytes.data());
  return read.fault == records::LogRecordFault::none ? OpenRecordRead::ok : OpenRecordRead::damaged;
}

int writeOpenRecord(const records::LogRecord& record, OpenRecordFile* written) {
  // Written beside it and renamed over it: a program killed half-way leaves
  // no empty or partial LOGS.TMP that would stop every later run, and a
  // link planted under its name is replaced, never written through.
  platform::OutputFile file;
  if (const int error = file.createSuiteHost(logFileHost(platform::SuiteRole::openEntry),
                                             platform::ownFileMode()))
    return error;
  const records::LogRecordBytes bytes = records::encodeLogRecord(record);
  platform::FileIdentity identity;
  int error = file.write(bytes.data(), bytes.size());
  if (!error) error = file.identity(identity);
  if (!error) error = file.commit();
  if (error) return error;
  if (written) {
    written->record = records::decodeLogRecord(bytes.data());
    written->bytes = bytes;
    written->identity = identity;  // a rename keeps the file what it is
    written->fault = records::LogRecordFault::none;
  }
  return 0;
}

int eraseOpenRecord() {
  return platform::eraseHostFile(logFileHost(platform::SuiteRole::openEntry));
}

int permanentLogRecords(long long& count) {
  count = 0;
  platform::DosFile file;
  int error = platform::openHostFile(file, logFileHost(platform::SuiteRole::ledger),
                                     platform::OpenMode::read);
  if (error == platform::dosError::kFileNotFound) return 0;
  if (error) return error;
  long long size = 0;
  error = closeAfter(file, platform::fileSize(file, size));
  count = size / static_cast<long long>(kLogRecordSize);
  return error;
}

int appendToPermanentLog(const records::LogRecord& record, long long recordsBefore,
                         bool& alreadyThere, platform::LedgerRefusal& refusal) {
  alreadyThere = false;
  platform::DosFile file;
  int error = platform::openLedgerToAppend(file, logFileHost(platform::SuiteRole::ledger), refusal);
  if (error) return error;
  long long size = 0;
  if ((error = platform::fileSize(file, size))) return closeAfter(file, error);
  // Whole records only: a tail left by an interrupted write is overwritten.
  const long long wholeRecords = size / static_cast<long long>(kLogRecordSize);
  const records::LogRecordBytes bytes = records::encodeLogRecord(record);
  // A log that is as it was before the entry was stamped cannot hold it yet;
  // its last record is then an earlier period, equal to the second.
  // Other terminals (the members of a shared suite) may have appended
  // since: the entry may be any record after those there at the stamp.
  if (wholeRecords > 0 && wholeRecords != recordsBefore) {
    const long long first =
        recordsBefore >= 0 && recordsBefore < wholeRecords ? recordsBefore : wholeRecords - 1;
    error = platform::seekTo(file, first * static_cast<long long>(kLogRecordSize));
    for (long long at = first; at < wholeRecords && !error; ++at) {
      records::LogRecordBytes held{};
      error = platform::readBytes(file, held.data(), held.size());
      if (!error && held == bytes) {
        alreadyThere = true;
        return closeAfter(file, 0);
      }
    }
    if (error) return closeAfter(file, error);
  }
  // A run that finishes an entry stamped without a note leaves one before
  // it appends, for a run that finishes after it in turn.
  if (recordsBefore < 0) writeStampNote(wholeRecords);
  // Who appended it, in the ledger's journal when it has one: the line
  // goes first, so that no record the suite appended is without its line.
  error = logs::journalAppend(logFileHost(platform::SuiteRole::ledger), wholeRecords + 1, bytes);
  if (!error) error = platform::seekTo(file, wholeRecords * static_cast<long long>(kLogRecordSize));
  if (!error) error = platform::writeBytes(file, bytes.data(), bytes.size());
  // On the disk before LOGS.TMP may be erased.
  if (!error) error = platform::syncFile(file);
  return closeAfter(file, error);
}

long long stampNoteRecords() {
  if (!platform::sharedSuite().shared) return -1;
  const std::string host = platform::userStampNotePath();
  platform::DosFile file;
  if (platform::openHostFile(file, host, platform::OpenMode::read, false) != 0) return -1;
  // Only the member's own note: another's could hide an append.
  if (!platform::openEntryRefusal(file, host).empty()) return -1;
  char text[24] = {};
  long long size = 0;
  if (platform::fileSize(file, size) != 0 || size <= 0 ||
      size >= static_cast<long long>(sizeof text) ||
      platform::readBytes(file, text, static_cast<size_t>(size)) != 0)
    return -1;
  const std::string_view note(text, static_cast<size_t>(size));
  if (note.back() != '\n') return -1;
  return platform::parseDecimal(note.substr(0, note.size() - 1)).value_or(-1);
}

void writeStampNote(long long records) {
  if (!platform::sharedSuite().shared || records < 0) return;
  // Only ever narrows the search for an interrupted append: without it the
  // last record is looked at, as in a suite of one person.
  platform::OutputFile file;
  const std::string text = std::to_string(records) + "\n";
  if (file.createSuiteHost(platform::userStampNotePath(), platform::ownFileMode()) == 0 &&
      file.write(text.data(), text.size()) == 0)
    (void)file.commit();
}

void eraseStampNote() {
  if (platform::sharedSuite().shared) (void)platform::eraseHostFile(platform::userStampNotePath());
}

std::string logFileHost(platform::SuiteRole role) {
  return platform::suiteFileHostPath(role);
}

std::string logFileProblem(platform::SuiteRole role, int error, platform::LedgerRefusal refusal) {
  if (refusal != platform::LedgerRefusal::none) return platform::ledgerRefusalAdvice(refusal);
  if (error == platform::dosError::kAccessDenied) return platform::modeRefusal(logFileHost(role));
  return {};
}

void logFileFailed(platform::SuiteRole role, int error, platform::LedgerRefusal refusal) {
  platform::fatalError(error, platform::shownName(platform::suiteFileName(role)),
                       logFileProblem(role, error, refusal));
}

platform::Ending readErrorEnding() {
  unlockLogFiles();
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  normalColors();
  platform::gotoXY(1, kMessageRow);
  platform::writeChar(7);
  platform::write(" A Read Error on the disk has occurred");
  platform::delayMs(kReadErrorPauseMs);
  // Nobody was logged on or off: a calling script must not take it for done.
  // The shell goes on below the screen, not over it.
  return {kDamagedExitCode, platform::ScreenLeft::cursorBelow, {}};
}

platform::Ending damagedOpenRecordEnding(records::LogRecordFault fault) {
  return messageEnding(std::string("LOGS.TMP is damaged (") + records::logRecordFaultText(fault) +
                           "): nothing was changed",
                       kDamagedExitCode);
}

platform::Ending messageEnding(std::string_view message, int exitCode) {
  unlockLogFiles();
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  normalColors();
  platform::gotoXY(1, kMessageRow);
  platform::writeChar(7);
  platform::write(message.substr(0, platform::kScreenColumns - 1));
  // The shell goes on below the screen, not over it.
  return {exitCode, platform::ScreenLeft::cursorBelow, directories().startDirectory};
}

platform::Ending openRecordEnding(OpenRecordRead read, const OpenRecordFile& file, int dosError) {
  if (read == OpenRecordRead::refused) return messageEnding(file.refusal, kDamagedExitCode);
  // Not the disk: the file may not even exist.
  if (read == OpenRecordRead::readError &&
      (dosError == platform::dosError::kTooManyFiles || dosError == platform::dosError::kNoMemory))
    return messageEnding(std::string("LOGS.TMP cannot be opened: ") +
                             platform::dosErrorText(dosError) + "; nothing was changed",
                         dosError);
  return read == OpenRecordRead::readError ? readErrorEnding()
                                           : damagedOpenRecordEnding(file.fault);
}

Leave lockLogFiles() {
  platform::SuiteLock& state = platform::suiteLock();
  if (state.held) return {};
  // Another terminal is at the log files: say so rather than hang silently,
  // offer the way out, and put the screen back as it was once the lock is had.
  platform::Screen saved;
  bool waited = false, quit = false;
  const int error = platform::waitForHostLock(
      state.lock, logFileHost(platform::SuiteRole::lock), [&](bool first) {
        if (first) {
          saved = platform::screen();
          waited = true;
          platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
          normalColors();
          platform::gotoXY(1, kLockMessageRow);
          platform::writeLn("Waiting for another terminal to finish with the log files");
          platform::write("Enter \"X\" to exit ");
        }
        if (platform::keyPressed()) {
          const uint8_t key = platform::readAnswerKey();
          if (key == 'X' || key == 'x') return !(quit = true);
        }
        return true;
      });
  if (quit) return quitEnding();
  // Unguarded, two terminals could move one entry twice: a lock that cannot
  // be taken at all (a read-only disk, a directory of that name) stops the
  // program.
  if (error) lockFailed(error);
  state.held = true;
  if (waited) {
    const uint64_t generation = platform::screen().generation;
    platform::screen() = saved;
    platform::screen().generation = generation + 1;
  }
  return {};
}

void unlockLogFiles() {
  platform::SuiteLock& state = platform::suiteLock();
  if (!state.held) return;
  platform::unlockFile(state.lock);
  state.held = false;
}

}  // namespace screens
