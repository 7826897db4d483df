#include "platform/shared_suite.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/host_names.h"
#include "platform/ledger_file.h"

namespace platform {

namespace {

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

bool isRealDirectory(const std::string& hostPath, struct stat& st) {
  return ::lstat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string groupNameOf(unsigned gid) {
  if (const group* g = ::getgrgid(static_cast<gid_t>(gid)); g != nullptr && g->gr_name != nullptr)
    return g->gr_name;
  return std::to_string(gid);
}

std::string ownerNameOf(unsigned uid) {
  if (const passwd* pw = ::getpwuid(static_cast<uid_t>(uid)); pw != nullptr && pw->pw_name)
    return pw->pw_name;
  return std::to_string(uid);
}

bool memberOf(unsigned gid) {
  if (::geteuid() == 0 || ::getegid() == gid || ::getgid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

struct Notes {
  std::vector<std::string> given, kept;
  bool keeping = false;
};
Notes& notes() {
  static Notes n;
  return n;
}

}  // namespace

void noteOnStandardError(const std::string& text) {
  Notes& n = notes();
  for (const std::string& note : n.given)
    if (note == text) return;
  n.given.push_back(text);
  // Over the screen it would be lost in the next redraw: it waits for the end.
  if (n.keeping) {
    n.kept.push_back(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

void keepNotes() {
  notes().keeping = true;
}

void writeKeptNotes() {
  Notes& n = notes();
  n.keeping = false;
  for (const std::string& note : n.kept) std::fprintf(stderr, "%s\n", note.c_str());
  n.kept.clear();
}

void resetNotesForTests() {
  notes() = Notes{};
}

std::string entryIn(const std::string& directory, std::string_view name) {
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  return prefix + detail::hostEntryName(directory, dosTextOfHostName(name));
}

std::string realUserName() {
  const uid_t uid = ::getuid();
  std::string name;
  if (const passwd* pw = ::getpwuid(uid); pw != nullptr && pw->pw_name != nullptr)
    name = pw->pw_name;
  // One word of the journal: no blanks or control bytes in it.
  for (char& c : name)
    if (static_cast<unsigned char>(c) <= ' ' || c == '=') c = '_';
  return name.empty() ? std::to_string(uid) : name;
}

SharedSuite sharedSuite() {
  SharedSuite suite;
  const std::string directory = detail::suiteDirectory();
  const std::string data = entryIn(directory, suiteFileName(SuiteRole::sharedData));
  struct stat st;
  // A link there is not the owner's directory: only a real one shares.
  if (!isRealDirectory(data, st)) return suite;
  suite.shared = true;
  suite.data = data;
  suite.group = static_cast<unsigned>(st.st_gid);
  suite.groupName = groupNameOf(suite.group);
  suite.openEntries = entryIn(data, suiteFileName(SuiteRole::openEntries));
  return suite;
}

std::string sharedSuiteProblem() {
  const SharedSuite suite = sharedSuite();
  if (!suite.shared || memberOf(suite.group)) return {};
  return "you are not a member of group " + suite.groupName + ", which shares the suite in " +
         detail::suiteDirectory() + ": nothing was written (its owner adds you with: usermod -aG " +
         suite.groupName + " " + realUserName() + ")";
}

std::string userOpenEntryName() {
  return realUserName() + kUserOpenEntrySuffix;
}

std::string userDesktopName() {
  return realUserName() + kUserDesktopSuffix;
}

std::string suiteFileHostPath(SuiteRole role) {
  const SharedSuite suite = sharedSuite();
  if (suite.shared) {
    switch (role) {
      case SuiteRole::openEntry:
        return join(suite.openEntries, userOpenEntryName());
      case SuiteRole::desktopCommands:
        return join(suite.openEntries, userDesktopName());
      case SuiteRole::ledger:
      case SuiteRole::lock:
      case SuiteRole::journal:
        return entryIn(suite.data, suiteFileName(role));
      case SuiteRole::rates: {
        // The owner's choice: in the data directory the members may change
        // them, beside the programs only the owner.
        const std::string shared = entryIn(suite.data, suiteFileName(role));
        struct stat st;
        if (::lstat(shared.c_str(), &st) == 0) return shared;
        break;
      }
      default:
        break;
    }
    return entryIn(detail::suiteDirectory(), suiteFileName(role));
  }
  std::string host;
  if (detail::hostPath(suiteFileName(role), host) != 0) return {};
  return host;
}

unsigned sharedFileMode() {
  if (sharedSuite().shared) return 0660;
  return 0666 & ~currentUmask();
}

void shareWithGroup(int fd) {
  struct stat st;
  if (!sharedSuite().shared || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 0060) != 0060) (void)::fchmod(fd, (st.st_mode & 07777) | 0060);
}

unsigned ownFileMode() {
  if (sharedSuite().shared) return 0640;
  return 0666 & ~currentUmask();
}

std::string openEntryRefusal(const DosFile& file, const std::string& hostPath) {
  struct stat st;
  if (file.fd < 0) {
    if (::lstat(hostPath.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return hostPath + " is a symbolic link: nothing was changed";
    if (!S_ISREG(st.st_mode)) return hostPath + " is not a plain file: nothing was changed";
    return {};
  }
  if (::fstat(file.fd, &st) != 0) return {};
  if (st.st_uid != ::getuid())
    return hostPath + " is " + ownerNameOf(st.st_uid) + "'s, not " + realUserName() +
           "'s: nothing was changed";
  return {};
}

std::string modeRefusal(const std::string& hostPath) {
  struct stat st;
  // Only a plain file is mended by its mode.
  if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "owned by " + ownerNameOf(st.st_uid) + ", mode " + mode + ": chmod g+w " + hostPath;
}

}  // namespace platform
