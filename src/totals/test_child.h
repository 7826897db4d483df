// For the tests of TALLYSUM's report actions: an action run in a child
// process of its own, as a scenario, with keys from a script for the
// headless terminal, the clock fixed and drive C mapped to a temporary
// directory; the screens it showed are read back. A check the action makes
// in the child fails the test in the parent.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/frames.h"
#include "common/test_support.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/screen.h"
#include "totals/settings.h"

namespace totals::test_child {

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

// In the child, every failed check is written to the pipe as it happens:
// the child may end anywhere (the headless terminal ends it when the keys
// run out), and the parent reports each one as its own failure.
class FailuresToPipe : public ::testing::EmptyTestEventListener {
 public:
  explicit FailuresToPipe(int fd) : fd_(fd) {}
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed()) return;
    std::string text = std::string(result.file_name() ? result.file_name() : "?") + ":" +
                       std::to_string(result.line_number()) + ": " + result.message() + '\0';
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }

 private:
  int fd_;
};

struct Run {
  int exitCode = -1;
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
// with a snapshot "done" taken when the action has returned.
inline Run runAction(const std::filesystem::path& root, const std::string& keys,
                     const std::function<void()>& action,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::filesystem::path work = root / ".child";
  std::filesystem::create_directories(work);
  { std::ofstream(work / "keys", std::ios::binary) << keys << "{snap done}"; }
  std::filesystem::remove(work / "screens");
  std::fflush(nullptr);
  int failures[2];
  if (::pipe(failures) != 0) {
    ADD_FAILURE() << "no pipe for the child's checks";
    return Run{};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(failures[0]);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToPipe(failures[1]));
    ::setenv("TALLIX_DRIVES", ("C=" + root.string()).c_str(), 1);
    ::setenv("TALLIX_CLOCK", "2026-12-20 10:00:00", 1);
    ::setenv("TALLIX_SCREEN_LOG", (work / "screens").c_str(), 1);
    for (const char* v : {"NO_COLOR", "TALLIX_PRINTER", "TALLIX_PRINTER_STATUS"}) ::unsetenv(v);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    const int in = ::open((work / "keys").c_str(), O_RDONLY);
    ::dup2(in, 0);
    platform::detail::resetDosStateForTests();
    platform::detail::setSuiteDirectoryForTests((root / "LOGS").string());
    if (platform::changeDirectory("C:\\LOGS") != 0) ::_exit(97);
    platform::screen().videoMode = 3;
    common::startDisplay(common::Program::tallySum);
    totalsSettings() = defaultSettings(2026);
    action();
    (void)platform::keyPressed();  // takes the last snapshot
    ::_exit(0);
  }
  ::close(failures[1]);
  std::string reported;
  char buffer[4096];
  for (ssize_t n; (n = ::read(failures[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) reported.append(buffer, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  ::close(failures[0]);
  for (size_t at = 0, end; (end = reported.find('\0', at)) != std::string::npos; at = end + 1)
    ADD_FAILURE() << "in the child process: " << reported.substr(at, end - at);
  Run run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream log(work / "screens", std::ios::binary);
  std::ostringstream text;
  text << log.rdbuf();
  run.screens = parseScreens(text.str());
  return run;
}

}  // namespace totals::test_child
