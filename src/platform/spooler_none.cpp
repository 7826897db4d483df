// No print spooler: the form linked into the programs that never print
// through it (LOG-IN, INSTALL), so that they load no printing library. A
// printer device named by TALLIX_PRINTER still works; the spooler is off line.
#include <string>

#include "platform/printer.h"

namespace platform::detail {

bool sendToSpooler(const std::string&) {
  return false;
}

SpoolerAnswer askSpooler() {
  return {};
}

void resetSpoolerForTests() {}

}  // namespace platform::detail
