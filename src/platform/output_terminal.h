// What standard output is, for text laid out to fit it: a terminal and its
// width, and whether the locale's characters are UTF-8.
#pragma once
#include <string>

namespace platform {

struct OutputTerminal {
  bool open = true;  // false when the program was started with it closed
  bool terminal = false;
  int columns = 80;  // the terminal's width; 80 when standard output is none
  bool utf8 = false;
};
OutputTerminal standardOutputTerminal();
// Whether a host path names a terminal (/dev/tty, /dev/pts/N).
bool namesTerminal(const std::string& hostPath);

}  // namespace platform
