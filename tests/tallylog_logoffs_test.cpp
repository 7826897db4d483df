// tallylog changing the ledger while LOG-OFF closes entry after entry into
// it: every change is made once or refused, and every entry logged off is
// in the ledger once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "ledger_live.h"

namespace {

namespace fs = harness::fs;
using harness::makeRecord;
using harness::stampedOff;

const std::string kClock = "2026-12-20 18:00:00";

struct Outcome {
  int exitCode = -1;
  std::string output;
};

// tallylog as a process of its own, beside the LOG-OFF runs.
Outcome runTallylog(const harness::Suite& suite, const std::vector<std::string>& args, int n) {
  const fs::path out = suite.root / (".tallylog-" + std::to_string(n));
  harness::Launch how;
  how.program = suite.dir / "tallylog";
  how.args = args;
  how.env = {{"TALLIX_CLOCK", kClock}};
  how.output = out;
  Outcome o;
  o.exitCode = harness::waitExit(harness::launch(how), 30);
  o.output = harness::readText(out);
  return o;
}

TEST(TallylogWithLogOffs, ChangesAreMadeOnceOrRefusedAndEveryEntryIsLoggedOffOnce) {
  harness::Suite suite;
  fs::copy_file(fs::path(TALLIX_BIN_DIR) / "tallylog", suite.dir / "tallylog");
  std::vector<uint8_t> ledger;
  for (int i = 0; i < 200; ++i) {
    const std::vector<uint8_t> b = harness::bytesOf(stampedOff(
        makeRecord("Tom", "Games", "e" + std::to_string(i), 1 + i % 28, 11, 2026, 9, 0, 0),
        1 + i % 28, 11, 2026, 10, 0, 0));
    ledger.insert(ledger.end(), b.begin(), b.end());
  }
  suite.write("LOGS.PRM", ledger);

  std::atomic<bool> loggingOff{true};
  std::vector<Outcome> changes;
  std::map<std::string, int> addsMade;
  std::thread corrector([&] {
    std::mt19937 random(20261220);
    for (int n = 0; loggingOff || n < 5; ++n) {
      const std::string mark = "t" + std::to_string(n);
      const std::string entry = std::to_string(1 + random() % 100);
      std::vector<std::string> args;
      switch (random() % 3) {
        case 0:
          args = {"amend", entry, "--comment", mark};
          break;
        case 1:
          args = {"add",
                  "--name",
                  "Eve",
                  "--use",
                  "Games",
                  "--on",
                  "2026-12-20 08:00:00",
                  "--off",
                  "2026-12-20 08:30:00",
                  "--comment",
                  mark};
          break;
        default:
          args = {"delete", entry};
          break;
      }
      Outcome o = runTallylog(suite, args, n);
      if (args[0] == "add" && o.exitCode == 0) ++addsMade[mark];
      changes.push_back(std::move(o));
    }
  });

  constexpr int kLogOffs = 20;
  for (int i = 0; i < kLogOffs; ++i) {
    const std::string comment = "off" + std::to_string(i);
    {
      // Written as LOG-IN writes it: under the lock, beside and renamed.
      ledger::HeldLock lock(suite.dir / "logs.lck");
      ASSERT_TRUE(lock.held());
      suite.write(".open",
                  harness::bytesOf(makeRecord("Ann", "Budget", comment, 20, 12, 2026, 9, 0, 0)));
      fs::rename(suite.dir / ".open", suite.dir / "LOGS.TMP");
    }
    ledger::LiveRun off(suite, "log-off", kClock);
    // While tallylog holds the lock LOG-OFF waits, looking for a key between
    // its tries: each {idle} is one look that finds none (headless pauses
    // take no time, so the looks are paced here).
    bool ended = false;
    for (int look = 0; look < 2000 && !ended; ++look) {
      off.send(harness::kIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ended = off.shot("exit 0") != nullptr;
    }
    EXPECT_TRUE(ended) << comment << " did not end";
    // The next log-on a moment later, so that changes fall between as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(off.finish(), 0) << comment;
  }
  loggingOff = false;
  corrector.join();

  int made = 0, refused = 0;
  for (const Outcome& o : changes) {
    if (o.exitCode == 0) {
      ++made;
    } else {
      ++refused;
      EXPECT_EQ(o.exitCode, 1) << o.output;
      EXPECT_NE(o.output.find("finish the log-off first"), std::string::npos) << o.output;
    }
  }
  std::map<std::string, int> loggedOff, added;
  for (const records::LogRecord& r : harness::readLog(suite.read("LOGS.PRM"))) {
    if (r.name.str() == "Ann     ") ++loggedOff[r.comment.str()];
    if (r.name.str() == "Eve     ") ++added[r.comment.str()];
  }
  EXPECT_EQ(loggedOff.size(), static_cast<size_t>(kLogOffs));
  for (const auto& [comment, count] : loggedOff) EXPECT_EQ(count, 1) << comment;
  EXPECT_EQ(added, addsMade);
  EXPECT_FALSE(suite.exists("LOGS.TMP"));
  const Outcome verify = runTallylog(suite, {"verify"}, -1);
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  std::printf("%zu changes during %d log-offs: %d made, %d refused\n", changes.size(), kLogOffs,
              made, refused);
}

}  // namespace
