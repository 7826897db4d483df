// What the DOS service files share: the drive map and host-path resolution,
// the errno to DOS error table, the pieces of writing a file and the printer
// hand-off. Only src/platform/
// and the tests include this.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace platform::detail {

// The process's umask, read without changing it.
mode_t currentUmask();

inline constexpr int kDriveCount = 26;

// A DOS path taken apart: the drive and the names from its root, "." and
// ".." resolved (never above the root). Names that came from the drive's
// current directory carry the host's spelling, the others the spelling given.
struct ResolvedPath {
  int drive = -1;
  std::vector<std::string> parts;
};
// 15 for an unmapped drive; out is filled even then (from the root).
int resolvePath(std::string_view dosPath, ResolvedPath& out);
// The host path of a resolved path; existing names are looked up without
// regard to case (an exact match first), new names keep their spelling.
std::string hostPathOf(const ResolvedPath& path);
// Both steps at once: 0, or 15 for an unmapped drive.
int hostPath(std::string_view dosPath, std::string& host);
std::string dosFormOf(const ResolvedPath& path);  // "C:\LOGS", upper-cased
std::string dosName(std::string_view hostName);   // upper-cased

// The directory part of a host path ("." when it has none, "/" at the root)
// and the name after its last slash.
std::string directoryOf(const std::string& host);
std::string baseNameOf(const std::string& host);
// The host entry of directory for a name in DOS text: the exact spelling
// first, else the first in byte order whose DOS form is the same in the DOS
// upper case; a new name is spelt as given, in the host's encoding.
std::string hostEntryName(const std::string& directory, const std::string& name);

std::string driveRoot(int drive);  // the host directory; empty when unmapped
// The DOS form of a host path under the drive with the longest matching
// root; false when no drive holds it.
bool hostToDos(const std::string& host, std::string& dos);
// The host directory of the running program file (where logs.clk is kept).
std::string suiteDirectory();
void setSuiteDirectoryForTests(const std::string& directory);

// Every program-wide state of the DOS services back to its first-use form.
void resetDosStateForTests();
// The arguments, the reserved exit code and the started mark of
// startProgram, as before it ran.
void resetProgramForTests();
// The parts of a "C=value;D=value" setting; drive -1 for a part not of
// that form.
struct DrivePart {
  int drive = -1;
  std::string value;
};
std::vector<DrivePart> driveParts(const char* setting);

// What is wrong with TALLIX_CLOCK or TALLIX_DRIVES; empty when nothing is.
std::string clockSettingProblem();
std::string drivesSettingProblem();
void resetClockForTests();
// The clock's reading with the hundredths of its second.
Stamp readClock(int& hundredths);
void resetPrinterForTests();

// errno to DOS error. ENOENT tells a missing file (2) from a missing
// directory on the way (3) by looking at the host path's parent.
enum class Op { read, write, other };
int dosErrorFromErrno(int err, Op op, const std::string& host = {});

// Every byte, or the DOS error of the failed write.
int writeAll(int fd, const void* bytes, size_t count);
// A new or renamed entry must survive a crash as well as the bytes: 0, or
// the DOS error when the directory cannot be synced.
int syncDirectory(const std::string& directory);
// fsync(2) of fd, told to the test's SyncObserver when it succeeds: every
// sync of a file passes here.
int syncDescriptor(int fd);

// CON, LPT1/PRN, NUL in any case, with or without a path, an extension or a
// colon; dosDevice::kFile for any other name.
int deviceOf(std::string_view name);
// "*" and "?" without regard to case; "NAME.*" also takes a name without
// an extension, as DOS does.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The printer device for an LPT1 DosFile: the TALLIX_PRINTER path opened
// for appending, or nothing (fd -1) when text is spooled at close.
int openPrinterDevice(DosFile& file);
// Hands spooled text to the print spooler as one job; kPrinterRefused when
// the spooler does not take it.
int spoolPrinted(const std::string& text);
// A printer job that was lost: kPrinterRefused, and the next status that
// reads ready reads off line once, so the dialog shows before a retry.
int printerJobRefused();

}  // namespace platform::detail
