// For every test program: the suite's settings (TALLIX_..., NO_COLOR) in
// the shell that started the tests are not the tests' own. Each test sets
// what it needs; anything else would change what the programs do (a drive
// map elsewhere, a fixed clock, a monochrome screen).
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::test_support {

inline void clearSuiteSettings() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting(*entry);
    const std::string_view name = setting.substr(0, setting.find('='));
    // TALLIX_KILL_...: the kill trial's own, for the test that it runs.
    if ((name.starts_with("TALLIX_") && !name.starts_with("TALLIX_KILL_")) || name == "NO_COLOR")
      names.emplace_back(name);
  }
  for (const std::string& name : names) ::unsetenv(name.c_str());
}

// Done as the test program starts, before any test: every test program
// includes this header through its test support.
inline const bool suiteSettingsCleared = (clearSuiteSettings(), true);

}  // namespace platform::test_support
