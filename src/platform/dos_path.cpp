// Drives A to Z over host directories, each with its own current
// directory, and the turning of DOS paths into host paths.
#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_names.h"
#include "platform/shared_suite.h"
#include "platform/suite_table.h"
#include "platform/text_parts.h"

namespace platform {
namespace detail {
namespace {

struct Drive {
  std::string root;                  // host directory; empty when unmapped
  std::vector<std::string> current;  // names below the root, the host's spelling as DOS text
};

// Process-wide: the drives and their current directories are the process's,
// as the host's current directory is.
struct DriveState {
  bool started = false;
  Drive drives[kDriveCount];
  int current = 2;
  std::string suiteDirectoryOverride;
  std::string programDirectory;  // found once: the running program does not move
};

// The bare state, without starting the drive map. Code that needs the map goes through drives();
// what runs during its start, or does not need drives, may use this.
DriveState& state() {
  static DriveState s;
  return s;
}

std::string upper(std::string_view text) {
  return dosUpperText(text);
}

// Empty names are dropped, so "/srv//pc/" gives "srv" and "pc". The names come back as DOS text,
// the form in which a drive's current directory is kept.
std::vector<std::string> splitHost(std::string_view rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    if (j > i) parts.push_back(dosTextOfHostName(rest.substr(i, j - i)));
    i = j + 1;
  }
  return parts;
}

}  // namespace

std::vector<DrivePart> driveParts(const char* setting) {
  std::vector<DrivePart> parts;
  std::string_view text = setting ? setting : "";
  for (size_t i = 0; setting && i <= text.size();) {
    size_t j = std::min(text.find(';', i), text.size());
    std::string part(trimmed(text.substr(i, j - i)));
    i = j + 1;
    if (part.empty()) continue;
    DrivePart p;
    if (part.size() >= 3 && part[1] == '=' && std::isalpha(static_cast<unsigned char>(part[0]))) {
      p.drive = std::toupper(static_cast<unsigned char>(part[0])) - 'A';
      p.value = trimmed(std::string_view(part).substr(2));
    }
    parts.push_back(p);
  }
  return parts;
}

namespace {

// A root as the kernel spells it, so that the cwd and the program file can
// be matched against it; a missing directory keeps its given form.
std::string canonicalRoot(const std::string& given) {
  std::string path = given;
  char real[PATH_MAX];
  // With links resolved, the root can be compared letter for letter with the working directory,
  // which also comes from realpath.
  if (realpath(path.c_str(), real) != nullptr) return real;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The slashes at the end are gone, as the prefix test in driveHolding expects; "/" itself is
  // kept.
  return path;
}

void mapDrives(DriveState& s) {
  bool any = false;
  for (const DrivePart& part : driveParts(std::getenv("TALLIX_DRIVES"))) {
    // A bad part is passed over here and reported by drivesSettingProblem, so the two tests must
    // stay alike. When a letter appears twice, the later root replaces the earlier.
    if (part.drive < 0 || part.value.empty() || part.value[0] != '/') continue;
    s.drives[part.drive].root = canonicalRoot(part.value);
    any = true;
  }
  // Without the setting, C is the whole file system.
  if (!any) s.drives[2].root = "/";
}

}  // namespace

std::string drivesSettingProblem() {
  for (const DrivePart& part : driveParts(std::getenv("TALLIX_DRIVES")))
    if (part.drive < 0 || part.value.empty() || part.value[0] != '/')
      return "TALLIX_DRIVES must map letters to absolute paths, as C=/srv/pc;D=/mnt/data";
  return {};
}

namespace {

// The drive whose root is the longest prefix of host; -1 for none.
int driveHolding(const std::string& host, std::vector<std::string>& below) {
  // Reads the map as it stands, so the drives must have been mapped before the call.
  const DriveState& s = state();
  int best = -1;
  size_t bestLength = 0;
  for (int d = 0; d < kDriveCount; ++d) {
    const std::string& root = s.drives[d].root;
    if (root.empty()) continue;
    // The slash after the root is part of the test: "/srv/pc" holds "/srv/pc/a" but not
    // "/srv/pcs".
    bool holds = root == "/" ? host.starts_with('/')
                             : host == root || (host.starts_with(root) && host[root.size()] == '/');
    // The root "/" counts as length 0, so any longer root that fits beats it. Of two equal roots
    // the lower letter stays, as the comparison below is strict.
    size_t length = root == "/" ? 0 : root.size();
    if (holds && (best < 0 || length > bestLength)) {
      best = d;
      bestLength = length;
    }
  }
  if (best >= 0) below = splitHost(std::string_view(host).substr(bestLength));
  return best;
}

void syncProcessDirectory() {
  DriveState& s = state();
  ResolvedPath here{s.current, s.drives[s.current].current};
  // Only children started later see this; our own calls use host paths.
  (void)chdir(hostPathOf(here).c_str());
}

DriveState& drives() {
  DriveState& s = state();
  if (s.started) return s;
  // Set before the work is done: syncProcessDirectory below comes back here through hostPathOf,
  // and would otherwise start the map again without end.
  s.started = true;
  mapDrives(s);
  char cwd[PATH_MAX];
  std::vector<std::string> below;
  int d = -1;
  if (realpath(".", cwd) != nullptr) d = driveHolding(cwd, below);
  // Started inside a mapped drive, the program stays where it is: "/srv/pc/Logs" with C on
  // "/srv/pc" gives drive C at \LOGS.
  if (d >= 0) {
    s.current = d;
    s.drives[d].current = below;
    return s;
  }
  // Started outside all drives: take the first mapped letter, at its root, and move the process
  // there. mapDrives leaves at least one drive mapped, so the search ends on a valid number.
  for (d = 0; d < kDriveCount && s.drives[d].root.empty(); ++d) {
  }
  s.current = d;
  syncProcessDirectory();
  return s;
}

// The range is tested before the number is used as an index, so any int may be passed.
bool mapped(int drive) {
  return drive >= 0 && drive < kDriveCount && !drives().drives[drive].root.empty();
}

std::string driveRootOf(int drive) {
  return mapped(drive) ? drives().drives[drive].root : std::string();
}

// The root must not be empty, as back() needs a character. "/" gets no second slash.
std::string joinHost(const std::string& root, const std::string& name) {
  return root.back() == '/' ? root + name : root + "/" + name;
}

// Walks down from the root, looking up each name in the directory found so far. Below a name that
// does not exist no directory can be opened, so the rest keeps the spelling given.
std::vector<std::string> hostSpelled(const ResolvedPath& path) {
  std::vector<std::string> names;
  std::string host = driveRootOf(path.drive);
  if (host.empty()) return names;
  for (const std::string& name : path.parts) {
    names.push_back(hostEntryName(host, name));
    host = joinHost(host, names.back());
  }
  return names;
}

}  // namespace

// The host entry of directory for a name in DOS text: the exact spelling
// first, else the first in byte order whose DOS form is the same in the DOS
// upper case; a new name is spelt as given, in the host's encoding.
namespace {

// The suite's directory, its data directory or its open entries' directory:
// where the suite's own files are spelt as its table says.
bool holdsSuiteFiles(const std::string& directory) {
  const std::string suite = suiteDirectory();
  std::string at = directory;
  for (SuiteRole inner : {SuiteRole::openEntries, SuiteRole::sharedData}) {
    if (at == suite) return true;
    if (at.size() <= suite.size() + 1) return false;
    if (dosUpperText(baseNameOf(at)) != dosUpperText(suiteFileName(inner))) return false;
    at = directoryOf(at);
  }
  return at == suite;
}

}  // namespace

std::string hostEntryName(const std::string& directory, const std::string& name) {
  // A file of the suite is spelt as its row of the suite's table, whatever
  // spelling a program asked for: one file for every program.
  const SuiteFile* own = suiteFileNamed(name);
  if (own != nullptr && (own->role == SuiteRole::program || !holdsSuiteFiles(directory)))
    own = nullptr;
  const std::string spelt = own != nullptr ? std::string(own->name) : hostNameOfDosText(name);
  struct stat st;
  const bool exact = lstat(joinHost(directory, spelt).c_str(), &st) == 0;
  if (exact && own == nullptr) return spelt;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return spelt;
  const std::string wanted = dosUpperText(name);
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (e->d_name == spelt || dosName(e->d_name) != wanted) continue;
    if (found.empty() || found > e->d_name) found = e->d_name;
  }
  closedir(dir);
  if (exact && !found.empty())
    platform::noteOnStandardError(found + " and " + spelt + " are both in " + directory +
                                  ": every program of the suite uses " + spelt);
  if (exact || found.empty()) return spelt;
  return found;
}

// Works on text alone and asks the disk nothing. With C at \LOGS, "C:..\A\.\B" starts from LOGS,
// drops it for "..", adds A, passes over "." and adds B, which gives \A\B.
int resolvePath(std::string_view dosPath, ResolvedPath& out) {
  DriveState& s = drives();
  out.drive = s.current;
  // A DOS path ends at its first NUL, as DOS reads it; the host would too,
  // and "..\0x" would then climb above the drive's root.
  std::string_view rest = dosPath.substr(0, dosPath.find('\0'));
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    out.drive = std::toupper(static_cast<unsigned char>(rest[0])) - 'A';
    rest.remove_prefix(2);
  }
  bool known = mapped(out.drive);
  bool fromRoot = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  // A path without a leading separator goes on from the current directory of the drive it names,
  // which need not be the current drive.
  out.parts = known && !fromRoot ? s.drives[out.drive].current : std::vector<std::string>{};
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view name = rest.substr(i, j - i);
    i = j + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // At the root ".." has nothing to take away and is ignored, so a path stays inside its
      // drive.
      if (!out.parts.empty()) out.parts.pop_back();
      continue;
    }
    // DOS drops the dots that end a name: "LOGS." is LOGS.
    while (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
    // "..." has shrunk to "." by now and adds no name.
    if (name != ".") out.parts.emplace_back(name);
  }
  return known ? dosError::kNone : dosError::kInvalidDrive;
}

std::string hostPathOf(const ResolvedPath& path) {
  std::string host = driveRootOf(path.drive);
  // An unmapped drive has no host path, and the empty string says so.
  if (host.empty()) return host;
  for (const std::string& name : hostSpelled(path)) host = joinHost(host, name);
  return host;
}

int hostPath(std::string_view dosPath, std::string& host) {
  ResolvedPath path;
  int error = resolvePath(dosPath, path);
  host = error ? std::string() : hostPathOf(path);
  return error;
}

// Parts Logs and a on drive 2 give "C:\LOGS\A"; no parts give "C:\", the one form that ends in a
// backslash. The drive must be 0 to 25 to yield a letter.
std::string dosFormOf(const ResolvedPath& path) {
  std::string dos(1, static_cast<char>('A' + path.drive));
  dos += ":";
  for (const std::string& name : path.parts) dos += "\\" + upper(name);
  if (path.parts.empty()) dos += "\\";
  return dos;
}

std::string dosName(std::string_view hostName) {
  return dosUpperText(dosTextOfHostName(hostName));
}

std::string driveRoot(int drive) {
  return driveRootOf(drive);
}

bool hostToDos(const std::string& host, std::string& dos) {
  // Called for its effect: the map must exist before driveHolding reads it.
  drives();
  ResolvedPath path;
  path.drive = driveHolding(host, path.parts);
  if (path.drive < 0) return false;
  dos = dosFormOf(path);
  return true;
}

std::string directoryOf(const std::string& host) {
  return std::string(directoryName(host));
}

std::string baseNameOf(const std::string& host) {
  return std::string(baseName(host));
}

std::string suiteDirectory() {
  DriveState& s = state();
  if (!s.suiteDirectoryOverride.empty()) return s.suiteDirectoryOverride;
  if (s.programDirectory.empty()) {
    char exe[PATH_MAX];
    if (realpath("/proc/self/exe", exe) == nullptr) return ".";
    s.programDirectory = directoryOf(exe);
  }
  return s.programDirectory;
}

void setSuiteDirectoryForTests(const std::string& directory) {
  state().suiteDirectoryOverride = directory;
}

void resetDosStateForTests() {
  // This also clears started, so the next use reads TALLIX_DRIVES and the working directory again.
  state() = DriveState{};
  resetClockForTests();
  resetPrinterForTests();
}

}  // namespace detail

using detail::ResolvedPath;

int currentDrive() {
  return detail::drives().current;
}

bool driveMapped(int drive) {
  return detail::mapped(drive);
}

// Every drive keeps its own current directory, so coming back to a drive also comes back to the
// directory left there.
int selectDrive(int drive) {
  if (!detail::mapped(drive)) return dosError::kInvalidDrive;
  detail::drives().current = drive;
  detail::syncProcessDirectory();
  return dosError::kNone;
}

std::string currentDirectory(int drive) {
  // Refused first, since dosFormOf would make an odd letter of such a number. An unmapped letter
  // in range shows its root.
  if (drive < 0 || drive >= detail::kDriveCount) return {};
  ResolvedPath path{drive, {}};
  if (detail::mapped(drive)) path.parts = detail::drives().drives[drive].current;
  return detail::dosFormOf(path);
}

int changeDirectory(std::string_view dosPath) {
  // An empty path would resolve to the current directory and succeed.
  if (dosPath.empty()) return dosError::kPathNotFound;
  ResolvedPath path;
  if (int error = detail::resolvePath(dosPath, path)) return error;
  std::string host = detail::hostPathOf(path);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    int error = detail::dosErrorFromErrno(errno, detail::Op::other, host);
    // For a directory change DOS blames the path even when just the last name is missing.
    return error == dosError::kFileNotFound ? dosError::kPathNotFound : error;
  }
  if (!S_ISDIR(st.st_mode)) return dosError::kPathNotFound;
  if (access(host.c_str(), X_OK) != 0) return dosError::kAccessDenied;
  // Keep the host's spelling, so later lookups need no search.
  detail::DriveState& s = detail::drives();
  std::vector<std::string> spelt = detail::hostSpelled(path);
  // hostSpelled returns names in the host's encoding, while the current directory is kept as DOS
  // text and encoded again at each lookup.
  for (std::string& name : spelt) name = dosTextOfHostName(name);
  // Stored after all the checks, so a failed change leaves the old directory in place.
  s.drives[path.drive].current = std::move(spelt);
  // "D:\X" given while on C changes what D remembers and leaves the process where it is.
  if (path.drive == s.current) detail::syncProcessDirectory();
  return dosError::kNone;
}

int makeCurrent(std::string_view directory) {
  const char letter = directory.empty() ? 0 : directory[0];
  const int drive = letter >= 'a' && letter <= 'z'   ? letter - 'a'
                    : letter >= 'A' && letter <= 'Z' ? letter - 'A'
                                                     : -1;
  if (drive < 0 || directory.size() < 2 || directory[1] != ':') return dosError::kPathNotFound;
  if (const int error = selectDrive(drive)) return error;
  // The drive is current by now, so the rest works without its letter. "C:\LOGS\" becomes "\LOGS",
  // while "C:\" and "C:" both end up as the root.
  std::string path(directory.substr(2));
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) path = "\\";
  return changeDirectory(path);
}

int makeDirectory(std::string_view dosPath) {
  std::string host;
  if (int error = detail::hostPath(dosPath, host)) return error;
  if (mkdir(host.c_str(), 0777) == 0) return dosError::kNone;
  int err = errno;
  // mkdir gives ENOENT when a directory on the way is missing, so the parent needs no second look.
  // An existing name comes back as "access denied".
  if (err == ENOENT) return dosError::kPathNotFound;
  return detail::dosErrorFromErrno(err, detail::Op::write, host);
}

// An unmapped drive is no error here: "Q:\x" still gives "Q:\X", because resolvePath fills the
// path either way.
std::string expandPath(std::string_view dosPath) {
  ResolvedPath path;
  (void)detail::resolvePath(dosPath, path);
  std::string dos = detail::dosFormOf(path);
  // An empty path asks for the current directory, in a form to which a file name can be added
  // directly.
  if (dosPath.empty() && dos.back() != '\\') dos += '\\';
  return dos;
}

long long diskFree(int drive) {
  if (!detail::mapped(drive)) return -1;
  // A low-disk setting for tests: TALLIX_DISK_FREE="C=512;D=-1".
  for (const detail::DrivePart& part : detail::driveParts(std::getenv("TALLIX_DISK_FREE"))) {
    if (part.drive != drive) continue;
    if (const std::optional<long long> value = parseDecimal(part.value, LLONG_MIN, LLONG_MAX))
      return *value < 0 ? -1 : *value;
  }
  ResolvedPath here{drive, detail::drives().drives[drive].current};
  struct statvfs fs;
  if (statvfs(detail::hostPathOf(here).c_str(), &fs) != 0 &&
      statvfs(detail::driveRoot(drive).c_str(), &fs) != 0)
    return -1;
  return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

std::string programFilePath() {
  char exe[PATH_MAX];
  std::string dos;
  // Empty when the program lies outside all mapped drives.
  if (realpath("/proc/self/exe", exe) == nullptr || !detail::hostToDos(exe, dos)) return {};
  return dos;
}

std::string programDirectoryPath() {
  const std::string program = programFilePath();
  const size_t slash = program.rfind('\\');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string environmentValue(std::string_view name) {
  // The copy supplies the closing NUL that getenv needs and a string_view need not have. An unset
  // variable reads the same as an empty one.
  const char* value = std::getenv(std::string(name).c_str());
  return value ? value : "";
}

}  // namespace platform
