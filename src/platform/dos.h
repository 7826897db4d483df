// DOS services given on Linux: the clock, drives and paths, files, devices,
// running programs and the printer. Failures are DOS error numbers (0 = none).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar.h"
#include "platform/stamp.h"

namespace platform {

namespace dosError {
inline constexpr int kNone = 0, kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4,
                     kAccessDenied = 5, kNoMemory = 8, kInvalidDrive = 15, kNoMoreFiles = 18,
                     kLockViolation = 33, kReadError = 100, kWriteError = 101,
                     kWriteProtected = 150, kDriveNotReady = 152;
inline constexpr int kInvalidHandle = 6;  // a DosFile that is not open
// The print spooler did not take a job: the printer dialog's case, not a
// disk error.
inline constexpr int kPrinterRefused = 160;
// A file that must be new is there already.
inline constexpr int kFileExists = 80;
// A file name longer than the system allows.
inline constexpr int kNameTooLong = 206;
}  // namespace dosError
// A short English meaning of a DOS error number, for one-line messages.
const char* dosErrorText(int code);

// ---- Clock: host time or TALLIX_CLOCK, plus the suite's kept correction.
// Date and time of one instant: a stamp taken as two readings could put
// 23:59:59 on the next day's date. Hundredths are not kept.
Stamp readClock();
// The calendar: platform::daysFromCivil and platform::realDate.
using platform::daysFromCivil;
using platform::realDate;
// What DOS checks: a real date from 1980 to 2099; hour < 24, minute and
// second < 60. A refused value changes nothing and is not reported.
bool setDate(int year, int month, int day);
bool setTime(int hour, int minute, int second, int hundredths);

// ---- Drives (0 = A) and paths in DOS form ("C:\LOGS\LOGS.TMP").
int currentDrive();
int selectDrive(int drive);  // 15 for an unmapped drive
bool driveMapped(int drive);
std::string currentDirectory(int drive);  // full form, "C:\LOGS" or "C:\"
int changeDirectory(std::string_view path);
// Makes a directory in full form ("C:\LOGS\", "C:\") current: its drive,
// then its directory. 3 for a path without a drive.
int makeCurrent(std::string_view directory);
int makeDirectory(std::string_view path);
// Full form of a path relative to the current drive and directory: letters
// upper-cased, "." and ".." resolved; the empty path gives the directory with
// a final backslash.
std::string expandPath(std::string_view path);
long long diskFree(int drive);  // bytes; -1 for an unmapped or unreadable drive

struct FoundFile {
  std::string name;  // the DOS name, upper-cased
  long long size = 0;
  bool directory = false;
};
// Find first/next over a pattern with "*" and "?"; the end is error 18.
struct FileSearch {
  std::vector<FoundFile> entries;
  size_t next = 0;
};
int findFirst(std::string_view pattern, bool withDirectories, FileSearch& search, FoundFile& found);
int findNext(FileSearch& search, FoundFile& found);

// ---- Files. Names are DOS paths; CON, LPT1 and NUL are devices in any case.
namespace dosDevice {
inline constexpr int kFile = 0, kConsole = 1, kPrinter = 2, kNul = 3;
}
// An open file or device; it closes itself when it goes. Only closeFile
// reports a lost write, and only closeFile hands a spooled printer's job
// over: a handle dropped without it prints nothing.
struct DosFile {
  int fd = -1;
  int device = 0;          // 0 a file, else the device (console, printer, nul)
  std::string printed;     // what was written to a spooled printer
  bool printLost = false;  // a write to the printer device failed

  DosFile() = default;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();
};
enum class OpenMode { read, readWrite };
[[nodiscard]] int openFile(DosFile& file, std::string_view name, OpenMode mode);
[[nodiscard]] int createFile(DosFile& file, std::string_view name);      // replaces
[[nodiscard]] int readBytes(DosFile& file, void* buffer, size_t count);  // short read: 100
[[nodiscard]] int writeBytes(DosFile& file, const void* buffer, size_t count);
[[nodiscard]] int writeText(DosFile& file, std::string_view text);
[[nodiscard]] int seekTo(DosFile& file, long long position);
[[nodiscard]] int fileSize(DosFile& file, long long& size);
[[nodiscard]] int syncFile(DosFile& file);  // on the disk before it returns
[[nodiscard]] int closeFile(DosFile& file);
// Which file an open file is (device and inode): a file written beside
// another and renamed over it is another file, whatever it holds.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
[[nodiscard]] int fileIdentity(DosFile& file, FileIdentity& identity);
[[nodiscard]] int eraseFile(std::string_view name);
// The same by host path; followLinks false refuses a link (error 5 from
// ELOOP's table entry) instead of opening what it names.
[[nodiscard]] int openHostFile(DosFile& file, const std::string& hostPath, OpenMode mode,
                               bool followLinks = true);
[[nodiscard]] int eraseHostFile(const std::string& hostPath);
bool fileExists(std::string_view name);

// An exclusive lock on a lock file (created when absent); a lock held
// elsewhere gives error 33 at once (callers poll, so a person can leave).
// The lock goes with the handle.
struct FileLock {
  int fd = -1;

  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
};
[[nodiscard]] int lockFile(FileLock& lock, std::string_view name);
[[nodiscard]] int lockHostFile(FileLock& lock, const std::string& hostPath);
void unlockFile(FileLock& lock);
// The lock taken, waiting while another program holds it: waiting(first) is
// called before the first wait (first true) and at every poll after; false
// from it gives the wait up (kLockViolation). The suite's one lock wait.
[[nodiscard]] int waitForHostLock(FileLock& lock, const std::string& hostPath,
                                  const std::function<bool(bool first)>& waiting);

// ---- Programs.
// The running program's file in DOS form ("C:\LOGS\LOG-IN") and arguments.
std::string programFilePath();
// Its directory, "C:\LOGS\" (final backslash); empty when no drive maps it.
std::string programDirectoryPath();
const std::vector<std::string>& programArguments();
std::string environmentValue(std::string_view name);  // empty when unset
// Runs a program by path with arguments and waits; no shell. The child gets
// the terminal. 0 when it ran, 2 not found, 5 not executable. exitCode, when
// given, receives the program's exit code (-1 when a signal ended it). With
// a failurePrompt, a program that ran and ended with another code than 0
// leaves its last screen standing: the prompt is written below it and a key
// is waited for before the caller's screen comes back. With successWaitMs, a
// program that ended with 0 leaves its last screen standing until a key or
// for that long.
int runProgram(std::string_view path, const std::vector<std::string>& arguments,
               int* exitCode = nullptr, std::string_view failurePrompt = {}, int successWaitMs = 0);

// ---- Printer 0 (LPT1): TALLIX_PRINTER, TALLIX_PRINTER_STATUS, or the spooler.
int printerStatusByte();
void printerSendByte(uint8_t byte);

}  // namespace platform
