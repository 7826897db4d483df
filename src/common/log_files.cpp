#include "common/log_files.h"

#include "common/directories.h"
#include "common/frames.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/screen.h"

namespace common {

namespace {

using records::kLogRecordSize;
constexpr int kLockMessageRow = 17;  // rows 17 and 18 lie under no window at that point
constexpr int kLockPollMs = 100;
constexpr int kReadErrorRow = 18;
constexpr int kReadErrorPauseMs = 2500;

struct LockState {
  platform::FileLock lock;
  bool held = false;
};
LockState& lockState() {
  static LockState state;
  return state;
}

// The first error of an operation and of the close that ends it.
int closeAfter(platform::DosFile& file, int error) {
  const int closeError = platform::closeFile(file);
  return error ? error : closeError;
}

}  // namespace

void stampRecord(records::LogRecord& record, const StampFields& stamp,
                 const platform::DosClock& now) {
  record.*stamp.day = static_cast<uint8_t>(now.date.day);
  record.*stamp.month = static_cast<uint8_t>(now.date.month);
  record.*stamp.year = static_cast<uint16_t>(now.date.year);
  record.*stamp.hour = static_cast<uint8_t>(now.time.hour);
  record.*stamp.minute = static_cast<uint8_t>(now.time.minute);
  record.*stamp.second = static_cast<uint8_t>(now.time.second);
}

OpenRecordRead readOpenRecord(records::LogRecord& record, int& dosError) {
  platform::DosFile file;
  dosError = platform::openFile(file, kOpenLogFile, platform::OpenMode::read);
  // Only a missing file means nobody is logged on: one that is there but
  // cannot be opened still holds somebody's entry.
  if (dosError == platform::dosError::kFileNotFound) return OpenRecordRead::notOpened;
  if (dosError) return OpenRecordRead::readError;
  records::LogRecordBytes bytes{};
  dosError = closeAfter(file, platform::readBytes(file, bytes.data(), bytes.size()));
  if (dosError) return OpenRecordRead::readError;
  record = records::decodeLogRecord(bytes.data());
  return OpenRecordRead::ok;
}

int writeOpenRecord(const records::LogRecord& record) {
  // Written beside it and renamed over it: a program killed half-way leaves
  // no empty or partial LOGS.TMP that would stop every later run.
  platform::DosFile file;
  if (const int error = platform::createFile(file, kOpenLogWorkFile)) return error;
  const records::LogRecordBytes bytes = records::encodeLogRecord(record);
  int error = platform::writeBytes(file, bytes.data(), bytes.size());
  if (!error) error = platform::syncFile(file);
  error = closeAfter(file, error);
  if (!error) error = platform::renameFile(kOpenLogWorkFile, kOpenLogFile);
  if (error) (void)platform::eraseFile(kOpenLogWorkFile);
  return error;
}

int eraseOpenRecord() {
  return platform::eraseFile(kOpenLogFile);
}

int appendToPermanentLog(const records::LogRecord& record, bool& alreadyThere) {
  alreadyThere = false;
  platform::DosFile file;
  int error = platform::openFile(file, kPermanentLogFile, platform::OpenMode::readWrite);
  if (error == platform::dosError::kFileNotFound) {
    error = platform::createFile(file, kPermanentLogFile);
  }
  if (error) return error;
  long long size = 0;
  if ((error = platform::fileSize(file, size))) return closeAfter(file, error);
  // Whole records only: a tail left by an interrupted write is overwritten.
  const long long wholeRecords = size / static_cast<long long>(kLogRecordSize);
  if (wholeRecords > 0) {
    // An entry whose append was interrupted before LOGS.TMP was erased is
    // already the last record; appending it again would count it twice.
    records::LogRecordBytes last{};
    error = platform::seekTo(file, (wholeRecords - 1) * static_cast<long long>(kLogRecordSize));
    if (!error) error = platform::readBytes(file, last.data(), last.size());
    if (error) return closeAfter(file, error);
    if (records::sameEntry(records::decodeLogRecord(last.data()), record)) {
      alreadyThere = true;
      return closeAfter(file, 0);
    }
  }
  const records::LogRecordBytes bytes = records::encodeLogRecord(record);
  error = platform::seekTo(file, wholeRecords * static_cast<long long>(kLogRecordSize));
  if (!error) error = platform::writeBytes(file, bytes.data(), bytes.size());
  // On the disk before LOGS.TMP may be erased.
  if (!error) error = platform::syncFile(file);
  return closeAfter(file, error);
}

void endWithReadError() {
  unlockLogFiles();
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  normalColors();
  platform::gotoXY(1, kReadErrorRow);
  platform::writeChar(7);
  platform::write(" A Read Error on the disk has occurred");
  platform::delayMs(kReadErrorPauseMs);
  // The shell goes on below the screen, not over it.
  platform::gotoXY(1, platform::kScreenRows);
  platform::endProgram(0);
}

void lockLogFiles() {
  LockState& state = lockState();
  if (state.held) return;
  int error = platform::lockFile(state.lock, kLockFile);
  // A lock file that cannot be made (a read-only directory) leaves the files
  // unguarded; their own operations then report what is wrong.
  if (error != platform::dosError::kLockViolation) {
    state.held = error == 0;
    return;
  }
  // Another terminal is at the log files: say so rather than hang silently,
  // offer the way out, and put the screen back as it was once the lock is had.
  const platform::Screen saved = platform::screen();
  platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
  normalColors();
  platform::gotoXY(1, kLockMessageRow);
  platform::writeLn("Waiting for another terminal to finish with the log files");
  platform::write("Enter \"X\" to exit ");
  while ((error = platform::lockFile(state.lock, kLockFile)) ==
         platform::dosError::kLockViolation) {
    if (platform::keyPressed()) {
      const uint8_t key = platform::readAnswerKey();
      if (key == 'X' || key == 'x') {
        returnToStartDirectory();
        exitProgram();
      }
    }
    platform::delayMs(kLockPollMs);
  }
  state.held = error == 0;
  const uint64_t generation = platform::screen().generation;
  platform::screen() = saved;
  platform::screen().generation = generation + 1;
}

void unlockLogFiles() {
  LockState& state = lockState();
  if (!state.held) return;
  platform::unlockFile(state.lock);
  state.held = false;
}

}  // namespace common
