// The DOS path normaliser: typed DOS paths resolved against the drive map
// and each drive's current directory. The input is a few lines: every line
// but the last is a change of directory, each line is checked as a path.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace {

namespace fs = std::filesystem;
using platform::detail::ResolvedPath;

std::string gRoot;

void removeRoot() {
  std::error_code ec;
  fs::remove_all(gRoot, ec);
}

std::string driveRootOf(int drive) {
  return platform::detail::driveRoot(drive);
}

// What the host sees of a path: the text up to its first NUL.
std::string_view asHostSees(const std::string& host) {
  return std::string_view(host.c_str());
}

void checkHostPath(const ResolvedPath& path) {
  const std::string root = driveRootOf(path.drive);
  if (root.empty()) return;
  const std::string host = platform::detail::hostPathOf(path);
  const std::string_view seen = asHostSees(host);
  // Never outside the drive's directory, whatever was typed.
  FUZZ_CHECK(seen.substr(0, root.size()) == root);
  FUZZ_CHECK(seen.size() == root.size() || seen[root.size()] == '/' || root == "/");
  for (size_t i = root.size(); i < seen.size();) {
    const size_t j = std::min(seen.find('/', i + 1), seen.size());
    const std::string_view name = seen.substr(i + 1, j - i - 1);
    FUZZ_CHECK(name != ".." && name != ".");
    i = j;
  }
}

bool dosForm(const std::string& dos) {
  if (dos.size() < 3 || dos[0] < 'A' || dos[0] > 'Z' || dos[1] != ':' || dos[2] != '\\')
    return false;
  for (char c : dos)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

std::string withoutFinalBackslash(std::string dos) {
  if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  return dos;
}

void checkPath(std::string_view typed) {
  ResolvedPath path;
  const int error = platform::detail::resolvePath(typed, path);
  FUZZ_CHECK(error == platform::dosError::kNone || error == platform::dosError::kInvalidDrive);
  FUZZ_CHECK(path.drive >= 0 && path.drive < platform::detail::kDriveCount);
  FUZZ_CHECK((error == platform::dosError::kNone) == platform::driveMapped(path.drive));
  for (const std::string& name : path.parts) {
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    FUZZ_CHECK(name.find_first_of("\\/") == std::string::npos);
    FUZZ_CHECK(name.back() != '.');
  }
  checkHostPath(path);

  // The full form is a fixed point: expanding it again changes nothing but
  // the final backslash that the empty path's form carries.
  const std::string full = platform::expandPath(typed);
  FUZZ_CHECK(dosForm(full));
  FUZZ_CHECK(withoutFinalBackslash(platform::expandPath(full)) == withoutFinalBackslash(full));
  if (!typed.empty()) FUZZ_CHECK(full == platform::detail::dosFormOf(path));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/tallix-fuzz-path-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  gRoot = pattern;
  std::atexit(removeRoot);
  std::error_code ec;
  for (const char* dir : {"c/LOGS", "c/Mixed/Sub", "c/logs.dir", "d/Work"})
    fs::create_directories(fs::path(gRoot) / dir, ec);
  for (const char* file : {"c/LOGS/Logs.prm", "c/README", "d/Work/a.b"})
    if (FILE* f = std::fopen((fs::path(gRoot) / file).c_str(), "w")) std::fclose(f);
  setenv("TALLIX_DRIVES", ("C=" + gRoot + "/c;D=" + gRoot + "/d").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::detail::resetDosStateForTests();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  for (int line = 0; line < 4 && at <= input.size(); ++line) {
    const size_t end = std::min(input.find('\n', at), input.size());
    const std::string_view typed = input.substr(at, end - at);
    checkPath(typed);
    at = end + 1;
    if (at > input.size()) break;
    // Not the last line: go there, as a person would before typing more.
    (void)platform::changeDirectory(typed);
    const int drive = platform::currentDrive();
    const std::string here = platform::currentDirectory(drive);
    FUZZ_CHECK(dosForm(here));
    checkPath(here);
  }
  return 0;
}
