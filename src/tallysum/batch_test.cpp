/*
 * Checks what the batch command line does with its output file, its --help option and its dates.
 * The BatchRunner tests run a format against a small log in a directory of their own and then
 * compare both the report and the list of files there. The option and date tests need no files and
 * walk through tables of cases.
 */
#include "tallysum/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "logs/test_records.h"
#include "platform/test_support.h"

namespace tallysum::batch {
namespace {

class BatchRunner : public platform::test_support::TempDirectoryTest {
 protected:
  void SetUp() override {
    makeBase("tallix-batch");
    const std::vector<uint8_t> log =
        logs::test_records::logOf({{"ANN", "U", "", 5, 3, 1990, 9, 0, 0, 5, 3, 1990, 10, 0, 0}});
    std::ofstream(base + "/log.prm", std::ios::binary)
        .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
    // This text has to differ from any real report, so that a kept file can be told from a
    // replaced one.
    std::ofstream(base + "/REPORT.TXT") << "the older report";
    request.settings = defaultSettings(1990);
    request.logs = {base + "/log.prm"};
    request.output = base + "/REPORT.TXT";
  }
  // A set, because directory_iterator promises no order. A temporary file left beside the output
  // would show up as an extra name.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(base))
      names.insert(e.path().filename());
    return names;
  }
  Request request;
};

// A log that fails half-way through the report: exit code 1, and the -o
// file as it was, nothing beside it.
TEST_F(BatchRunner, AReadErrorDuringTheReportLeavesTheOutputAsItWas) {
  const Format kFailing[] = {{"failing", [](FormatRun& run) {
                                (void)run.out.append("half a report\r\n");
                                (void)run.out.flush();
                                // Set after output has been appended and flushed, so the failure
                                // comes with half a report already handed on.
                                run.readError = true;
                                return 100;
                              }}};
  EXPECT_EQ(runFormat(request, kFailing), kFailed);
  EXPECT_EQ(readFile(base + "/REPORT.TXT"), "the older report");
  EXPECT_EQ(files(), (std::set<std::string>{"REPORT.TXT", "log.prm"}));
}

TEST_F(BatchRunner, AWholeReportReplacesTheOutput) {
  EXPECT_EQ(runFormat(request, reportFormats()), kOk);
  // The name is padded to eight columns: three letters and five blanks.
  EXPECT_EQ(readFile(base + "/REPORT.TXT").substr(0, 8), "ANN     ");
  EXPECT_EQ(files(), (std::set<std::string>{"REPORT.TXT", "log.prm"}));
}

// --help is an outcome of its own, whatever other options or values say.
TEST(BatchOptions, HelpIsAnOutcomeNotAnError) {
  struct Case {
    std::vector<std::string> args;
    bool parsed, help;
  };
  // The second case has "help" as a mere value, and its --to spares the run a look at the clock.
  // The last two differ in whether the unknown --colour stands after or before --help.
  const Case kCases[] = {
      {{"report", "--help"}, true, true},
      {{"report", "--name", "help", "--to", "2026-12-20"}, true, false},
      {{"report", "--comment", "x", "--help", "--colour"}, true, true},
      {{"report", "--colour", "--help"}, false, false},
  };
  for (const Case& c : kCases) {
    // getopt_long takes pointers to writable text, so the constant words are copied. words must
    // not change once argv points into it.
    std::vector<std::string> words = c.args;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Request request;
    std::string error;
    EXPECT_EQ(parseRequest(static_cast<int>(c.args.size()), argv.data(), {}, request, error),
              c.parsed)
        << c.args[1] << " " << error;
    EXPECT_EQ(request.help, c.help) << c.args[1];
    if (c.parsed) {
      EXPECT_EQ(error, "") << c.args[1];
    }
  }
}

TEST(BatchDates, TwoFormsOfARealDate) {
  // An expected 0 marks a text that must be refused.
  const std::pair<const char*, int32_t> kCases[] = {
      {"2026-12-20", 20261220}, {"20261220", 20261220}, {"2024-02-29", 20240229},
      {"2026-02-29", 0},        {"2026-13-01", 0},      {"26-12-20", 0},
      {"2026/12/20", 0},        {"2026-1-20", 0},       {"", 0},
      {"2026122a", 0},
  };
  for (const auto& [text, expected] : kCases) {
    int32_t date = 0;
    EXPECT_EQ(parseDate(text, date), expected != 0) << text;
    if (expected) {
      EXPECT_EQ(date, expected) << text;
    }
  }
}

}  // namespace
}  // namespace tallysum::batch
