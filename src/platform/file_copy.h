// The installer's copy of a file and what it asks about directories: the
// stand-in for the command interpreter's COPY, made by the program itself so
// that no file name can change what runs.
#pragma once
#include <string_view>

namespace platform {

// Copies the plain file `from` into `directory` (DOS paths) under the same
// name: the bytes go into a new file beside the target, which then takes the
// source's permissions, is synced and is renamed over the target. A copy that
// fails at any point leaves the target as it was and nothing else behind. A
// target that is not a plain file (a device, a FIFO, a directory) is never
// replaced: error 5. 0 or a DOS error.
[[nodiscard]] int copyFileInto(std::string_view from, std::string_view directory);

// True when both DOS paths name one existing file or directory (the same
// device and inode), whatever the spelling, drive or symbolic links.
bool sameEntry(std::string_view a, std::string_view b);

// True for an existing plain file (a symbolic link to one counts).
bool plainFile(std::string_view path);

// Free bytes of the file system that holds the directory; a TALLIX_DISK_FREE
// value for its drive holds over that. -1 when it cannot be measured.
long long directoryFree(std::string_view directory);

}  // namespace platform
