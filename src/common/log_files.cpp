#include "common/log_files.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"

namespace common {

namespace {

using records::kLogRecordSize;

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

OpenRecordRead readOpenRecord(records::LogRecord& record, int& dosError) {
  platform::DosFile file;
  dosError = platform::openFile(file, kOpenLogFile, platform::OpenMode::read);
  if (dosError) return OpenRecordRead::notOpened;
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

void lockLogFiles() {
  LockState& state = lockState();
  if (state.held) return;
  const int error = platform::lockFile(state.lock, kLockFile, false);
  if (error == 0) {
    state.held = true;
    return;
  }
  // A lock file that cannot be made (a read-only directory) leaves the files
  // unguarded; their own operations then report what is wrong.
  if (error != platform::dosError::kAccessDenied) return;
  // Another terminal is at the log files: say so rather than hang silently,
  // then put the screen back as it was once the lock is had.
  const platform::Screen saved = platform::screen();
  if (platform::whereX() != 1) platform::writeLn();
  platform::write("Waiting for another terminal to finish with the log files");
  platform::showScreen();
  state.held = platform::lockFile(state.lock, kLockFile, true) == 0;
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
