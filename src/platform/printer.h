// The print spooler's answer about its default destination, and the status
// byte it means. Only src/platform/ and its tests include this.
#pragma once
#include <string>
#include <vector>

namespace platform::detail {

struct SpoolerAnswer {
  bool answered = false;             // a default destination, and its state in time
  int state = 0;                     // printer-state: 3 idle, 4 processing, 5 stopped
  std::vector<std::string> reasons;  // printer-state-reasons
  bool accepting = true;             // printer-is-accepting-jobs
  std::string message;               // printer-state-message
};
int statusFromSpooler(const SpoolerAnswer& answer);

// The spooler, chosen at link time (spooler_cups.cpp or spooler_none.cpp).
// The default destination's state, asked with a bound on the whole wait.
SpoolerAnswer askSpooler();
// One job of text to the default destination; false when it was not taken.
bool sendToSpooler(const std::string& text);
void resetSpoolerForTests();

}  // namespace platform::detail
