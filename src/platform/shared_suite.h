// A suite shared by the members of one Unix group on one host: its data
// directory beside the programs (setgid, group-writable) holds the lock, the
// ledger and the journal; each member's open entry and desktop commands lie
// in the open-entries directory in it (sticky, setgid), under the member's
// login name. A suite without the data directory is a suite of one person,
// whose files are those of its own directory.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/suite_table.h"

namespace platform {

// The entry `name` of a host directory as the suite looks names up: an
// existing one in any case (an exact match first), else name as given.
std::string entryIn(const std::string& directory, std::string_view name);
// The real user's login name (getpwuid of the real user id, never
// getlogin), or the number when the system has no name for it.
std::string realUserName();

struct SharedSuite {
  bool shared = false;
  std::string data;  // host paths
  std::string openEntries;
  unsigned group = 0;
};
// As the suite's directory shows it now.
SharedSuite sharedSuite();
// Why this user may not use the shared suite (not a member of its group);
// empty when the suite is not shared or the user may.
std::string sharedSuiteProblem();

// The host path of a suite file now. In a shared suite: the data
// directory's, the open entry and the desktop commands the user's own, the
// configuration and the clock file those of the suite's directory. Outside
// one: the table's name in the current directory, as a DOS name is found.
std::string suiteFileHostPath(SuiteRole role);
// A file name of the user's own in the open-entries directory.
std::string userOpenEntryName();
std::string userDesktopName();
// Beside the member's open entry: LOGS.PRM's size when it was stamped.
std::string userStampNotePath();

// The permission bits of a new file of the suite: in a shared suite the
// group reads and writes the shared files whatever the umask; outside one
// the umask decides.
unsigned sharedFileMode();
// Opened or created by this process: given the group's rights in a shared
// suite (a member's umask never locks the others out). Only the owner can.
void shareWithGroup(int fd);

// The mode of a member's own file (the open entry, the desktop commands):
// the group reads it, only its owner writes it. Outside a shared suite the
// umask decides.
unsigned ownFileMode();
// Why the file opened (or, with fd -1, refused) under a member's own name
// is not the member's: a link, not a plain file, another user's. Empty when
// it is the member's own.
std::string openEntryRefusal(const DosFile& file, const std::string& hostPath);

// For a file refused for its mode: whose it is, its mode, and the command
// that mends it, as "owned by bob, mode 0644: chmod g+w /srv/s/logs.lck".
std::string modeRefusal(const std::string& hostPath);

// An open entry of the suite now: its file and the user who owns it.
struct OpenEntryFile {
  std::string user;
  std::string hostPath;
};
// In a shared suite every member's (in the order of their names), else the
// one LOGS.TMP of the suite's directory; none when nobody is logged on.
std::vector<OpenEntryFile> openEntryFiles();

// Makes the suite in directory (the one that holds the programs) one the
// members of group share: the directory, the programs and the configuration
// stay the owner's and lose any write right of the group or the others; the
// data directory and the open entries' directory are made (or mended) for
// the group; the lock, the ledger and the journal move into the data
// directory, an open LOGS.TMP becomes its file owner's open entry. Sharing
// a shared suite again changes nothing. Each step done or found is a line
// of done; false with error (nothing further done) on the first failure.
bool shareSuite(const std::string& directory, const std::string& group, std::string& done,
                std::string& error);

// A note for standard error: written at once before the screen starts or
// after it ends, kept until then while it is shown. Each text once.
void noteOnStandardError(const std::string& text);
// The screen has started: notes wait for writeKeptNotes (the screen ended).
void keepNotes();
void writeKeptNotes();
void resetNotesForTests();

}  // namespace platform
