// LOG-IN and LOG-OFF killed with SIGKILL at random moments, a few hundred
// times, each run followed by the next as a person would go on: afterwards
// LOGS.PRM holds whole records, every period exactly once, and every total
// that was shown or printed is the one recorded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::ScreenShot;
using records::LogRecord;

const std::string kStep = harness::kIdle;

// One run of a headless program in a process group of its own (LOG-IN and
// the LOG-OFF it starts die together), killed after delay unless it ended
// before. The exit code, or -1 when it was killed; took is how long it ran.
int runKilledAfter(const harness::Suite& s, const std::string& program,
                   const std::vector<std::string>& args, const std::string& keys,
                   const std::string& clock, const fs::path& screens, const fs::path& printer,
                   std::chrono::microseconds delay, std::chrono::microseconds& took) {
  const fs::path keysFile = s.root / ".keys";
  std::ofstream(keysFile, std::ios::binary | std::ios::trunc) << keys;
  harness::Launch how;
  how.program = s.dir / program;
  how.args = args;
  how.env = {{"TALLIX_DRIVES", "C=" + s.root.string()},
             {"TALLIX_CLOCK", clock},
             {"TALLIX_SCREEN_LOG", screens.string()},
             {"TALLIX_PRINTER", printer.string()}};
  how.input = keysFile;
  how.cwd = s.dir;
  how.ownGroup = true;  // the kill reaches the LOG-OFF that LOG-IN starts
  const pid_t pid = harness::launch(how);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + delay;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      took = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
      kill(-pid, SIGKILL);  // a child it may have left
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  took = delay;
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);
  // A LOG-OFF that LOG-IN started comes to this process (its subreaper)
  // when LOG-IN dies; it holds the lock until it is gone.
  while (waitpid(-pid, nullptr, 0) > 0 || errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string clockAt(int secondsAfterEight) {
  char text[32];
  std::snprintf(text, sizeof text, "1990-03-05 %02d:%02d:%02d", 8 + secondsAfterEight / 3600,
                secondsAfterEight / 60 % 60, secondsAfterEight % 60);
  return text;
}

std::string twoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// What the entry total says of a record: its seconds and its OFF line.
struct Total {
  std::string comment;
  long seconds = 0;
  std::string off;
};
Total totalOf(const LogRecord& r) {
  const long on = r.logOn.hour * 3600L + r.logOn.minute * 60L + r.logOn.second;
  const long off = r.logOff.hour * 3600L + r.logOff.minute * 60L + r.logOff.second;
  return {r.comment.str(), off - on,
          "OFF:  Mar " + std::to_string(r.logOff.day) + "," + std::to_string(r.logOff.year) + "  " +
              twoDigits(r.logOff.hour) + ":" + twoDigits(r.logOff.minute) + ":" +
              twoDigits(r.logOff.second)};
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The entry total on a LOG-OFF's last screen, if it shows one.
bool shownTotal(const ScreenShot& s, Total& t) {
  const int row = s.rowOf("*** Total Secs: ");
  if (row < 3) return false;
  t.comment = trimmed(s.text(3, row - 2, 42));
  t.seconds = std::stol(s.text(18, row, 10));
  t.off = trimmed(s.text(2, row + 3, 43));
  return true;
}

// The entry total on paper, if the print is whole.
bool printedTotal(const std::string& text, Total& t) {
  std::vector<std::string> lines;
  size_t from = 0, end;
  while ((end = text.find("\r\n", from)) != std::string::npos) {
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  if (lines.size() != 6) return false;
  t.comment = lines[1].substr(1);
  t.seconds = std::stol(lines[2].substr(16));
  t.off = lines[5];
  return true;
}

TEST(KilledPrograms, TheLedgerStaysWholeWithEveryPeriodOnceAndEveryTotalAsRecorded) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  const fs::path work = s.root / ".killed";
  fs::create_directories(work);

  constexpr int kRuns = 300;
  std::map<std::string, std::vector<uint8_t>> periods;  // comment: LOGS.TMP as LOG-IN wrote it
  std::vector<fs::path> screenLogs, prints;
  int killed = 0, finished = 0;
  // Kills fall anywhere within a run: up to the longest of the last runs
  // that ended by themselves, which the machine's speed decides.
  std::vector<long> recent = {5000};
  auto runOne = [&](int i, bool kill) {
    const bool open = s.exists("logs.tmp");
    const std::string comment = "k" + std::to_string(i);
    const std::string pick = "{Up}" + kStep + comment + "\n" + kStep + "{F10}" + kStep;
    std::string program = "log-off", keys;
    std::vector<std::string> args;
    if (!open || random() % 3 == 0) {
      program = "log-in";
      keys = kStep + (open ? "Y" + kStep : "") + pick;
    } else if (random() % 2 == 0) {
      args = {"/P"};
    }
    const fs::path screens = work / ("screens-" + std::to_string(i));
    const fs::path printer = work / ("print-" + std::to_string(i));
    const long longest = *std::max_element(recent.begin(), recent.end());
    const auto delay =
        std::chrono::microseconds(kill ? static_cast<long>(random() % longest) : 20'000'000L);
    std::chrono::microseconds took{};
    const int code =
        runKilledAfter(s, program, args, keys, clockAt(i * 7), screens, printer, delay, took);
    if (code < 0) {
      ++killed;
    } else {
      ++finished;
      EXPECT_EQ(code, 0) << program << " run " << i << " keys " << keys;
      screenLogs.push_back(screens);
      recent.push_back(static_cast<long>(took.count()));
      if (recent.size() > 10) recent.erase(recent.begin());
    }
    prints.push_back(printer);
    // Whatever the moment, LOGS.TMP is a whole entry or absent.
    if (s.exists("logs.tmp")) {
      const std::vector<uint8_t> tmp = s.read("logs.tmp");
      ASSERT_EQ(tmp.size(), 73u) << "run " << i;
      ASSERT_EQ(records::logRecordFault(tmp.data()), records::LogRecordFault::none) << i;
      std::vector<uint8_t> opened = tmp;
      std::fill(opened.begin() + 16, opened.begin() + 23, 0);  // as it was at log-on
      const std::string c = records::decodeLogRecord(tmp.data()).comment.str();
      if (periods.count(c)) {
        EXPECT_EQ(periods[c], opened) << c;
      }
      periods[c] = opened;
    }
  };
  for (int i = 0; i < kRuns; ++i) runOne(i, random() % 5 != 0);
  // The follow-up: the entry that remains is closed.
  for (int i = kRuns; s.exists("logs.tmp") && i < kRuns + 3; ++i) {
    const fs::path screens = work / ("screens-" + std::to_string(i));
    const fs::path printer = work / ("print-" + std::to_string(i));
    std::chrono::microseconds took{};
    EXPECT_EQ(runKilledAfter(s, "log-off", {"/P"}, "", clockAt(i * 7), screens, printer,
                             std::chrono::seconds(20), took),
              0);
    screenLogs.push_back(screens);
    prints.push_back(printer);
  }
  EXPECT_FALSE(s.exists("logs.tmp"));
  EXPECT_GT(killed, kRuns / 4);
  EXPECT_GT(finished, kRuns / 10);
  EXPECT_GT(periods.size(), static_cast<size_t>(kRuns / 10));

  // Whole records, each period exactly once, as LOG-IN opened it.
  const std::vector<uint8_t> prm = s.read("logs.prm");
  ASSERT_EQ(prm.size() % 73, 0u);
  std::map<std::string, LogRecord> recorded;
  for (const LogRecord& r : harness::readLog(prm)) {
    const std::string c = r.comment.str();
    EXPECT_EQ(recorded.count(c), 0u) << c << " recorded twice";
    ASSERT_EQ(periods.count(c), 1u) << c << " was never open";
    std::vector<uint8_t> opened = harness::bytesOf(r);
    std::fill(opened.begin() + 16, opened.begin() + 23, 0);
    EXPECT_EQ(opened, periods[c]) << c;
    recorded[c] = r;
  }
  EXPECT_EQ(recorded.size(), periods.size()) << "a period was lost";

  // Every total shown at the end of a run, or printed whole, is the record's.
  int checked = 0;
  auto check = [&](const Total& shown, const char* where) {
    ASSERT_EQ(recorded.count(shown.comment), 1u) << where << " " << shown.comment;
    const Total want = totalOf(recorded[shown.comment]);
    EXPECT_EQ(shown.seconds, want.seconds) << where << " " << shown.comment;
    EXPECT_EQ(shown.off, want.off) << where << " " << shown.comment;
    ++checked;
  };
  for (const fs::path& log : screenLogs) {
    for (const ScreenShot& shot : harness::readScreens(log)) {
      Total t;
      if (shot.program == "log-off" && shot.label == "exit 0" && shownTotal(shot, t))
        check(t, "shown");
    }
  }
  for (const fs::path& p : prints) {
    Total t;
    if (fs::exists(p) && printedTotal(harness::readText(p), t)) check(t, "printed");
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
