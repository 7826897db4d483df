// TALLYSUM worked through its menus, run whole in the headless twin: the
// bar and lists, every selection code's action, leaving, the editors, the
// log file choice and listing, the mouse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace {

using harness::kHighlight;
using harness::Options;
using harness::RunResult;
using harness::ScreenShot;

constexpr uint8_t kBar = 0x71, kList = 0x0B;
const std::string kLevel1Bar =
    " Help/Info    File Ops    Get Name/Uses Set Search   Print Totals Exit";

std::string bar(const std::string& text) {
  return harness::padded(text, 80);
}

// Row 21 or 22 of the status panel for three values.
std::string slotsRow(const std::string& heading, const std::string& a, const std::string& b,
                     const std::string& c) {
  auto eight = [](const std::string& v) { return harness::padded(v, 8); };
  return heading + "1st - " + eight(a) + " 2nd - " + eight(b) + " 3rd - " + eight(c);
}

class TallySumMenu : public ::testing::Test {
 protected:
  RunResult run(const std::string& keys, Options options = {}) const {
    return suite.run("tallysum", keys, options);
  }
  // The screen at the snapshot "at" taken after the keys.
  ScreenShot at(const std::string& keys, Options options = {}) const {
    // A pause first: the actions that drop a waiting key (help pages, the
    // listing) have it looked for before the snapshot.
    RunResult r = run(keys + "{idle}{snap at}", options);
    const ScreenShot* s = r.find("at");
    if (s == nullptr) {
      ADD_FAILURE() << "no screen after " << keys << "\n" << r.output << r.last().dump();
      return {};
    }
    return *s;
  }
  harness::Suite suite;
};

// The level's list under column k with item i highlighted.
::testing::AssertionResult menuAt(const ScreenShot& s, const std::string& barText, int column,
                                  int item, const std::string& itemText) {
  if (s.row(1) != bar(barText)) return ::testing::AssertionFailure() << "bar:\n" << s.dump();
  const int x = 13 * column + 2;
  const std::string shown = s.text(x, item + 1, 13);
  if (shown != harness::padded(itemText, 13) || s.attr(x, item + 1) != kHighlight)
    return ::testing::AssertionFailure()
           << "highlight at column " << column << " item " << item << ": '" << shown << "'\n"
           << s.dump();
  return ::testing::AssertionSuccess();
}

TEST_F(TallySumMenu, TheMainMenuBarAndItsFirstList) {
  const ScreenShot s = at("");
  EXPECT_EQ(s.row(1), bar(kLevel1Bar));
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(s.attr(x, 1), kBar) << x;
  // Header slots start at 2, 15, 28, 41, 54, 67: "Get" one column early.
  for (int k = 0; k < 6; ++k) EXPECT_NE(s.ch(13 * k + 2, 1), ' ') << k;
  EXPECT_EQ(s.text(27, 1, 13), "Get Name/Uses");
  const std::string items[] = {"Program Ops", "File",         "Pick/Set",
                               "Totals",      "General Info", "Copyright"};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(s.text(1, i + 1, 15), "\xBA" + harness::padded(items[i - 1], 13) + "\xBA");
    EXPECT_EQ(s.attr(2, i + 1), i == 1 ? kHighlight : kList) << i;
  }
  EXPECT_EQ(s.text(1, 8, 15), "\xC8" + std::string(13, '\xCD') + "\xBC");
  EXPECT_EQ(s.attr(1, 8), kList);
  // The status panel stays below the menus.
  EXPECT_EQ(s.text(1, 21, 19), "Search Name: 1st - ");
  EXPECT_EQ(s.text(1, 25, 18), "START: 01 Jan 1980");
}

TEST_F(TallySumMenu, ArrowsTabWrapAroundAndTheEdges) {
  struct Case {
    std::string keys;
    int column, item;
    std::string text;
  };
  const Case cases[] = {
      {"{Down}", 0, 2, "File"},
      {"{Up}", 0, 6, "Copyright"},          // wraps to the last item
      {"{Up}{Down}", 0, 1, "Program Ops"},  // and back to the first
      {"{Down}{Down}{Down}{Down}{Down}{Down}", 0, 1, "Program Ops"},
      {"{Left}", 0, 1, "Program Ops"},  // nothing left of column 0
      {"{Down}{Right}", 1, 1, "Load"},  // a new column starts at item 1
      {"\t\t", 2, 1, "Name"},           // Tab moves right
      {"{Right}{Right}{Right}{Right}{Right}{Right}", 5, 1, "TO DOS"},  // not past the last
      {"{AltE}{ShiftTab}", 5, 1, "TO DOS"},          // Shift+Tab is an unlisted hot key
      {"{AltE}\x0f", 4, 1, "Screen"},                // the control character 15 moves left
      {"{AltP}{Down}{Down}{AltQ}", 4, 1, "Screen"},  // an unlisted Alt key: item 1
      {"{AltP}{Down}{F1}", 4, 2, "Printer"},         // function keys do nothing
      {"M", 1, 1, "Load"},                           // the plain letters act as arrows
      {"P", 0, 2, "File"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(menuAt(at(c.keys), kLevel1Bar, c.column, c.item, c.text)) << c.keys;
}

TEST_F(TallySumMenu, HotKeysOfEveryLevel) {
  const std::string level2 = " Load         Drive/Path   Return";
  const std::string level3 = " Directory    Exit";
  const std::string level5 = " Pick Name    Pick Use     Pick Comment Help         Exit";
  const std::string level6 =
      " Start Year   Stop Year    Start Month  Stop Month   Day          Return";
  struct Case {
    std::string keys, bar;
    int column;
    std::string text;
  };
  const Case cases[] = {
      {"{AltF}", kLevel1Bar, 1, "Load"},
      {"{AltG}", kLevel1Bar, 2, "Name"},
      {"{AltS}", kLevel1Bar, 3, "Date"},
      {"{AltP}", kLevel1Bar, 4, "Screen"},
      {"{AltE}", kLevel1Bar, 5, "TO DOS"},
      {"{AltE}{AltH}", kLevel1Bar, 0, "Program Ops"},
      {"{AltF}\n{AltD}", level2, 1, "Change Drive"},
      {"{AltF}\n{AltR}", level2, 2, "Main Menu"},
      {"{AltF}\n{AltR}{AltL}", level2, 0, "Default File"},
      {"{AltF}{Down}\n{AltE}", level3, 1, "Main Menu"},
      {"{AltF}{Down}\n{AltE}{AltD}", level3, 0, "Default Drive"},
      {"{AltG}\n{AltP}", level5, 1, "Add Use"},
      {"{AltG}\n{AltP}{AltP}", level5, 2, "Add"},
      {"{AltG}\n{AltP}{AltP}{AltP}", level5, 0, "Add Names"},
      {"{AltG}\n{AltE}{AltP}", level5, 0, "Add Names"},
      {"{AltG}\n{AltH}", level5, 3, "Names"},
      {"{AltS}\n{AltS}", level6, 1, "1985"},
      {"{AltS}\n{AltS}{AltS}{AltS}", level6, 3, "January"},
      {"{AltS}\n{AltS}{AltS}{AltS}{AltS}", level6, 0, "1985"},
      {"{AltS}\n{AltD}", level6, 4, "Start/Stop"},
      {"{AltS}\n{AltR}{AltS}", level6, 0, "1985"},
  };
  for (const Case& c : cases) EXPECT_TRUE(menuAt(at(c.keys), c.bar, c.column, 1, c.text)) << c.keys;
}

// Every selection code reaches its action: the keys from the start, and
// what the screen then shows.
TEST_F(TallySumMenu, EveryCodeReachesItsAction) {
  struct Case {
    int code;
    std::string keys, shows;
  };
  const Case cases[] = {
      {101, "\n", "HELP GENERAL"},
      {102, "{Down}\n", "HELP File"},
      {103, "{Down}{Down}\n", "HELP OPTIONS"},
      {104, "{Down}{Down}{Down}\n", "HELP TOTALS  pg 1 of 2"},
      {105, "{Up}{Up}\n", "INFORMATION  pg 1"},
      {106, "{Up}\n", "TALLYSUM  Ver 2.0"},
      {118, "{AltF}{Up}\n", "HELP FILE"},
      {134, "{AltG}{Up}\n", "HELP GET Name/Uses"},
      {147, "{AltS}{Down}\n", "Select an Option"},
      {148, "{AltS}{Down}{Down}\n", "EXAMPLES  Pg 1 of 3"},
      {149, "{AltS}{Up}\n", "HELP Set Search  pg 1 of 2"},
      {167, "{AltP}{Up}\n", "HELP TOTALS  pg 1 of 2"},
      {161, "{AltP}\n", "LOGS.PRM File Not found."},  // the scan, without a log
      {163, "{AltP}{Down}{Down}\n", "Write TALLIX information to Disk File"},
      {166, "{AltP}{Up}{Up}\n", "Write TALLIX information to Disk File"},
      {176, "{AltE}\n", "Exit  to DOS?  [N]"},
      {202, "{AltF}\n{Down}\n", "Enter new File name - End to exit"},
      {216, "{AltF}\n{AltD}\n", "Valid Drives:  C"},
      {217, "{AltF}\n{AltD}{Down}\n", "Enter new Path"},
      {232, "{AltF}\n{AltR}{Down}\n", "Exit  to DOS?  [N]"},
      {301, "{AltF}{Down}\n\n", "Drive C:"},
      {302, "{AltF}{Down}\n{Down}\n", "Drive A:"},
      {303, "{AltF}{Down}\n{Down}{Down}\n", "Drive B:"},
      {304, "{AltF}{Down}\n{Up}{Up}\n", "Drive C:"},
      {305, "{AltF}{Down}\n{Up}\n", "Drive D:"},
      {317, "{AltF}{Down}\n{AltE}{Down}\n", "Exit  to DOS?  [N]"},
      {501, "{AltG}\n\n", "Enter the name to search for"},
      {502, "{AltG}\n{Down}\n", "There are no names to delete"},
      {503, "{AltG}\n{Down}{Down}\n", "HELP Get Name  pg 1 of 2"},
      {516, "{AltG}{Down}\n\n", "Enter the use to search for"},
      {517, "{AltG}{Down}\n{Down}\n", "There are no uses to delete"},
      {518, "{AltG}{Down}\n{Down}{Down}\n", "HELP Get Use pg 1 of 2"},
      {531, "{AltG}{Down}{Down}\n\n", "Enter the comment to search for"},
      {546, "{AltG}\n{AltH}\n", "HELP Get Name  pg 1 of 2"},
      {547, "{AltG}\n{AltH}{Down}\n", "HELP Get Use pg 1 of 2"},
      {548, "{AltG}\n{AltH}{Up}\n", "HELP Comment"},
      {661, "{AltS}\n{AltD}\n", "Start day (1-31)"},
  };
  for (const Case& c : cases) {
    const ScreenShot s = at(c.keys);
    EXPECT_TRUE(s.contains(c.shows)) << c.code << ": " << c.keys << "\n" << s.dump();
  }
  // The printer report waits for a printer that is off line.
  const ScreenShot printer = at("{AltP}{Down}\n", {.env = {{"TALLIX_PRINTER_STATUS", "0"}}});
  EXPECT_TRUE(printer.contains("A Printer error has occured")) << printer.dump();
}

// The moves between levels land where the level was opened from.
TEST_F(TallySumMenu, EveryMoveLandsOnItsLevelAndColumn) {
  const std::string level2 = " Load         Drive/Path   Return";
  const std::string level3 = " Directory    Exit";
  const std::string level5 = " Pick Name    Pick Use     Pick Comment Help         Exit";
  const std::string level6 =
      " Start Year   Stop Year    Start Month  Stop Month   Day          Return";
  struct Case {
    int code;
    std::string keys, bar;
    int column;
    std::string text;
  };
  const Case cases[] = {
      {116, "{AltF}\n", level2, 0, "Default File"},
      {117, "{AltF}{Down}\n", level3, 0, "Default Drive"},
      {131, "{AltG}\n", level5, 0, "Add Names"},
      {132, "{AltG}{Down}\n", level5, 1, "Add Use"},
      {133, "{AltG}{Down}{Down}\n", level5, 2, "Add"},
      {146, "{AltS}\n", level6, 0, "1985"},
      {177, "{AltE}{Down}\n", kLevel1Bar, 0, "Program Ops"},
      {231, "{AltF}\n{AltR}\n", kLevel1Bar, 0, "Program Ops"},
      {316, "{AltF}{Down}\n{AltE}\n", kLevel1Bar, 0, "Program Ops"},
      {504, "{AltG}\n{Up}\n", kLevel1Bar, 2, "Name"},
      {519, "{AltG}{Down}\n{Up}\n", kLevel1Bar, 2, "Name"},
      {533, "{AltG}{Down}{Down}\n{Up}\n", kLevel1Bar, 2, "Name"},
      {561, "{AltG}\n{AltE}\n", kLevel1Bar, 2, "Name"},
      {562, "{AltG}\n{AltE}{Down}\n", kLevel1Bar, 2, "Name"},
      {643, "{AltS}\n{AltS}{AltS}{Up}\n", kLevel1Bar, 3, "Date"},
      {658, "{AltS}\n{AltS}{AltS}{AltS}{Up}\n", kLevel1Bar, 3, "Date"},
      {676, "{AltS}\n{AltR}\n", kLevel1Bar, 3, "Date"},
      {677, "{AltS}\n{AltR}{Down}\n", kLevel1Bar, 0, "Program Ops"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(menuAt(at(c.keys), c.bar, c.column, 1, c.text)) << c.code << ": " << c.keys;
}

TEST_F(TallySumMenu, EscLeavesAtOnceFromEveryLevel) {
  for (const std::string keys : {"", "{AltF}\n", "{AltF}{Down}\n", "{AltG}\n", "{AltS}\n"}) {
    const RunResult r = run(keys + "{Esc}");
    EXPECT_EQ(r.exitCode, 0) << keys << r.output;
    EXPECT_FALSE(r.last().contains("Exit  to DOS?")) << keys;
    EXPECT_FALSE(r.last().contains("Help/Info")) << keys << r.last().dump();
  }
}

TEST_F(TallySumMenu, ToDosAsksAndOnlyYLeaves) {
  for (const std::string answer : {"N", "\n", "x", "{F1}"}) {
    const RunResult r = run("{AltE}\n{snap asked}" + answer + "{snap after}");
    const ScreenShot* asked = r.find("asked");
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->contains("Do You really want to"));
    EXPECT_EQ(r.exitCode, 99) << answer;
    const ScreenShot* after = r.find("after");
    ASSERT_NE(after, nullptr) << answer;
    // Back on the main menu, "TO DOS" still highlighted.
    EXPECT_TRUE(menuAt(*after, kLevel1Bar, 5, 1, "TO DOS")) << answer;
  }
  for (const std::string yes : {"Y", "y"}) {
    const RunResult r = run("{AltE}\n" + yes);
    EXPECT_EQ(r.exitCode, 0) << yes;
  }
  // From both Quit items too.
  EXPECT_EQ(run("{AltF}\n{AltR}{Down}\ny").exitCode, 0);
  EXPECT_EQ(run("{AltF}{Down}\n{AltE}{Down}\ny").exitCode, 0);
}

TEST_F(TallySumMenu, ThePositionIsKeptBetweenChoices) {
  // After a help page, the same item of the same column is highlighted.
  EXPECT_TRUE(menuAt(at("{AltP}{Up}\n{idle} x"), kLevel1Bar, 4, 7, "Help"));
  EXPECT_TRUE(menuAt(at("{AltG}\n{Down}\n x"),
                     " Pick Name    Pick Use     Pick Comment Help         Exit", 0, 2,
                     "Delete Names"));
}

TEST_F(TallySumMenu, NamesAndUsesAreAddedAndDeletedFromTheLast) {
  const std::string addName = "{AltG}\n\n";  // level 5, Add Names
  const ScreenShot s = at(addName + "ann\n" + "\n" + "bob\n" + "\n" + "cy\n");
  EXPECT_EQ(s.text(1, 21, 57), slotsRow("Search Name: ", "ann", "bob", "cy"));
  // A fourth is refused and the names stay.
  const ScreenShot full = at(addName + "ann\n\nbob\n\ncy\n\n");
  EXPECT_TRUE(full.contains("Current - ann  bob   cy"));
  EXPECT_TRUE(full.contains("Three names already entered"));
  EXPECT_TRUE(full.contains("Press any key to continue"));
  // Delete frees the last one; a new one goes into its slot.
  const ScreenShot again = at(addName + "ann\n\nbob\n\ncy\n{Down}\n x{Up}\ndan\n");
  EXPECT_EQ(again.text(1, 21, 57), slotsRow("Search Name: ", "ann", "bob", "dan"));
  // Deleting shows the names left; with none, it says so.
  const ScreenShot deleted = at(addName + "ann\n{Down}\n");
  EXPECT_TRUE(deleted.contains("Current - None      None       None    ")) << deleted.dump();
  EXPECT_TRUE(at(addName + "ann\n{Down}\n x\n").contains("There are no names to delete"));
  // An empty line changes nothing; uses work the same way.
  EXPECT_EQ(at(addName + "\n").text(1, 21, 27), "Search Name: 1st - None    ");
  const ScreenShot uses = at("{AltG}{Down}\n\nGames\n\nBudget\n\nx\n\n");
  EXPECT_TRUE(uses.contains("Three uses already entered"));
  EXPECT_TRUE(at("{AltG}{Down}\n{Down}\n").contains("There are no uses to delete"));
}

TEST_F(TallySumMenu, TheCommentIsCutTo40AndCleared) {
  const std::string fifty(50, 'c');
  const ScreenShot s = at("{AltG}{Down}{Down}\n\n" + fifty + "\n");
  EXPECT_EQ(s.text(1, 23, 50), "Comment: " + std::string(40, 'c') + " ");
  const ScreenShot cleared = at("{AltG}{Down}{Down}\n{Down}\n");
  EXPECT_EQ(cleared.text(1, 23, 20), "Comment: " + std::string(11, ' '));
  EXPECT_EQ(at("{AltG}{Down}{Down}\n\n\n").text(1, 23, 13), "Comment: None");
}

TEST_F(TallySumMenu, TheOptionPickerReadsItsNumberWhole) {
  struct Case {
    std::string typed, label;
  };
  const Case cases[] = {
      {"5", "Names OR Uses"},
      {"13", "Names OR Uses OR Comment"},
      {"14", "Names OR Uses"},
      {"-1", "Names OR Uses"},
      {"99", "Names OR Uses"},
      {"65537", "Names OR Uses"},
      {"65541", "Names OR Uses"},
      {"99999999999999999999", "Names OR Uses"},
      {"", "Names OR Uses"},
      {"0", "None Selected"},
      {"x", "None Selected"},
      {"5x", "None Selected"},
      {"  10", "Names AND Uses AND Comment"},
  };
  for (const Case& c : cases) {
    const ScreenShot s = at("{AltS}{Down}\n5\n\n" + c.typed + "\n");
    EXPECT_EQ(s.text(43, 25, 8 + static_cast<int>(c.label.size()) + 1), "OPTION: " + c.label + " ")
        << "'" << c.typed << "'\n"
        << s.dump();
  }
  const ScreenShot picker = at("{AltS}{Down}\n");
  EXPECT_EQ(picker.text(4, 8, 14), "1 - Names Only");
  EXPECT_EQ(picker.text(31, 13, 29), "13 - Names OR Uses Or Comment");
  EXPECT_EQ(picker.text(2, 17, 58), "Press return to continue     0 to delete the search option");
  EXPECT_EQ(picker.text(2, 16, 17), "Select an Option ");
}

TEST_F(TallySumMenu, YearItemsAreTheCurrentYearAndTheFiveBefore) {
  Options now{.clock = "2026-12-20 10:00:00"};
  const ScreenShot s = at("{AltS}\n", now);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(s.text(2, i + 1, 4), std::to_string(2020 + i));
  // 601 is the oldest; 621 the current year, for the stop date.
  const ScreenShot start = at("{AltS}\n\n", now);
  EXPECT_EQ(start.text(1, 25, 18), "START: 01 Jan 2021");
  const ScreenShot latest = at("{AltS}\n{Up}\n", now);
  EXPECT_EQ(latest.text(1, 25, 18), "START: 01 Jan 2026");
  const ScreenShot stop = at("{AltS}\n{AltS}\n", now);
  EXPECT_EQ(stop.text(22, 25, 17), "STOP: 31 Dec 2021");
  // A month item sets the month, whatever the day (31 February stays).
  const ScreenShot february = at("{AltS}\n{AltS}{AltS}{AltS}{Down}\n", now);
  EXPECT_EQ(february.text(22, 25, 17), "STOP: 31 Feb 2026");
}

TEST_F(TallySumMenu, TheDayEditorKeepsWhatIsOutOfRange) {
  struct Case {
    std::string start, stop, startShown, stopShown;
  };
  const Case cases[] = {
      {"5", "05", "05 Jan 1980", "05 Dec 1990"}, {"", "", "01 Jan 1980", "31 Dec 1990"},
      {"0", "32", "01 Jan 1980", "31 Dec 1990"}, {"65537", "x", "01 Jan 1980", "31 Dec 1990"},
      {"31", "1", "31 Jan 1980", "01 Dec 1990"},
  };
  for (const Case& c : cases) {
    const ScreenShot s = at("{AltS}\n{AltD}\n" + c.start + "\n" + c.stop + "\n");
    EXPECT_EQ(s.text(8, 25, 11), c.startShown) << c.start;
    EXPECT_EQ(s.text(28, 25, 11), c.stopShown) << c.stop;
  }
  const ScreenShot editor = at("{AltS}\n{AltD}\n");
  EXPECT_TRUE(editor.contains("Start day : 01"));
  EXPECT_TRUE(editor.contains("Stop  day : 31"));
  EXPECT_TRUE(editor.contains("Press enter without entering a date to   "));
  EXPECT_TRUE(editor.contains("keep the same date"));
}

TEST_F(TallySumMenu, LogFileChoice) {
  struct Case {
    std::string typed, name;
  };
  const Case cases[] = {
      {"ABC", "ABC.prm"},  {"ABC.LOG", "ABC.LOG"}, {"END", "LOGS.PRM"},
      {"end", "LOGS.PRM"}, {"", "LOGS.PRM"},       {"office-2026-march", "office-2026-march.prm"},
  };
  const std::string newFile = "{AltF}\n{Down}\n";
  for (const Case& c : cases) {
    const ScreenShot s = at(newFile + c.typed + "\n\n");
    EXPECT_TRUE(s.contains("Current File Name: " + c.name + " ")) << c.typed << "\n" << s.dump();
  }
  // The default file is "Logs.prm", also after another was chosen.
  const ScreenShot d = at(newFile + "ABC\n{Up}\n{Down}\n");
  EXPECT_TRUE(d.contains("Current File Name: Logs.prm")) << d.dump();
}

// The text of a window's rows joined, so that a name wrapped over rows reads
// whole.
std::string windowText(const ScreenShot& s, int x1, int y1, int x2, int y2) {
  std::string text;
  for (int y = y1; y <= y2; ++y) text += s.text(x1, y, x2 - x1 + 1);
  return text;
}

TEST_F(TallySumMenu, TheListingPausesBeforeAnUnseenRowScrollsAway) {
  // Short names: the first window (16 x 14) pauses after ten names with
  // room for its prompt, the later pages above the status panel after 18.
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "LOG%02d.PRM", i);
    std::ofstream(suite.dir / name) << "x";
  }
  std::ofstream(suite.dir / "OTHER.TXT") << "x";
  const std::string listing = "{AltF}{Down}\n{Up}{Up}\n{idle}";
  const RunResult r = run(listing + "{snap p1} {snap p2} {snap p3} {snap back}");
  const ScreenShot* p1 = r.find("p1");
  const ScreenShot* p2 = r.find("p2");
  const ScreenShot* p3 = r.find("p3");
  ASSERT_TRUE(p1 && p2 && p3) << r.last().dump();
  EXPECT_EQ(p1->text(10, 10, 8), "Drive C:") << p1->dump();
  EXPECT_EQ(p1->text(10, 11, 9), "LOG00.PRM");
  EXPECT_EQ(p1->text(10, 20, 11), "LOG09.PRM  ");
  EXPECT_EQ(p1->text(10, 21, 16), "Press any key to");
  EXPECT_FALSE(p1->contains("LOG10.PRM"));
  EXPECT_EQ(p2->text(1, 1, 11), "LOG10.PRM  ") << p2->dump();
  EXPECT_EQ(p2->text(1, 18, 11), "LOG27.PRM  ");
  EXPECT_EQ(p2->text(1, 19, 25), "Press any key to continue");
  EXPECT_EQ(p2->text(1, 21, 19), "Search Name: 1st - ");
  EXPECT_EQ(p3->text(1, 1, 11), "LOG28.PRM  ") << p3->dump();
  EXPECT_EQ(p3->text(1, 2, 11), "LOG29.PRM  ");
  EXPECT_EQ(p3->text(1, 3, 1), " ");
  EXPECT_EQ(p3->text(1, 4, 25), "Press any key to continue");
  EXPECT_FALSE(p3->contains("OTHER.TXT"));
  ASSERT_NE(r.find("back"), nullptr);
  EXPECT_TRUE(menuAt(*r.find("back"), " Directory    Exit", 0, 4, "C:>"));

  // Host names longer than the window wrap over three rows each: three
  // of them fit the first window under its "Drive C:" line, the other nine
  // the next page; every name is seen whole.
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "LOG%02d.PRM", i);
    std::filesystem::remove(suite.dir / name);
  }
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "office_machine_%02d_archive_2026.prm", i);
    std::ofstream(suite.dir / name) << "x";
    for (char* c = name; *c; ++c) *c = static_cast<char>(std::toupper(*c));
    names.push_back(name);
  }
  const RunResult longNames = run(listing + "{snap p1} {snap p2} {snap back}");
  const ScreenShot* l1 = longNames.find("p1");
  const ScreenShot* l2 = longNames.find("p2");
  ASSERT_TRUE(l1 && l2 && longNames.find("back")) << longNames.last().dump();
  const std::string first = windowText(*l1, 10, 10, 25, 23);
  EXPECT_EQ(first.substr(0, 8), "Drive C:") << l1->dump();
  for (int i = 0; i < 3; ++i) EXPECT_NE(first.find(names[i]), std::string::npos) << names[i];
  EXPECT_EQ(first.find(names[3]), std::string::npos);
  EXPECT_EQ(l1->text(10, 20, 16), "Press any key to") << l1->dump();
  for (int i = 3; i < 12; ++i) EXPECT_EQ(l2->text(1, i - 2, 34), names[i]) << l2->dump();
  EXPECT_EQ(l2->text(1, 11, 25), "Press any key to continue");
  EXPECT_EQ(l2->text(1, 21, 19), "Search Name: 1st - ");

  // A:, B: and D: are not mapped.
  for (const auto& [keys, drive] :
       {std::pair<std::string, std::string>{"{Down}", "A"}, {"{Down}{Down}", "B"}, {"{Up}", "D"}}) {
    const ScreenShot s = at("{AltF}{Down}\n" + keys + "\n");
    EXPECT_EQ(s.text(10, 10, 8), "Drive " + drive + ":") << keys << s.dump();
    EXPECT_EQ(s.text(10, 11, 9), "No Files ");
    EXPECT_EQ(s.text(10, 12, 6), " found");
    EXPECT_EQ(s.text(10, 14, 16), "Press any key to");
  }
  // A mapped drive whose directory cannot be read lists nothing either.
  const ScreenShot gone =
      at("{AltF}{Down}\n{Up}\n",
         {.drives = "C=" + suite.root.string() + ";D=" + (suite.root / "no-such-folder").string()});
  EXPECT_EQ(gone.text(10, 10, 8), "Drive D:") << gone.dump();
  EXPECT_EQ(gone.text(10, 11, 9), "No Files ");
  EXPECT_EQ(gone.text(10, 12, 6), " found");
}

// The pointer acts on the cell it is over, in both report forms: motion over
// a title opens its list and over an item highlights it, a click on a title
// opens its list and on an item chooses it; elsewhere nothing happens. (The
// pause first keeps the first report from the start-up's reading.)
TEST_F(TallySumMenu, ThePointerActsOnTheCellItIsOver) {
  using harness::MouseForm;
  for (const MouseForm form : {MouseForm::sgr, MouseForm::x10}) {
    SCOPED_TRACE(form == MouseForm::sgr ? "SGR" : "X10");
    auto move = [&](int x, int y) { return harness::mouseMove(form, x, y); };
    auto click = [&](int x, int y) { return harness::mouseClick(form, x, y); };
    struct Case {
      std::string reports;
      int column, item;
      std::string text;
    };
    const Case cases[] = {
        {move(17, 1), 1, 1, "Load"},
        {move(27, 1), 2, 1, "Name"},                // the "G" of "Get Name/Uses"
        {move(17, 1) + move(12, 1), 1, 1, "Load"},  // the blanks between titles
        {move(5, 4), 0, 3, "Pick/Set"},
        {move(5, 4) + move(40, 12) + move(16, 4), 0, 3, "Pick/Set"},  // off the list
        {move(5, 4) + move(5, 9), 0, 3, "Pick/Set"},                  // below its edge
        {move(68, 1) + move(70, 3), 5, 2, "Return"},
        {click(68, 1), 5, 1, "TO DOS"},  // the "Exit" title opens the Exit menu
        {click(40, 12) + click(1, 25), 0, 1, "Program Ops"},
        {"{AltP}" + move(60, 6), 4, 5, "Long Output"},
    };
    for (const Case& c : cases)
      EXPECT_TRUE(menuAt(at(harness::kIdle + c.reports), kLevel1Bar, c.column, c.item, c.text))
          << c.reports;

    // ALT P leaves "Screen" highlighted; a click on "File" asks for the file.
    const ScreenShot file = at("{AltP}" + click(56, 4));
    EXPECT_TRUE(file.contains("Write TALLIX information to Disk File")) << file.dump();
    EXPECT_FALSE(file.contains("TOTAL:"));

    // A click on an item chooses it, a click ends the help page, and the
    // pointer moved meanwhile leaves the menu where it was.
    const RunResult r = run(harness::kIdle + click(3, 3) + harness::kIdle + "{snap page}" +
                            move(5, 6) + click(40, 12) + "{snap menu}");
    ASSERT_TRUE(r.find("page") && r.find("menu")) << r.last().dump();
    EXPECT_TRUE(r.find("page")->contains("HELP File")) << r.find("page")->dump();
    EXPECT_TRUE(menuAt(*r.find("menu"), kLevel1Bar, 0, 2, "File"));
  }
}

TEST_F(TallySumMenu, WithoutAMouseTheKeysStillWork) {
  Options noMouse{.mouse = false};
  EXPECT_TRUE(menuAt(at("{AltP}{Down}", noMouse), kLevel1Bar, 4, 2, "Printer"));
  EXPECT_EQ(run("{Esc}", noMouse).exitCode, 0);
}

TEST_F(TallySumMenu, HelpPagesPageAndAWaitingKeyDoesNotSkipThem) {
  const RunResult r = run("{AltS}{Up}\n{idle}{snap one} {snap two} {snap menu}");
  ASSERT_TRUE(r.find("one") && r.find("two") && r.find("menu"));
  const ScreenShot& one = *r.find("one");
  EXPECT_TRUE(one.contains("HELP Set Search  pg 1 of 2"));
  // The wider frame: its right border at column 76.
  EXPECT_EQ(one.ch(76, 8), 0xB3) << one.dump();
  EXPECT_TRUE(r.find("two")->contains("HELP Set Search  pg 2 of 2"));
  EXPECT_TRUE(menuAt(*r.find("menu"), kLevel1Bar, 3, 4, "Help"));
  // The INFORMATION table lists the suite's own program with its size.
  const ScreenShot info = at("{Up}{Up}\n{idle} ");
  const std::string size = std::to_string(std::filesystem::file_size(suite.dir / "tallysum"));
  EXPECT_TRUE(info.contains("tallysum      " + size)) << info.dump();
  EXPECT_TRUE(info.contains("LOGS.CNF      none"));
}

TEST_F(TallySumMenu, TheTitleScreenStaysUntilAKey) {
  const RunResult r = run("{Up}\n{snap title} {snap menu}");
  ASSERT_TRUE(r.find("title") && r.find("menu"));
  const ScreenShot& t = *r.find("title");
  EXPECT_EQ(t.text(31, 11, 17), "TALLYSUM  Ver 2.0");
  EXPECT_EQ(t.text(32, 12, 15), "Part of TALLIX:");
  EXPECT_EQ(t.attr(31, 11) & 0x0F, 13);
  EXPECT_EQ(t.ch(13, 9), 0xC9);
  EXPECT_TRUE(menuAt(*r.find("menu"), kLevel1Bar, 0, 6, "Copyright"));
}

// A small office log over several years: names, uses and comments to pick.
std::vector<uint8_t> officeYears() {
  struct Row {
    const char *name, *use, *comment;
    int day, month, year, hours;
  };
  const Row rows[] = {
      {"JOHN", "BUDGET", "late shift", 3, 2, 2021, 2},
      {"MARY", "GAMES", "", 9, 5, 2022, 1},
      {"MAJOR", "BUDGET", "report", 15, 7, 2023, 3},
      {"ANN", "TYPING", "stayed late", 20, 1, 2024, 4},
      {"JOHN", "GAMES", "late again", 28, 2, 2025, 1},
      {"BOB", "BUDGET", "", 31, 12, 2025, 2},
      {"MARY", "TYPING", "late shift", 1, 6, 2026, 5},
      {"JOHN", "TYPING", "report", 10, 11, 2026, 1},
  };
  std::vector<uint8_t> log;
  for (const Row& r : rows) {
    const auto record = harness::stampedOff(
        harness::makeRecord(r.name, r.use, r.comment, r.day, r.month, r.year, 9, 5, 7), r.day,
        r.month, r.year, 9 + r.hours, 17, 30);
    const std::vector<uint8_t> bytes = harness::bytesOf(record);
    log.insert(log.end(), bytes.begin(), bytes.end());
  }
  return log;
}

// A report made through the menus is the batch command line's report for
// the same settings, byte for byte: Short, Long and DIF.
TEST_F(TallySumMenu, AReportThroughTheMenusEqualsTheBatchReport) {
  suite.write("LOGS.PRM", officeYears());
  const std::string name = "{AltG}\n\n", use = "{AltG}{Down}\n\n",
                    comment = "{AltG}{Down}{Down}\n\n";
  const std::string back = "{AltE}\n", option = "{AltS}{Down}\n",
                    longOutput = "{AltP}{Down}{Down}{Down}{Down}\n";
  const std::string toFile = "{AltP}{Down}{Down}\n{idle}", toDif = "{AltP}{Up}{Up}\n{idle}";
  struct Case {
    std::string keys;
    std::vector<std::string> args;
    std::string menuFile;
  };
  const Case cases[] = {
      {name + "jo\n" + back + option + "1\n" + toFile + "menu.txt\n{idle}x",
       {"--name", "jo", "--option", "1"},
       "menu.txt"},
      {use + "games\n\ntyping\n" + back + comment + "late\n" + back + option + "8\n" + longOutput +
           toFile + "menu.txt\n{idle}x",
       {"--format", "long", "--use", "games", "--use", "typing", "--comment", "late", "--option",
        "8"},
       "menu.txt"},
      // Start 2022 (the items run from 2021), stop in June of 2025 on the 15th.
      {"{AltS}\n{Down}\n{AltS}\n{Up}{Up}\n{AltS}{AltS}{Down}{Down}{Down}{Down}{Down}\n{AltD}"
       "\n\n15\n" +
           std::string("{AltR}{Down}\n") + toFile + "menu.txt\n{idle}x",
       {"--from", "2022-01-01", "--to", "2025-06-15"},
       "menu.txt"},
      {name + "john\n" + back + option + "1\n" + toDif + "EXPORT\n{idle}x",
       {"--format", "dif", "--name", "john", "--option", "1"},
       "EXPORT.DIF"},
  };
  for (const Case& c : cases) {
    const RunResult menus = run(c.keys + "{Esc}", {.clock = "2026-12-20 10:00:00"});
    EXPECT_EQ(menus.exitCode, 0) << c.keys << "\n" << menus.last().dump();
    std::vector<std::string> args = {"report", "-o", "batch.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult batch = run("", {.args = args, .clock = "2026-12-20 10:00:00"});
    EXPECT_EQ(batch.exitCode, 0) << batch.output;
    const std::vector<uint8_t> fromMenus = suite.read(c.menuFile),
                               fromBatch = suite.read("batch.txt");
    EXPECT_FALSE(fromMenus.empty()) << c.keys;
    EXPECT_EQ(std::string(fromMenus.begin(), fromMenus.end()),
              std::string(fromBatch.begin(), fromBatch.end()))
        << c.keys;
  }
}

// When a report file or a DIF file is complete, the row that said it was
// being written says how many entries it holds and its full name, until a
// key.
TEST_F(TallySumMenu, AFileWrittenSaysHowManyEntriesItHoldsAndWhere) {
  suite.write("LOGS.PRM", officeYears());
  const RunResult r = run(
      "{AltP}{Down}{Down}\n{idle}menu.txt\n{idle}{snap file}x{AltP}{Up}{Up}\n{idle}EXPORT\n{idle}"
      "{snap dif}x{snap menu}{Esc}",
      {.clock = "2026-12-20 10:00:00"});
  ASSERT_TRUE(r.find("file") && r.find("dif") && r.find("menu")) << r.last().dump();
  const std::string report = harness::readText(suite.dir / "menu.txt");
  const long lines = std::count(report.begin(), report.end(), '\n');
  ASSERT_GT(lines, 2);
  const ScreenShot& file = *r.find("file");
  EXPECT_EQ(
      file.row(1),
      harness::padded(std::to_string(lines - 1) + " entries written to C:\\LOGS\\MENU.TXT", 80))
      << file.dump();
  EXPECT_TRUE(file.contains("Press any key to continue"));
  const std::string dif = harness::readText(suite.dir / "EXPORT.DIF");
  const size_t tuples = dif.find("TUPLES\r\n0,");
  ASSERT_NE(tuples, std::string::npos) << dif;
  const std::string rows = dif.substr(tuples + 10, dif.find('\r', tuples + 10) - tuples - 10);
  const ScreenShot& difShot = *r.find("dif");
  EXPECT_EQ(difShot.row(1), harness::padded(rows + " entries written to C:\\LOGS\\EXPORT.DIF", 80))
      << difShot.dump();
  EXPECT_EQ(difShot.text(1, 2, 25), "Press any key to continue");
  EXPECT_TRUE(menuAt(*r.find("menu"), kLevel1Bar, 4, 6, "DIF Output"));
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(TallySumMenu, OutputChoicesAndADifExportWithoutAName) {
  suite.write("LOGS.PRM", officeYears());
  EXPECT_EQ(at("{AltP}{Down}{Down}{Down}{Down}\n").text(60, 23, 17), "Output Type: Long");
  EXPECT_EQ(at("{AltP}{Down}{Down}{Down}{Down}\n{Up}\n").text(60, 23, 18), "Output Type: Short");
  const std::set<std::string> before = harness::filesIn(suite.dir);
  const ScreenShot s = at("{AltP}{Down}{Down}{Down}{Down}\n{Down}\n{idle}\n");
  EXPECT_EQ(s.text(60, 23, 18), "Output Type: Short");
  EXPECT_TRUE(menuAt(s, kLevel1Bar, 4, 6, "DIF Output"));
  EXPECT_EQ(harness::filesIn(suite.dir), before);
}

TEST_F(TallySumMenu, AfterAReportTheMenuReopensOnItsItem) {
  suite.write("LOGS.PRM", officeYears());
  const RunResult r =
      run("{AltP}\n{idle}{snap report}x{snap menu}", {.clock = "2026-12-20 10:00:00"});
  ASSERT_TRUE(r.find("report") && r.find("menu")) << r.last().dump();
  EXPECT_TRUE(r.find("report")->contains("TOTAL:  Hours: 20  Minutes: 39  Seconds: 4"))
      << r.find("report")->dump();
  EXPECT_TRUE(menuAt(*r.find("menu"), kLevel1Bar, 4, 1, "Screen"));
}

// A menu DIF export ended by a signal leaves no temporary file: it is gone
// as the signal comes, while the program is still held writing the DIF file
// (a FIFO whose reader waits), and the program then ends by the signal.
TEST_F(TallySumMenu, ASignalDuringADifExportRemovesTheTemporaryFile) {
  namespace fs = std::filesystem;
  const std::vector<uint8_t> office = officeYears();
  std::vector<uint8_t> log;
  for (int i = 0; i < 1000; ++i) log.insert(log.end(), office.begin(), office.end());
  suite.write("LOGS.PRM", log);
  const fs::path fifo = suite.dir / "EXPORT.DIF", temp = suite.dir / "EXPORT.tmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const pid_t pid = suite.start("tallysum", "{AltP}{Up}{Up}\n{idle}EXPORT\n{idle}x{Esc}",
                                {.clock = "2026-12-20 10:00:00"});
  ASSERT_GT(pid, 0);
  // Converting: the temporary file is there and the first rows came.
  pollfd rows{reader, POLLIN, 0};
  EXPECT_EQ(poll(&rows, 1, 20000), 1);
  EXPECT_TRUE(fs::exists(temp));
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::exists(temp) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(fs::exists(temp)) << "the temporary file outlived the signal";
  // The rest read, so that a program held in its write goes on to its end.
  char bytes[1 << 16];
  fcntl(reader, F_SETFL, 0);
  while (read(reader, bytes, sizeof bytes) > 0) {
  }
  close(reader);
  const RunResult r = suite.finish(pid);
  EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
  for (const std::string& name : harness::filesIn(suite.dir))
    EXPECT_EQ(name.find("EXPORT"), name == "EXPORT.DIF" ? 0u : std::string::npos) << name;
}

}  // namespace
