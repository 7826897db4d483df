// TALLYSUM's start-up: the status panel with the start values, the program
// directory current while it runs and the start directory again at the end.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

TEST(TallysumStartup, AFreshStartShowsTheDefaultsAndEndsAtAKey) {
  harness::Suite suite;
  std::filesystem::create_directories(suite.root / "WORK");
  harness::Options o;
  o.clock = "2026-12-20 10:00:00";
  o.cwd = "WORK";
  const harness::RunResult r = suite.run("tallysum", "{snap start}{Esc}", o);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const harness::ScreenShot* start = r.find("start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->row(21),
            harness::padded("Search Name: 1st - None     2nd - None     3rd - None    ", 80));
  EXPECT_EQ(start->row(22),
            harness::padded("Search  Use: 1st - None     2nd - None     3rd - None    ", 80));
  EXPECT_EQ(start->row(23), harness::padded("Comment: None" + std::string(28, ' '), 59) +
                                harness::padded("Output Type: Short", 21));
  EXPECT_EQ(start->row(25),
            harness::padded("START: 01 Jan 1980   STOP: 31 Dec 2026    OPTION: None Selected", 80));
  EXPECT_EQ(start->attr(20, 21), harness::kHighlight);
  EXPECT_EQ(start->attr(1, 21), harness::kNormal);
  EXPECT_EQ(start->dir, "C:\\LOGS");
  // Leaving: the start directory again and a cleared screen.
  const harness::ScreenShot& last = r.last();
  EXPECT_EQ(last.dir, "C:\\WORK");
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(last.row(y), std::string(80, ' ')) << y;
}

}  // namespace
