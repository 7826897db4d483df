// Runs of the headless programs that a test acts between: keys through a
// pipe, screens read back as they are recorded, the lock held as another
// terminal holds it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"

namespace ledger {

struct LiveOptions {
  std::vector<std::string> args{};
  std::string cwd{};  // host folder below the root; empty: the suite's
  std::vector<std::pair<std::string, std::string>> env{};
  harness::fs::path screensDir{};  // where the screens are kept; empty: the suite's root
};

class LiveRun {
 public:
  LiveRun(const harness::Suite& s, const std::string& program, const std::string& clock,
          const LiveOptions& options = {})
      : screens_((options.screensDir.empty() ? s.root : options.screensDir) /
                 (".live-" + std::to_string(++count()))) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("TALLIX_DRIVES", ("C=" + s.root.string()).c_str(), 1);
      setenv("TALLIX_CLOCK", clock.c_str(), 1);
      setenv("TALLIX_SCREEN_LOG", screens_.c_str(), 1);
      setenv("TALLIX_HEADLESS_MOUSE", "1", 1);
      for (const char* v : {"NO_COLOR", "TALLIX_PRINTER", "TALLIX_PRINTER_STATUS",
                            "TALLIX_SCRAMBLE_KEY", "TALLIX_DISK_FREE"})
        unsetenv(v);
      for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
      dup2(fds[0], 0);
      close(fds[0]);
      close(fds[1]);
      const int out = open("/dev/null", O_WRONLY);
      dup2(out, 1);
      dup2(out, 2);
      const harness::fs::path cwd = options.cwd.empty() ? s.dir : s.root / options.cwd;
      if (chdir(cwd.c_str()) != 0) _exit(97);
      std::vector<std::string> args = {program};
      args.insert(args.end(), options.args.begin(), options.args.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv((s.dir / program).c_str(), argv.data());
      _exit(96);
    }
    close(fds[0]);
    keys_ = fds[1];
  }
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  ~LiveRun() {
    if (keys_ >= 0) close(keys_);
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& keys) {
    if (write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
  }
  // The first screen with this label, once it has been recorded (null after
  // 10 s without it).
  const harness::ScreenShot* waitForScreen(const std::string& label) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (const harness::ScreenShot* s = shot(label)) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
  }
  const harness::ScreenShot* shot(const std::string& label) {
    shots_ = harness::readScreens(screens_);
    for (const harness::ScreenShot& s : shots_)
      if (s.label == label) return &s;
    return nullptr;
  }
  const std::vector<harness::ScreenShot>& shots() {
    shots_ = harness::readScreens(screens_);
    return shots_;
  }
  // No more keys: the exit code (99 when the program still waited for one).
  int finish() {
    if (keys_ >= 0) close(keys_);
    keys_ = -1;
    finished_ = true;
    return harness::waitExit(pid_, 10);
  }

 private:
  static int& count() {
    static int n = 0;
    return n;
  }
  harness::fs::path screens_;
  std::vector<harness::ScreenShot> shots_;
  pid_t pid_ = -1;
  int keys_ = -1;
  bool finished_ = false;
};

// The lock on the log files, held as another terminal's program holds it
// during a step on the files; not handed on to the programs under test.
class HeldLock {
 public:
  explicit HeldLock(const harness::fs::path& file) {
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { release(); }
  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    held_ = false;
  }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Somebody holds the lock on the log files at this moment.
inline bool lockHeldElsewhere(const harness::fs::path& lockFile) {
  const int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

}  // namespace ledger
