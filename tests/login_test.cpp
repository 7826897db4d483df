// LOG-IN run whole: the accept and its files, the ways out, the program's own
// directory and the start-up screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::RunResult;
using harness::ScreenShot;

// A mouse reading that does not move: the scripted keys after it are not
// yet waiting, so the pick loop's drop of waiting keys cannot eat them.
const std::string kStep = harness::kIdle;
std::string pick(const std::string& key) {
  return key + kStep;
}

std::vector<uint8_t> bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Tom and Games logged on 5 March 1990 at 09:07:03 with no comment; the
// bytes past each length are zeros.
const std::vector<uint8_t> kTomGames = {
    8, 'T', 'o',  'm',  ' ', ' ', ' ', ' ', ' ',  // name
    5, 3,   0xC6, 0x07, 9,   7,   3,              // log-on stamp
    0, 0,   0,    0,    0,   0,   0,              // log-off stamp, open
    8, 'G', 'a',  'm',  'e', 's', ' ', ' ', ' ',  // use
    0, 0,   0,    0,    0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // comment
    0, 0,   0,    0,    0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The leaving screen of a log-on: cleared but for who is logged on for
// what, above the row the cursor is left on.
void expectLoggedOnScreen(const ScreenShot& s, const std::string& text) {
  for (int y = 1; y <= 25; ++y)
    EXPECT_EQ(s.row(y), y == 24 ? harness::padded(text, 80) : std::string(80, ' '))
        << "row " << y << "\n"
        << s.dump();
  EXPECT_EQ(s.cursorX, 1);
  EXPECT_EQ(s.cursorY, 25);
}

TEST(LogIn, F10WritesTheOpenRecordAndEndsWithZero) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  const RunResult r = s.logIn(pick("{F10}"));
  ASSERT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_EQ(s.read("logs.tmp"), kTomGames);
  EXPECT_FALSE(s.exists("LOGS1.BAT"));
  expectLoggedOnScreen(r.last(), "Tom is logged on for Games.");
}

struct AcceptCase {
  const char* what;
  std::string keys;
  int exitCode;
  const char* use;    // of the record in LOGS.TMP; nullptr: no LOGS.TMP
  std::string batch;  // LOGS1.BAT afterwards
};

TEST(LogIn, WaysOutWithTheDesktopFlagSet) {
  const std::string older = "OLD BATCH";
  const AcceptCase cases[] = {
      {"F10 on use 2", kStep + pick("{Down}") + pick("{Right}") + pick("{F10}"), 5, "Games",
       "CD \\GAMES\r\nGAMEMENU" + std::string(22, ' ')},
      {"F10 on use 1", kStep + pick("{F10}"), 5, "Mail", "MAIL" + std::string(35, ' ')},
      {"ALT F10 on use 2", kStep + pick("{Down}") + pick("{Right}") + pick("{AltF10}"), 0, "Games",
       older},
      // Left from the first use wraps to the last, which owns no slice.
      {"F10 on use 7", kStep + pick("{Down}") + pick("{Left}") + pick("{F10}"), 5, "Seven", " "},
      {"ESC", kStep + pick("{Esc}"), 0, nullptr, older},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.what);
    harness::Suite s;
    s.config({"--name", "Tom",       "--use",  "Mail",      "--use",
              "Games",  "--use",     "Three",  "--use",     "Four",
              "--use",  "Five",      "--use",  "Six",       "--use",
              "Seven",  "--desktop", "1:MAIL", "--desktop", "2:CD \\GAMES|GAMEMENU"});
    s.write("LOGS1.BAT", bytes(older));
    const RunResult r = s.run("log-in", c.keys);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output << r.last().dump();
    if (c.use) {
      const auto log = harness::readLog(s.read("logs.tmp"));
      ASSERT_EQ(s.read("logs.tmp").size(), 73u);
      EXPECT_EQ(log[0].use.str(), records::padTo(c.use, 8));
      EXPECT_EQ(log[0].name.str(), "Tom     ");
      expectLoggedOnScreen(r.last(), std::string("Tom is logged on for ") + c.use + ".");
    } else {
      EXPECT_FALSE(s.exists("logs.tmp"));
    }
    EXPECT_EQ(s.read("LOGS1.BAT"), bytes(c.batch));
    EXPECT_EQ(r.last().dir, "C:\\LOGS");
  }
}

TEST(LogIn, StartedElsewhereUsesItsOwnDirectoryAndReturns) {
  harness::Suite s;
  harness::fs::create_directories(s.root / "d" / "WORK");
  s.config({"--name", "Tom", "--use", "Games", "--desktop", "1:DIR"});
  Options o;
  o.drives = "C=" + s.root.string() + ";D=" + (s.root / "d").string();
  o.cwd = "d/WORK";
  const RunResult r = s.logIn("{snap pick}" + pick("{F10}"), o);
  EXPECT_EQ(r.exitCode, 5) << r.output << r.last().dump();
  const ScreenShot* shown = r.find("pick");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->dir, "C:\\LOGS");
  EXPECT_EQ(r.last().dir, "D:\\WORK");
  EXPECT_EQ(s.read("logs.tmp"), kTomGames);
  EXPECT_TRUE(s.exists("LOGS1.BAT"));
  EXPECT_FALSE(harness::fs::exists(s.root / "d" / "WORK" / "logs.tmp"));
  EXPECT_FALSE(harness::fs::exists(s.root / "d" / "WORK" / "LOGS1.BAT"));
}

TEST(LogIn, TitleWindowAndClockLine) {
  harness::Suite s;
  s.config({"--name", "Tom", "--use", "Games"});
  const RunResult r = s.logIn("{snap pick}" + pick("{Esc}"));
  const ScreenShot* p = r.find("pick");
  ASSERT_NE(p, nullptr) << r.output;
  // Title: a double frame around columns 15 to 65, rows 20 to 24, the two
  // lines in light magenta from column (50 - length) div 2 of it.
  EXPECT_EQ(p->ch(14, 19), 0xC9);
  EXPECT_EQ(p->ch(66, 19), 0xBB);
  EXPECT_EQ(p->ch(14, 25), 0xC8);
  EXPECT_EQ(p->ch(40, 25), 0xCD);
  EXPECT_EQ(p->ch(66, 22), 0xBA);
  EXPECT_EQ(p->attr(14, 19), 0x07);
  EXPECT_EQ(p->text(15, 20, 20), std::string(17, ' ') + "TAL");
  EXPECT_EQ(p->text(32, 20, 14), "TALLIX Ver 2.0");
  EXPECT_EQ(p->text(31, 21, 15), "Part of TALLIX:");
  EXPECT_EQ(p->attr(32, 20), 0x0D);
  EXPECT_EQ(p->attr(45, 21), 0x0D);
  // Clock line: a single frame at the top left, normal colours.
  EXPECT_EQ(p->ch(1, 1), 0xDA);
  EXPECT_EQ(p->ch(32, 4), 0xD9);
  EXPECT_EQ(p->text(2, 2, 26), "Time is:  09:07:03      AM");
  EXPECT_EQ(p->text(2, 3, 27), "Today is: Mon - Mar 5, 1990");
  EXPECT_EQ(p->attr(2, 2), 0x0B);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(s.exists("logs.tmp"));
}

}  // namespace
