// LOG-IN's password prompt for a locked configuration, and ALT-L to another
// file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::RunResult;
using harness::ScreenShot;

// Follows the last {F10} of a script, so the check for keys waiting behind it finds none instead
// of the script's end.
const std::string kStep = harness::kIdle;

// Writes LOGS.CNF with one name and one use under the given password. `env` reaches only the
// configuration run, which lets a test write the file under one key and have LOG-IN read it under
// another.
void lockWithPassword(harness::Suite& s, const std::string& password,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
  s.config({"--name", "Tom", "--use", "Games"}, password, "LOGS.CNF", env);
}
bool loggedOn(const harness::Suite& s) {
  return s.exists("logs.tmp");
}

// Searches every screen of the run, not just the named snapshots, so text that shows only briefly
// is caught if a screen recorded it.
bool showsAny(const RunResult& r, const std::string& text) {
  for (const ScreenShot& s : r.screens)
    if (s.contains(text)) return true;
  return false;
}

TEST(LogInPassword, PromptAndTypedPasswords) {
  struct Case {
    const char* password;
    std::string typed;
    bool accepted;
  };
  const Case cases[] = {
      {"abc", "abc\n", true},
      // Blanks pad the password.
      {"abc", "abc \n", true},
      {"abc", "abd\n", false},
      {"abc", "ABC\n", false},
      {"abc", "ab\n", false},
      {"abc", "\n", false},
      // Eight characters end the entry without Return.
      {"abcdefgh", "abcdefgh", true},
      {"abcdefgh", "abcdefg\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    harness::Suite suite;
    lockWithPassword(suite, c.password);
    // The same keys serve both outcomes. After a right password {F10} accepts the pick; after a
    // wrong one it only reaches the fresh prompt, and the run ends with 99. "after" is taken
    // before {F10}, so that key cannot change the bell count.
    const RunResult r = suite.logIn("{snap prompt}" + c.typed + "{snap after}{F10}" + kStep);
    const ScreenShot* prompt = r.find("prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->ch(9, 9), 0xDA) << prompt->dump();
    EXPECT_EQ(prompt->text(10, 10, 22), "Current File logs.cnf ");
    // The text starts at column 10 and "Current File " is 13 long, so column 23 is the first
    // letter of the file name. In the same way column 14 below is the "A" of ALT-L.
    EXPECT_EQ(prompt->attr(23, 10), 0x1B);
    EXPECT_EQ(prompt->text(10, 11, 34), "Use ALT-L to load a different file");
    EXPECT_EQ(prompt->attr(14, 11), 0x1B);
    EXPECT_EQ(prompt->text(10, 12, 16), "Enter Password: ");
    const ScreenShot* after = r.find("after");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(loggedOn(suite), c.accepted) << after->dump();
    EXPECT_EQ(after->contains("<- Names"), c.accepted) << after->dump();
    // A wrong password: the tune and a fresh prompt.
    EXPECT_EQ(after->bells, c.accepted ? 0 : 1);
    EXPECT_EQ(after->contains("Enter Password: "), !c.accepted);
    EXPECT_EQ(r.exitCode, c.accepted ? 0 : 99);
    // "abc" also begins the eight-letter password, so one search covers both.
    EXPECT_FALSE(showsAny(r, "abc")) << "the password shows";
  }
}

TEST(LogInPassword, AStarForEachKey) {
  harness::Suite suite;
  lockWithPassword(suite, "abc");
  const RunResult r = suite.logIn("ab{snap two}c\n");
  const ScreenShot* two = r.find("two");
  ASSERT_NE(two, nullptr);
  // "Enter Password: " fills columns 10 to 25, so the stars start at 26; the third cell is still
  // blank after two keys.
  EXPECT_EQ(two->text(26, 12, 3), "** ") << two->dump();
}

// {Up} submits the entry as a wrong password and the typed "a" is dropped. Were it kept, the next
// entry would be "aabc" and the log-on would fail.
TEST(LogInPassword, ArrowKeyEndsTheEntryAsBlanks) {
  harness::Suite suite;
  lockWithPassword(suite, "abc");
  const RunResult r = suite.logIn("a{Up}{snap arrow}abc\n{snap pick}{F10}" + kStep);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* arrow = r.find("arrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->bells, 1);
  EXPECT_TRUE(arrow->contains("Enter Password: ")) << arrow->dump();
  ASSERT_NE(r.find("pick"), nullptr);
  EXPECT_TRUE(loggedOn(suite));
}

TEST(LogInPassword, AltLSwitchesToAnUnlockedFile) {
  harness::Suite suite;
  lockWithPassword(suite, "abc");
  suite.config({"--name", "Lab", "--use", "Work"}, "", "LAB.CNF");
  // The name is typed without its extension and still finds LAB.CNF; no password is typed anywhere
  // in this script.
  const RunResult r = suite.logIn("{AltL}{snap ask}LAB\n{snap pick}{F10}" + kStep);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* ask = r.find("ask");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->text(18, 10, 37), "You have selected to load a new file.") << ask->dump();
  const ScreenShot* pick = r.find("pick");
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->contains("Lab      ")) << pick->dump();
  const auto log = harness::readLog(suite.read("logs.tmp"));
  ASSERT_EQ(log.size(), 1u);
  // Lab and Work exist only in LAB.CNF, so the entry proves that the lists were reloaded and not
  // kept from LOGS.CNF.
  EXPECT_EQ(log[0].name.str(), "Lab     ");
  EXPECT_EQ(log[0].use.str(), "Work    ");
}

TEST(LogInPassword, AltLWithoutAFileAsksForThePasswordAgain) {
  harness::Suite suite;
  lockWithPassword(suite, "abc");
  // The first Return answers the file question with no name, the second enters an empty password.
  const RunResult r = suite.logIn("{AltL}\n{snap back}\n{snap wrong}");
  const ScreenShot* back = r.find("back");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->contains("Enter Password: ")) << back->dump();
  EXPECT_FALSE(back->contains("<- Names"));
  ASSERT_NE(r.find("wrong"), nullptr);
  EXPECT_FALSE(r.find("wrong")->contains("<- Names"));
  // Bells add up over the run, so a count of one means that the wrong password rang and the return
  // from the file question did not.
  EXPECT_EQ(r.find("wrong")->bells, 1);
  EXPECT_FALSE(loggedOn(suite));
}

// The password is accepted only when both programs use the same key; a setting on just one side
// fails in either direction.
TEST(LogInPassword, KeyFromTheSetting) {
  struct Case {
    const char* writtenWith;  // by tallycfg; nullptr: the built-in key
    const char* readWith;     // by LOG-IN
    bool accepted;
  };
  const Case cases[] = {
      {"K3y-0f-8", "K3y-0f-8", true},
      {nullptr, "K3y-0f-8", false},
      {"K3y-0f-8", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.writtenWith ? c.writtenWith : "built-in") << " / "
                                    << (c.readWith ? c.readWith : "built-in"));
    harness::Suite suite;
    std::vector<std::pair<std::string, std::string>> written;
    if (c.writtenWith) written = {{"TALLIX_SCRAMBLE_KEY", c.writtenWith}};
    lockWithPassword(suite, "abc", written);
    Options o;
    if (c.readWith) o.env = {{"TALLIX_SCRAMBLE_KEY", c.readWith}};
    // No {F10} follows, so nothing is logged and the pick screen alone tells whether the password
    // was accepted.
    const RunResult r = suite.logIn("abc\n{snap after}", o);
    ASSERT_NE(r.find("after"), nullptr);
    EXPECT_EQ(r.find("after")->contains("<- Names"), c.accepted) << r.find("after")->dump();
  }
}

}  // namespace
