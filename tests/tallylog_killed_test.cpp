// tallylog ended at any moment: by SIGKILL at random points of its changes
// on a large ledger, and by hand-made remains of runs that ended early. The
// next run settles them, and the journal stays true to the ledger.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::makeRecord;
using harness::stampedOff;

const std::string kClock = "2026-12-20 18:00:00";

using harness::ledgerOf;

long long setting(const char* name, long long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoll(v) : fallback;
}

class TallylogKilled : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(TALLIX_BIN_DIR) / "tallylog", suite.dir / "tallylog");
  }
  harness::RunResult run(std::vector<std::string> args) const {
    harness::Options o;
    o.args = std::move(args);
    o.clock = kClock;
    return suite.run("tallylog", "", o);
  }
  // Started and, unless it ends first, killed after delay.
  void runKilled(const std::vector<std::string>& args, std::chrono::microseconds delay) const {
    harness::Launch how;
    how.program = suite.dir / "tallylog";
    how.args = args;
    how.env = {{"TALLIX_CLOCK", kClock}};
    const pid_t pid = harness::launch(how);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  harness::Suite suite;
};

TEST_F(TallylogKilled, EveryChangeIsMadeOnceOrNotAtAllAndTheJournalSaysWhich) {
  const long long records = setting("TALLIX_KILL_RECORDS", 20000);
  const long long runs = setting("TALLIX_KILL_RUNS", 40);
  suite.write("LOGS.PRM", ledgerOf(records));
  harness::RunResult r = run({"seal"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string seal = r.output.substr(0, r.output.size() - 1);
  // How long one change takes here: the kills fall anywhere within it.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run({"amend", "1", "--comment", "timed"}).exitCode, 0);
  const long long spanUs = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();
  std::mt19937 random(static_cast<unsigned>(setting("TALLIX_KILL_SEED", 20261220)));
  for (long long i = 0; i < runs; ++i) {
    const std::string mark = "k" + std::to_string(i);
    const long long entry = 1 + static_cast<long long>(random() % (records / 2));
    std::vector<std::string> args;
    switch (random() % 3) {
      case 0:
        args = {"amend", std::to_string(entry), "--comment", mark};
        break;
      case 1:
        args = {"add",
                "--name",
                "Eve",
                "--use",
                "Games",
                "--on",
                "2026-12-19 09:00:00",
                "--off",
                "2026-12-19 10:00:00",
                "--comment",
                mark};
        break;
      default:
        args = {"delete", std::to_string(entry)};
        break;
    }
    runKilled(args,
              std::chrono::microseconds(random() % static_cast<unsigned>(spanUs * 3 / 2 + 1)));
  }
  // The next run settles whatever the last kill left, and the ledger is
  // what the seal and the journaled changes since make of it.
  r = run({"verify", "--seal", seal});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  r = run({"verify"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const std::string& name : harness::filesIn(suite.dir))
    EXPECT_NE(name.rfind(".LOGS.PRM.", 0), 0u) << "a work file left: " << name;

  // Each journaled add is in the ledger once, and no other was made.
  const harness::RunResult journal = run({"journal"});
  ASSERT_EQ(journal.exitCode, 0) << journal.output;
  std::map<std::string, int> added;  // the mark of each add made
  std::map<int, std::string> addAt;  // journal number of each add
  std::vector<int> notMade;
  size_t at = 0;
  while (at < journal.output.size()) {
    const size_t end = journal.output.find('\n', at);
    const std::string line = journal.output.substr(at, end - at);
    at = end + 1;
    const int number = std::atoi(line.c_str() + 1);
    if (line.find(" add entry ") != std::string::npos)
      addAt[number] = line.substr(line.rfind(" '") + 2, line.size() - line.rfind(" '") - 3);
    if (const size_t c = line.find("change #"); c != std::string::npos)
      notMade.push_back(std::atoi(line.c_str() + c + 8));
  }
  for (int n : notMade) addAt.erase(n);
  for (const auto& [number, mark] : addAt) ++added[mark];
  std::map<std::string, int> inLedger;
  for (const records::LogRecord& rec : harness::readLog(suite.read("LOGS.PRM")))
    if (rec.name.str() == "Eve     ") ++inLedger[rec.comment.str()];
  EXPECT_EQ(inLedger, added);
  std::printf("%lld kills on %lld records: %zu adds made, %zu changes journaled as not made\n",
              runs, records, added.size(), notMade.size());
}

TEST_F(TallylogKilled, TheRemainsOfARunThatEndedEarlyAreSettled) {
  suite.write("LOGS.PRM", ledgerOf(5));
  ASSERT_EQ(run({"amend", "2", "--comment", "kept"}).exitCode, 0);
  const std::vector<uint8_t> kept = suite.read("LOGS.PRM");
  // A change journaled whose ledger never took the old one's place: the
  // same bytes as before, in another file.
  ASSERT_EQ(run({"amend", "3", "--comment", "lost"}).exitCode, 0);
  suite.write(".old", kept);
  fs::rename(suite.dir / ".old", suite.dir / "LOGS.PRM");
  // A work file left beside it.
  suite.write(".LOGS.PRM.tallix-a1b2c3", kept);
  harness::RunResult r = run({"journal"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("change #3 was not made"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(suite.dir / ".LOGS.PRM.tallix-a1b2c3"));
  EXPECT_EQ(run({"verify"}).exitCode, 0);
  // undo goes to the change that was made.
  r = run({"undo"});
  EXPECT_NE(r.output.find("undo entry 2"), std::string::npos) << r.output;

  // A torn last line: cut off and journaled.
  const std::string whole = harness::readText(suite.dir / "logs.aud");
  {
    std::FILE* f = std::fopen((suite.dir / "logs.aud").c_str(), "ab");
    std::fputs("2026-12-20T18:00:00 amend user=x entry=1 old=0841", f);
    std::fclose(f);
  }
  r = run({"journal"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("a torn last line of 49 bytes was cut off"), std::string::npos)
      << r.output;
  EXPECT_EQ(harness::readText(suite.dir / "logs.aud").substr(0, whole.size()), whole);
  EXPECT_EQ(run({"verify"}).exitCode, 0);
}

}  // namespace
