// What standard output is, for text laid out to fit it: a terminal and its
// width, and whether the locale's characters are UTF-8.
#pragma once

namespace platform {

struct OutputTerminal {
  bool terminal = false;
  int columns = 80;  // the terminal's width; 80 when standard output is none
  bool utf8 = false;
};
OutputTerminal standardOutputTerminal();

}  // namespace platform
