/*
 * Finds where the suite's files lie, decides with what rights they are made, and turns a
 * one-person suite into one shared by a Unix group. Everything hangs on sharedSuite(), which looks
 * for a real data directory inside the suite's directory: the paths, file modes and membership
 * check all ask it afresh, so nothing here remembers an earlier answer. The refusal functions turn
 * a file's owner, type and mode into text for the person. shareSuite() does the conversion in
 * steps that may be repeated, stopping at the first failure. Notes for standard error are
 * process-wide state, held back between keepNotes() and writeKeptNotes().
 */
#include "platform/shared_suite.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos_internal.h"
#include "platform/host_names.h"
#include "platform/ledger_file.h"

namespace platform {

namespace {

// The root directory already ends in its slash: "/" and "a" give "/a", not "//a".
std::string join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// lstat, not stat, so that a symbolic link to a directory does not count. On success st is left
// filled, and sharedSuite() takes the group from it.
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

// Root passes whatever its groups are. The effective and real group are compared first because
// getgroups need not list the effective one. The first getgroups call only asks for the count, the
// second fills the list.
bool memberOf(unsigned gid) {
  if (::geteuid() == 0 || ::getegid() == gid || ::getgid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  // Should the second call fail, got is -1, the loop does not run and the answer is no.
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<size_t>(i)] == gid) return true;
  return false;
}

// Process-wide: what was said on standard error once per run.
struct Notes {
  // given holds each text already noted, and is what stops repeats; kept holds those still waiting
  // to be written.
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

// Only kept is emptied. given stays, so a note written here is not said again if the same text
// comes later in the run.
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
  // A user id without a name, say 1005, becomes the word "1005", so the result is never empty.
  return name.empty() ? std::to_string(uid) : name;
}

// When the data directory is absent or is a link, the result keeps its defaults: shared false, the
// paths empty. The suite's group is whatever group owns the data directory; no setting names it.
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
  suite.openEntries = entryIn(data, suiteFileName(SuiteRole::openEntries));
  return suite;
}

// Root is never refused, since memberOf() accepts it for any group.
std::string sharedSuiteProblem() {
  const SharedSuite suite = sharedSuite();
  if (!suite.shared || memberOf(suite.group)) return {};
  const std::string group = groupNameOf(suite.group);
  return "you are not a member of group " + group + ", which shares the suite in " +
         detail::suiteDirectory() + ": nothing was written (its owner adds you with: usermod -aG " +
         group + " " + realUserName() + ")";
}

std::string userOpenEntryName() {
  return realUserName() + kUserOpenEntrySuffix;
}

std::string userDesktopName() {
  return realUserName() + kUserDesktopSuffix;
}

std::string userStampNotePath() {
  return join(sharedSuite().openEntries, realUserName() + kUserStampNoteSuffix);
}

// The directory is looked up once, so the choice of role and the path come from the same state of
// the suite. A user's own files go by login name, the common ones by their table name.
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
      default:
        break;
    }
    // The roles that sharing does not move, such as the configuration and the clock, stay beside
    // the programs.
    return entryIn(detail::suiteDirectory(), suiteFileName(role));
  }
  std::string host;
  // An empty path means the name could not be resolved; callers must test for it.
  if (detail::hostPath(suiteFileName(role), host) != 0) return {};
  return host;
}

// Outside a shared suite a umask of 022 gives 0644. In one, open() still cuts 0660 by the umask,
// which is why shareWithGroup() sets the bits again on the open file.
unsigned sharedFileMode() {
  if (sharedSuite().shared) return 0660;
  return 0666 & ~detail::currentUmask();
}

void shareWithGroup(int fd) {
  struct stat st;
  if (!sharedSuite().shared || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
  // Only the group's read and write bits are added, the others kept: 0600 becomes 0660, and 0644
  // becomes 0664. A file that has both already is not touched.
  if ((st.st_mode & 0060) != 0060) (void)::fchmod(fd, (st.st_mode & 07777) | 0060);
}

unsigned ownFileMode() {
  if (sharedSuite().shared) return 0640;
  return 0666 & ~detail::currentUmask();
}

// With an open file the check is made on the descriptor, so it judges the file actually opened,
// whatever the path names by now. Without one only the path can be looked at. Empty also comes
// back when the lstat or fstat fails, or when a plain file was refused for some other cause.
std::string openEntryRefusal(const DosFile& file, const std::string& host) {
  // Named from the suite's directory: the message has one row of the screen.
  const std::string suite = detail::suiteDirectory() + "/";
  const std::string hostPath = host.starts_with(suite) ? host.substr(suite.size()) : host;
  struct stat st;
  if (file.fd < 0) {
    if (::lstat(host.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return hostPath + " is a symbolic link: nothing was changed";
    if (!S_ISREG(st.st_mode)) return hostPath + " is not a plain file: nothing was changed";
    return {};
  }
  if (::fstat(file.fd, &st) != 0) return {};
  // The real user id, to agree with realUserName(), which names the person's files.
  if (st.st_uid != ::getuid())
    return hostPath + " is " + ownerNameOf(st.st_uid) + "'s, not " + realUserName() +
           "'s: nothing was changed";
  return {};
}

std::string modeRefusal(const std::string& hostPath) {
  struct stat st;
  // Only a plain file is mended by its mode.
  if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Masked to 07777 the mode is at most four octal digits, so it fits with its closing zero.
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "owned by " + ownerNameOf(st.st_uid) + ", mode " + mode + ": chmod g+w " + hostPath;
}

std::vector<OpenEntryFile> openEntryFiles() {
  std::vector<OpenEntryFile> found;
  const SharedSuite suite = sharedSuite();
  // The user reported is the file's owner on disk, not the name in front of the suffix. Links and
  // anything else that is not a plain file are left out.
  auto add = [&](const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      found.push_back({ownerNameOf(st.st_uid), path});
  };
  if (!suite.shared) {
    add(entryIn(detail::suiteDirectory(), suiteFileName(SuiteRole::openEntry)));
    return found;
  }
  DIR* dir = ::opendir(suite.openEntries.c_str());
  if (dir == nullptr) return found;
  const std::string suffix = kUserOpenEntrySuffix;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // A name that is the suffix alone has no user in front of it, hence the strict comparison of
    // sizes.
    if (name.size() > suffix.size() && name.ends_with(suffix) && name[0] != '.')
      add(join(suite.openEntries, name));
  }
  ::closedir(dir);
  // readdir gives the entries in no fixed order; sorting makes the list the same each time.
  std::sort(found.begin(), found.end(),
            [](const OpenEntryFile& a, const OpenEntryFile& b) { return a.hostPath < b.hostPath; });
  return found;
}

namespace {

std::string errnoText() {
  return std::strerror(errno);
}

// A dangling link counts as existing here, because lstat looks at the link itself.
bool exists(const std::string& hostPath, struct stat& st) {
  return ::lstat(hostPath.c_str(), &st) == 0;
}

// A directory of the group: made when absent, its group and mode set.
bool groupDirectory(const std::string& path, unsigned gid, mode_t mode, std::string& done,
                    std::string& error) {
  struct stat st;
  if (!exists(path, st)) {
    // Made for the owner alone, so nobody else gets in before the group is set below. The comma
    // form of return, used from here on, sets error and then yields false.
    if (::mkdir(path.c_str(), 0700) != 0) return error = path + ": " + errnoText(), false;
    done += "made " + path + "\n";
  } else if (!S_ISDIR(st.st_mode)) {
    return error = path + " is in the way: it is not a directory", false;
  }
  // The group comes first, then the mode, so that the rights go to the right group. An owner of -1
  // leaves the owner as it is. A directory that was already there goes through both calls too,
  // which is how a second run mends it.
  if (::chown(path.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)) != 0 ||
      ::chmod(path.c_str(), mode) != 0)
    return error = path + ": " + errnoText(), false;
  return true;
}

// A file of the suite moved from the suite's directory to where it now
// belongs; one already there is kept, and the old one left with a word.
bool moveInto(const std::string& from, const std::string& to, unsigned gid, mode_t addMode,
              mode_t keepMode, std::string& done, std::string& error) {
  struct stat st, there;
  // Nothing to move counts as success: after an earlier run the file has already gone.
  if (!exists(from, st)) return true;
  if (!S_ISREG(st.st_mode)) return error = from + " is not a plain file: nothing moved", false;
  // Tested before the rename, which would silently replace the file already there.
  if (exists(to, there)) {
    done += "kept " + to + "; " + from + " is left where it is\n";
    return true;
  }
  if (::rename(from.c_str(), to.c_str()) != 0)
    return error = from + " cannot be moved to " + to + ": " + errnoText(), false;
  // keepMode picks the old bits that survive, addMode those that are set regardless. With 07777
  // and 0660, a ledger of 0644 becomes 0664; with 0 and 0640, an open entry of 0600 or 0666
  // becomes exactly 0640.
  const mode_t mode = static_cast<mode_t>((st.st_mode & keepMode) | addMode);
  if (::chown(to.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)) != 0 ||
      ::chmod(to.c_str(), mode) != 0)
    return error = to + ": " + errnoText(), false;
  done += "moved " + from + " to " + to + "\n";
  return true;
}

// No write right but the owner's: the programs and the configuration.
bool ownersAlone(const std::string& path, std::string& done, std::string& error) {
  struct stat st;
  // chmod follows links, so a link is skipped rather than have the mode of a file elsewhere
  // changed.
  if (!exists(path, st) || S_ISLNK(st.st_mode)) return true;
  if ((st.st_mode & 0022) == 0) return true;
  // 07755 drops the write bits of group and others and keeps the rest: 0775 becomes 0755, 0664
  // becomes 0644.
  if (::chmod(path.c_str(), st.st_mode & 07755) != 0)
    return error = path + ": " + errnoText(), false;
  done += "made " + path + " the owner's alone to write\n";
  return true;
}

}  // namespace

// The group, the directory, the programs and the caller's right are checked before anything is
// changed. After that a failure leaves the earlier steps in place, listed in done, and a repeated
// call passes over them.
bool shareSuite(const std::string& directory, const std::string& groupName, std::string& done,
                std::string& error) {
  const group* g = ::getgrnam(groupName.c_str());
  if (g == nullptr)
    return error = "there is no group " + groupName + " (make it with: groupadd " + groupName + ")",
           false;
  // Copied at once: g points to storage that a later group lookup may overwrite.
  const unsigned gid = static_cast<unsigned>(g->gr_gid);
  struct stat st;
  if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return error = directory + " is not a directory", false;
  // The log-in program serves as the sign that this is the suite's directory, so that a mistyped
  // path is not changed.
  const std::string logIn = entryIn(directory, "log-in");
  struct stat program;
  if (::stat(logIn.c_str(), &program) != 0)
    return error = directory + " does not hold the suite's programs (no log-in there)", false;
  if (::geteuid() != 0 && st.st_uid != ::geteuid())
    return error = directory + " is " + ownerNameOf(st.st_uid) +
                   "'s: only its owner can share the suite",
           false;
  if (!ownersAlone(directory, done, error)) return false;
  for (const SuiteFile& f : kSuiteFiles)
    if (f.role == SuiteRole::program || f.role == SuiteRole::configuration)
      if (!ownersAlone(entryIn(directory, f.name), done, error)) return false;

  const std::string data = entryIn(directory, suiteFileName(SuiteRole::sharedData));
  const std::string open = entryIn(data, suiteFileName(SuiteRole::openEntries));
  // The data directory comes before the open-entries directory, which lies in it. The setgid bit
  // makes new files take the directory's group instead of their maker's own; 0770 keeps everyone
  // else out.
  if (!groupDirectory(data, gid, 02770, done, error)) return false;
  // Sticky: only a file's owner may replace or remove it.
  if (!groupDirectory(open, gid, 03770, done, error)) return false;

  // The old bits are kept and the group's added, so read rights for others may remain on a file;
  // the data directory's mode still bars them from reaching it.
  for (SuiteRole role : {SuiteRole::ledger, SuiteRole::journal, SuiteRole::lock})
    if (!moveInto(entryIn(directory, suiteFileName(role)), entryIn(data, suiteFileName(role)), gid,
                  0660, 07777, done, error))
      return false;
  // The journal is there from the start, the group's to write.
  const std::string journal = entryIn(data, suiteFileName(SuiteRole::journal));
  // Reached after the move, so an old journal is already in place and only a suite without one
  // gets an empty file.
  if (!exists(journal, st)) {
    // O_EXCL makes the call fail if an entry of that name has appeared since the check, and 0600
    // holds until the group is set.
    const int fd =
        ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return error = journal + ": " + errnoText(), false;
    const bool given = ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(gid)) == 0 &&
                       ::fchmod(fd, 0660) == 0;
    ::close(fd);
    if (!given) return error = journal + ": " + errnoText(), false;
  }
  // The open entry stays its file owner's, now under the owner's name.
  const std::string openEntry = entryIn(directory, suiteFileName(SuiteRole::openEntry));
  // A link or other odd entry is passed over here, whereas moveInto() would stop the whole run
  // with an error.
  if (exists(openEntry, st) && S_ISREG(st.st_mode)) {
    // The name comes from the file's owner, not from whoever runs this: root sharing bob's suite
    // still files the entry under bob. The move changes only the group, so owner and name go on
    // agreeing.
    const std::string owner = ownerNameOf(st.st_uid);
    if (!moveInto(openEntry, open + "/" + owner + kUserOpenEntrySuffix, gid, 0640, 0, done, error))
      return false;
  }
  const std::string desktop = entryIn(directory, suiteFileName(SuiteRole::desktopCommands));
  if (exists(desktop, st) && S_ISREG(st.st_mode)) {
    const std::string owner = ownerNameOf(st.st_uid);
    if (!moveInto(desktop, open + "/" + owner + kUserDesktopSuffix, gid, 0640, 0, done, error))
      return false;
  }
  // The clock file is neither moved nor removed, only mentioned in done.
  const std::string clock = entryIn(directory, suiteFileName(SuiteRole::clock));
  if (exists(clock, st))
    done += clock + " is not used in a shared suite: the host's clock is the system's\n";
  return true;
}

}  // namespace platform
