// For the tests of TALLYSUM's report actions: an action run in the test's
// own process as a scenario, with keys from a script for the headless
// terminal, the clock fixed and drive C mapped to a temporary directory; the
// screens it showed are read back. An action ends no program: it returns,
// and what it left is checked with plain assertions.
#pragma once
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/test_directory.h"
#include "platform/test_support.h"
#include "screens/frames.h"
#include "tallysum/settings.h"

namespace tallysum::test_action {

struct Screen {
  std::string label;
  std::array<std::string, 25> rows;  // code page 437 bytes, 80 each
  std::array<std::string, 25> attrs;
  bool contains(const std::string& text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  std::string dump() const {
    std::string out = label + "\n";
    for (const std::string& r : rows) {
      for (char c : r) out += (c >= 32 && c < 127) ? c : '.';
      out += "|\n";
    }
    return out;
  }
};

struct Run {
  std::vector<Screen> screens;
  const Screen* find(const std::string& label) const {
    for (const Screen& s : screens)
      if (s.label == label) return &s;
    return nullptr;
  }
};

inline std::vector<Screen> parseScreens(const std::string& log) {
  std::vector<Screen> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("screen ", 0) != 0) continue;
    Screen s;
    const size_t label = line.find(' ', 7);
    s.label = label == std::string::npos ? "" : line.substr(label + 1);
    std::getline(in, line);  // cursor and counters
    for (auto* rows : {&s.rows, &s.attrs})
      for (std::string& row : *rows) {
        std::getline(in, line);
        for (size_t i = 0; i + 1 < line.size(); i += 2)
          row += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
      }
    out.push_back(std::move(s));
  }
  return out;
}

// A suite directory C:\LOGS (C mapped to root) made current, TALLYSUM's
// display and settings as at start-up, then action; the keys script ends
// with a snapshot "done" taken when the action has returned. The keys must
// last as long as the action reads: when they run out the headless terminal
// ends the process.
inline Run runAction(const std::filesystem::path& root, const std::string& keys,
                     const std::function<void(TotalsSettings&)>& action,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
  using platform::test_support::ScopedSetting;
  const std::filesystem::path work = root / ".action";
  std::filesystem::create_directories(work);
  std::filesystem::remove(work / "screens");
  std::deque<ScopedSetting> settings;
  settings.emplace_back("TALLIX_DRIVES", ("C=" + root.string()).c_str());
  settings.emplace_back("TALLIX_CLOCK", "2026-12-20 10:00:00");
  settings.emplace_back("TALLIX_SCREEN_LOG", (work / "screens").c_str());
  for (const char* v : {"NO_COLOR", "TALLIX_PRINTER", "TALLIX_PRINTER_STATUS"})
    settings.emplace_back(v, nullptr);
  for (const auto& [name, value] : env) settings.emplace_back(name.c_str(), value.c_str());
  platform::terminal::resetForTests();
  // The pause after the snapshot: the last look for a key finds none.
  const platform::test_support::ScriptedKeys script(keys + "{snap done}{idle}");
  platform::detail::resetDosStateForTests();
  platform::detail::setSuiteDirectoryForTests((root / "LOGS").string());
  Run run;
  EXPECT_EQ(platform::changeDirectory("C:\\LOGS"), 0);
  platform::screen().videoMode = 3;
  screens::startDisplay(screens::Program::tallySum);
  TotalsSettings totals = defaultSettings(2026);
  action(totals);
  (void)platform::keyPressed();  // takes the last snapshot
  std::ifstream log(work / "screens", std::ios::binary);
  std::ostringstream text;
  text << log.rdbuf();
  run.screens = parseScreens(text.str());
  return run;
}

}  // namespace tallysum::test_action
