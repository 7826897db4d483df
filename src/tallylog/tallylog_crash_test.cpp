// A change of tallylog crashed after each sync it makes: the next run finds
// the old ledger or the new one, and the journal says which.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crash_image.h"
#include "platform/test_support.h"
#include "records/log_record.h"
#include "tallylog/tallylog.h"

namespace tallylog {
namespace {

using platform::test_support::CrashImage;

std::string record(const char* name, int day, int logOffHour) {
  records::LogRecord r;
  r.name.assign(name);
  r.use.assign("BUDGET  ");
  r.logOn.day = r.logOff.day = day;
  r.logOn.month = r.logOff.month = 3;
  r.logOn.year = r.logOff.year = 1990;
  r.logOn.hour = 9;
  r.logOff.hour = logOffHour;
  const records::LogRecordBytes bytes = records::encodeLogRecord(r);
  return std::string(bytes.begin(), bytes.end());
}

class TallylogCrashTest : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(makeBase("tallylog-crash"));
    set("TALLIX_CLOCK", "1990-03-09 12:00:00");
  }
  // The command line as main runs it, in this process; what it shows and
  // its message kept for a failure's message.
  int run(std::vector<std::string> words) {
    words.insert(words.begin(), "tallylog");
    words.push_back("--log");
    words.push_back(base + "/LOGS.PRM");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    output.clear();
    Output out(&output);
    const Outcome outcome = runTallylog(static_cast<int>(argv.size()) - 1, argv.data(), out);
    output += outcome.message;
    return outcome.code;
  }
  std::string output;
};

TEST_F(TallylogCrashTest, AChangeCrashedAfterAnySyncLeavesTheOldLedgerOrTheNewOne) {
  const std::string old =
      record("ANN     ", 5, 17) + record("BOB     ", 6, 23) + record("CAROL   ", 7, 12);
  const std::string amended =
      record("ANN     ", 5, 17) + record("BOB     ", 6, 11) + record("CAROL   ", 7, 12);
  // The first change journals the ledger as it was, the second one is the
  // change looked at.
  const std::vector<std::string> change = {"amend", "2", "--off", "1990-03-06 11:00:00"};
  size_t points = 1;
  for (size_t at = 0; at < points; ++at) {
    SCOPED_TRACE(testing::Message() << "crash after sync " << at);
    std::filesystem::remove_all(base);
    std::filesystem::create_directory(base);
    std::ofstream(base + "/LOGS.PRM", std::ios::binary) << old;
    ASSERT_EQ(run({"seal"}), 0) << output;
    CrashImage disk(base);
    ASSERT_EQ(run(change), 0) << output;
    ASSERT_EQ(readFile(base + "/LOGS.PRM"), amended) << "the change itself";
    points = disk.crashPoints().size();
    const std::string summary = CrashImage::summary(disk.crashPoints()[at]);
    disk.restore(at);
    SCOPED_TRACE(summary);

    EXPECT_EQ(run({"verify"}), 0) << output;
    const std::string ledger = readFile(base + "/LOGS.PRM");
    EXPECT_TRUE(ledger == old || ledger == amended) << ledger.size() << " bytes";
    if (at == points - 1) {
      EXPECT_EQ(ledger, amended) << "the change ended: it is on the disk";
    }
    ASSERT_EQ(run({"journal"}), 0) << output;
    const bool journaled = output.find("amend entry 2") != std::string::npos &&
                           output.find("not made") == std::string::npos;
    EXPECT_EQ(journaled, ledger == amended) << "the journal says whether the change was made:\n"
                                            << output;
  }
  EXPECT_GE(points, 3u) << "a change syncs the new ledger, the journal and the directory";
}

}  // namespace
}  // namespace tallylog
