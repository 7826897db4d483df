// The installer's copy of a file and what it asks about directories: the
// stand-in for the command interpreter's COPY, made by the program itself so
// that no file name can change what runs.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An entry of a directory by its name on the host, exactly as spelt there.
struct DirectoryEntry {
  enum class Kind { file, directory, linkToDirectory, danglingLink, other };
  std::string hostName;
  Kind kind = Kind::other;  // a link to a file counts as the file
  long long size = 0;       // a file's, or the size of the file a link names
  int error = 0;            // the DOS error when the entry could not be examined
};
// Every entry of a directory (a DOS path) but "." and "..", in the byte
// order of their host names. 0, or the DOS error of a directory that cannot
// be listed or of a listing that failed part way (entries then holds what
// was read).
[[nodiscard]] int listDirectory(std::string_view directory, std::vector<DirectoryEntry>& entries);

// Told how many bytes are copied so far, as the copy goes on.
using CopyProgress = std::function<void(long long copied)>;

// Copies the plain file `name` of `fromDirectory` into `toDirectory` as
// `targetName` (directories as DOS paths, names as host names, taken
// exactly): the bytes go into a new file beside the target, which then takes
// the source's permission bits less the umask (set-id and sticky bits
// dropped), is synced and is renamed over the target. A copy that fails at
// any point leaves the target as it was and nothing else behind. A target
// that is not a plain file (a device, a FIFO, a directory) is never
// replaced: error 5. TALLIX_COPY_PACE (bytes a second) slows the copy down,
// so that tests can watch it. 0 or a DOS error.
[[nodiscard]] int copyFileInto(std::string_view fromDirectory, std::string_view name,
                               std::string_view toDirectory, std::string_view targetName,
                               const CopyProgress& progress = {});

// Removes the file or link `name` (a host name, exact) of a directory; a
// directory or any other kind of entry is left: error 5.
[[nodiscard]] int removeFileIn(std::string_view directory, std::string_view name);

// True when the two host names of a directory are one existing entry, as on
// a file system that does not tell case apart.
bool sameEntryIn(std::string_view directory, std::string_view a, std::string_view b);

// How a host name is shown: its DOS form, in the DOS upper case (DOS text,
// as the path layer turns host names).
std::string shownName(std::string_view hostName);

// True when both DOS paths name one existing file or directory (the same
// device and inode), whatever the spelling, drive or symbolic links.
bool sameEntry(std::string_view a, std::string_view b);

// What a host path names when that is not a plain file: "a directory",
// "a pipe (FIFO)", "a device", "a socket"; empty for a plain file (a
// link to one too) and for nothing there.
std::string entryKindOf(std::string_view hostPath);
// Whether a write's error was that of a FIFO that no program reads.
bool nobodyReadsFifo(const std::string& hostPath, int dosError);

// The host directory a DOS path stands for (through the drive map); empty
// for an unmapped drive.
std::string hostDirectoryOf(std::string_view directory);

// Free bytes of the file system that holds the directory; a TALLIX_DISK_FREE
// value for its drive holds over that. -1 when it cannot be measured.
long long directoryFree(std::string_view directory);
// The size of that file system's blocks, in which files take their space;
// 1 when it cannot be measured.
long long directoryBlockSize(std::string_view directory);

}  // namespace platform
