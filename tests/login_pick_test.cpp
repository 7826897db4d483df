// LOG-IN's pick screen run whole: moving through the lists and fields with
// keys and the mouse, the names typed in place of Other1, and the comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::kHighlight;
using harness::kNormal;
using harness::Options;
using harness::RunResult;
using harness::ScreenShot;
using records::LogRecord;
constexpr int kNameRow = 8, kUseRow = 11, kCommentRow = 15;

// The pick loop drops keys that wait behind the one it reads, as type-ahead,
// so a pause follows every key. The mouse reading takes the script's next
// position only when it comes next; the check for a waiting key takes one as
// well, so a position that may meet the key check first is given twice.
const std::string kGap = harness::kIdle;

std::string mouseAt(int x, int y, int buttons) {
  const std::string one =
      "{mouse " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons) + "}";
  return one + one;
}

// Keys with a gap after each one; a key is one character (UTF-8) or one {name}.
std::string spaced(const std::string& keys) {
  std::string out;
  for (size_t i = 0; i < keys.size();) {
    size_t end = i + 1;
    if (keys[i] == '{') end = keys.find('}', i) + 1;
    while (end < keys.size() && (static_cast<uint8_t>(keys[end]) & 0xC0) == 0x80) ++end;
    out += keys.substr(i, end - i) + kGap;
    i = end;
  }
  return out;
}

// The entry of a list box (1..8) shown highlighted; 0 when none is.
int highlighted(const ScreenShot& s, int row) {
  int found = 0;
  for (int i = 1; i <= 8; ++i) {
    int x = 2 + 9 * (i - 1);
    if (x <= 80 && s.attr(x, row) == kHighlight) {
      if (found) return -1;
      found = i;
    }
  }
  return found;
}

class LogInPick : public ::testing::Test {
 protected:
  harness::Suite suite;

  void configure(const std::vector<std::string>& names, const std::vector<std::string>& uses,
                 const std::vector<std::string>& more = {}) {
    std::vector<std::string> options;
    for (const std::string& n : names) options.insert(options.end(), {"--name", n});
    for (const std::string& u : uses) options.insert(options.end(), {"--use", u});
    options.insert(options.end(), more.begin(), more.end());
    suite.config(options);
  }
  // A gap last lets the check for keys behind the last one find none
  // instead of the script's end. An entry left by an earlier run would be
  // offered to LOG-OFF first.
  RunResult run(const std::string& keys, Options options = {}) const {
    std::filesystem::remove(suite.dir / "logs.tmp");
    return suite.logIn(keys + kGap, options);
  }
  // The one record of LOGS.TMP.
  LogRecord openEntry() const {
    std::vector<LogRecord> records = harness::readLog(suite.read("logs.tmp"));
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? LogRecord{} : records.front();
  }
  const ScreenShot& shot(const RunResult& r, const std::string& label) const {
    static const ScreenShot none;
    const ScreenShot* s = r.find(label);
    EXPECT_NE(s, nullptr) << "no screen " << label << "\n" << r.last().dump();
    return s ? *s : none;
  }
};

// ---- The screen.

TEST_F(LogInPick, ScreenLegendBoxesAndLabels) {
  configure({"Ann", "Bob", "Other1"}, {"Budget", "Games"});
  RunResult r = run("{snap pick}{Esc}");
  const ScreenShot& s = shot(r, "pick");
  EXPECT_EQ(s.text(39, 2, 26), "USE ARROWS TO PICK CHOICES");
  EXPECT_EQ(s.attr(39, 2) & 0x0F, 10);
  EXPECT_EQ(s.text(40, 3, 19), "ESC   Abort/No Save");
  EXPECT_EQ(s.attr(40, 3), kHighlight);
  EXPECT_EQ(s.attr(43, 3), kNormal);
  EXPECT_EQ(s.text(40, 4, 17), "F10   Accept/Save");
  EXPECT_EQ(s.text(61, 4, 15), "ALT F10 Save/No");
  EXPECT_EQ(s.attr(67, 4), kHighlight);
  EXPECT_EQ(s.attr(69, 4), kNormal);
  EXPECT_EQ(s.text(69, 5, 7), "Desktop");
  EXPECT_EQ(s.text(40, 5, 21), "ALT L Load a new file");
  EXPECT_EQ(s.attr(44, 5), kHighlight);
  EXPECT_EQ(s.attr(45, 5), kNormal);

  // Three names: interior to column 35, label two columns beyond it.
  EXPECT_EQ(s.text(2, kNameRow, 26), "Ann      Bob      Other1  ");
  EXPECT_EQ(s.ch(36, kNameRow), 0xB3);
  EXPECT_EQ(s.text(37, kNameRow, 8), "<- Names");
  EXPECT_EQ(s.text(2, kUseRow, 17), "Budget   Games   ");
  EXPECT_EQ(s.ch(27, kUseRow), 0xB3);
  EXPECT_EQ(s.text(28, kUseRow, 7), "<- Uses");
  EXPECT_EQ(highlighted(s, kNameRow), 1);
  EXPECT_EQ(highlighted(s, kUseRow), 1);
  EXPECT_EQ(s.text(2, 14, 33), "Comments (Press RETURN to Accept)");
  EXPECT_EQ(s.ch(45, kCommentRow), 0xB3);
  EXPECT_EQ(s.cursorY, kNameRow);
  EXPECT_EQ(s.cursorX, 2);

  EXPECT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_FALSE(suite.exists("logs.tmp"));
}

TEST_F(LogInPick, MonochromeLegendHeading) {
  configure({"Ann"}, {"Budget"});
  Options mono;
  mono.env = {{"NO_COLOR", "1"}};
  RunResult r = run("{snap pick}{Esc}", mono);
  const ScreenShot& s = shot(r, "pick");
  EXPECT_EQ(s.attr(39, 2), 0x0F);
  EXPECT_EQ(s.attr(40, 3), 0x70);
  EXPECT_EQ(s.attr(43, 3), 0x02);
  EXPECT_EQ(highlighted(s, kNameRow), 0);  // the mono highlight is black on grey
  EXPECT_EQ(s.attr(2, kNameRow), 0x70);
}

TEST_F(LogInPick, SevenNamesFillTheRowToColumn80) {
  configure({"A1", "A2", "A3", "A4", "A5", "A6", "A7"}, {"Budget"});
  RunResult r = run("{snap pick}{Esc}");
  const ScreenShot& s = shot(r, "pick");
  EXPECT_EQ(s.ch(72, kNameRow - 1), 0xBF);
  EXPECT_EQ(s.ch(72, kNameRow), 0xB3);
  EXPECT_EQ(s.text(73, kNameRow, 8), "<- Names");
  EXPECT_EQ(s.text(56, kNameRow, 8), "A7      ");
}

TEST_F(LogInPick, EightEntriesStayOnTheScreenAndEveryOneIsReachable) {
  const std::vector<std::string> eight = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
  configure(eight, {"U1", "U2", "U3", "U4", "U5", "U6", "U7", "U8"});
  RunResult r =
      run(spaced("{snap pick}{Left}{snap wrapped}{Left}\n{Right}{Right}{Right}"
                 "{Right}{Right}{Right}{Right}{snap u8}{F10}"));
  const ScreenShot& s = shot(r, "pick");
  for (int row : {kNameRow, kUseRow}) {
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(s.text(2 + 9 * (i - 1), row, 2), (row == kNameRow ? "N" : "U") + std::to_string(i));
    EXPECT_EQ(s.ch(1, row), 0xB3);
    EXPECT_EQ(s.ch(75, row), 0xB3);  // the right edge on the screen
    EXPECT_EQ(s.ch(75, row - 1), 0xBF);
  }
  // Their labels sit in the top borders.
  EXPECT_EQ(s.text(66, kNameRow - 1, 8), "<- Names");
  EXPECT_EQ(s.text(67, kUseRow - 1, 7), "<- Uses");
  EXPECT_EQ(s.text(74, kNameRow - 1, 2), "\xC4\xBF");
  EXPECT_EQ(highlighted(shot(r, "wrapped"), kNameRow), 8);
  EXPECT_EQ(highlighted(shot(r, "u8"), kUseRow), 8);
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "N7      ");
  EXPECT_EQ(openEntry().use.str(), "U8      ");
}

// ---- Moving through lists and fields.

TEST_F(LogInPick, SelectionWrapsRoundAndOneUseStaysPut) {
  configure({"Ann", "Bob", "Carl"}, {"Budget"});
  RunResult r =
      run(spaced("{Right}{Right}{snap third}{Right}{snap first}{Left}{snap back}"
                 "\n{Left}{snap use}{Right}{Right}{F10}"));
  EXPECT_EQ(highlighted(shot(r, "third"), kNameRow), 3);
  EXPECT_EQ(highlighted(shot(r, "first"), kNameRow), 1);
  const ScreenShot& back = shot(r, "back");
  EXPECT_EQ(highlighted(back, kNameRow), 3);
  EXPECT_EQ(back.attr(2, kNameRow), kNormal);  // the old one written back plain
  EXPECT_EQ(back.cursorX, 28);                 // behind the highlighted entry
  EXPECT_EQ(highlighted(shot(r, "use"), kUseRow), 1);
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "Carl    ");
  EXPECT_EQ(openEntry().use.str(), "Budget  ");
}

TEST_F(LogInPick, ReturnDownAndUpMoveBetweenTheFields) {
  configure({"Ann", "Bob"}, {"Budget", "Games"});
  struct Case {
    const char* keys;
    const char* name;
    const char* use;
    const char* comment;
  };
  const Case cases[] = {
      {"\n{Right}{F10}", "Ann", "Games", ""},           // Return: name box to use box
      {"{Down}{Right}{F10}", "Ann", "Games", ""},       // Down likewise
      {"\n\nhi\n{Right}{F10}", "Bob", "Budget", "hi"},  // Return in the use box: comment
      {"{Up}hi\n{Right}{F10}", "Bob", "Budget", "hi"},  // Up in the name box: comment
      {"\n{Up}{Right}{F10}", "Bob", "Budget", ""},      // Up in the use box: names
      {"\nx{Right}{F10}", "Bob", "Budget", ""},         // another key: names
      {"P{Right}{F10}", "Bob", "Budget", ""},           // "P" is not Down
      {"\nH{Right}{F10}", "Bob", "Budget", ""},         // "H" is not Up
      {"\n\n{Down}{Right}{F10}", "Bob", "Budget", ""},  // an arrow ends the comment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult r = run(spaced(c.keys));
    ASSERT_EQ(r.exitCode, 0) << r.last().dump();
    LogRecord e = openEntry();
    EXPECT_EQ(e.name.str(), harness::padded(c.name, 8));
    EXPECT_EQ(e.use.str(), harness::padded(c.use, 8));
    EXPECT_EQ(e.comment.str(), c.comment);
  }
}

TEST_F(LogInPick, EscapeLeavesWithoutWriting) {
  configure({"Ann"}, {"Budget"});
  for (const char* keys : {"{Esc}", "\n{Esc}", "{Up}abc{Esc}"}) {
    SCOPED_TRACE(keys);
    RunResult r = run(spaced(keys));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(suite.exists("logs.tmp"));
    EXPECT_EQ(r.last().row(1), std::string(80, ' '));
  }
}

TEST_F(LogInPick, WaitingKeysAreDroppedAfterTheOneRead) {
  configure({"Ann", "Bob", "Carl", "Dora", "Eve"}, {"Budget"});
  // Four Rights at once: one moves, three are dropped; a fifth waits again.
  RunResult r = run("{Right}{Right}{Right}{Right}" + kGap + "{Right}" + kGap + "{F10}");
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "Carl    ");
}

// ---- The mouse.

// A click on a name or a use highlights it (and moves to its list); a second
// click on the same entry takes it as Return does. Motion and clicks beside
// the entries do nothing; in both report forms.
TEST_F(LogInPick, AClickHighlightsAndASecondClickTakesIt) {
  configure({"Ann", "Bob", "Carl"}, {"Budget", "Games"});
  using harness::MouseForm;
  for (const MouseForm form : {MouseForm::sgr, MouseForm::x10}) {
    SCOPED_TRACE(form == MouseForm::sgr ? "SGR" : "X10");
    auto click = [&](int x, int y) { return harness::mouseClick(form, x, y); };
    RunResult r = run(harness::mouseMove(form, 12, 8) + harness::mouseMove(form, 3, 11) +
                      click(40, 20) + click(30, 8) + click(10, 8) + "{snap still}" + click(21, 8) +
                      "{snap one}" + click(21, 8) + "{snap two}" + click(12, 11) + "{snap three}" +
                      click(12, 11) + "{snap comment}hi\n" + kGap + "{F10}");
    const ScreenShot& still = shot(r, "still");
    EXPECT_EQ(highlighted(still, kNameRow), 1);
    EXPECT_EQ(highlighted(still, kUseRow), 1);
    EXPECT_EQ(still.cursorY, kNameRow);
    EXPECT_EQ(highlighted(shot(r, "one"), kNameRow), 3)
        << shot(r, "one").dump() << shot(r, "still").dump();
    EXPECT_EQ(shot(r, "one").cursorY, kNameRow);
    EXPECT_EQ(shot(r, "two").cursorY, kUseRow);  // the second click: on to the uses
    EXPECT_EQ(highlighted(shot(r, "three"), kUseRow), 2);
    EXPECT_EQ(shot(r, "comment").text(2, 14, 40), "Comments: (40 Chars) (Use RETURN/Arrows)");
    ASSERT_EQ(r.exitCode, 0) << r.last().dump();
    const LogRecord e = openEntry();
    EXPECT_EQ(e.name.str(), "Carl    ");
    EXPECT_EQ(e.use.str(), "Games   ");
    EXPECT_EQ(e.comment.str(), "hi");

    // A click on a use from the name box moves there: Right then steps the
    // uses. Another entry between two clicks makes the second one new.
    RunResult moved = run(click(12, 11) + "{snap uses}{Right}" + kGap + click(12, 8) + click(2, 8) +
                          click(12, 8) + "{snap names}{F10}");
    EXPECT_EQ(shot(moved, "uses").cursorY, kUseRow);
    EXPECT_EQ(shot(moved, "names").cursorY, kNameRow);
    ASSERT_EQ(moved.exitCode, 0) << moved.last().dump();
    EXPECT_EQ(openEntry().name.str(), "Bob     ");
    EXPECT_EQ(openEntry().use.str(), "Budget  ");
  }
}

TEST_F(LogInPick, AClickEndsTheCommentFieldLikeReturn) {
  configure({"Ann", "Bob"}, {"Budget"});
  // After the click, "X" is a key of the name box, not of the comment.
  RunResult r = run("{snap pick}" + spaced("{Up}Hi") + mouseAt(0, 0, 1) +
                    "{mouse 0 0 0}{snap after}X" + kGap + "{F10}");
  const ScreenShot& s = shot(r, "after");
  EXPECT_EQ(s.cursorY, kNameRow);
  // The settle pause before the next reading; the click itself waits not.
  EXPECT_EQ(s.pausedMs - shot(r, "pick").pausedMs, 125);
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().comment.str(), "Hi");
}

TEST_F(LogInPick, WithoutAMouseTheKeysStillWork) {
  configure({"Ann", "Bob"}, {"Budget", "Games"});
  Options noMouse;
  noMouse.mouse = false;
  RunResult r = run(spaced("{Right}\n{Right}\nok\n{F10}"), noMouse);
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  LogRecord e = openEntry();
  EXPECT_EQ(e.name.str(), "Bob     ");
  EXPECT_EQ(e.use.str(), "Games   ");
  EXPECT_EQ(e.comment.str(), "ok");
}

// ---- Typed entries.

TEST_F(LogInPick, TypedNameReplacesOther1) {
  configure({"Ann", "Bob", "Other1"}, {"Budget"});
  RunResult r = run(spaced("{Left}{F10}{snap prompt}Carol\n{snap confirm}Y{snap back}{F10}"));
  const ScreenShot& prompt = shot(r, "prompt");
  EXPECT_EQ(prompt.text(18, 10, 32), "You selected OTHER1 for the name");
  EXPECT_EQ(prompt.text(18, 11, 19), "Please enter a name");
  EXPECT_EQ(prompt.text(18, 13, 6), "Name: ");
  EXPECT_EQ(prompt.ch(17, 9), 0xC9);
  EXPECT_EQ(shot(r, "confirm").text(18, 15, 20), "Is this correct? [Y]");
  const ScreenShot& back = shot(r, "back");
  EXPECT_EQ(back.text(20, kNameRow, 8), "Carol   ");
  EXPECT_EQ(highlighted(back, kNameRow), 3);
  EXPECT_FALSE(back.contains("You selected"));
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "Carol   ");
  EXPECT_EQ(openEntry().use.str(), "Budget  ");
}

TEST_F(LogInPick, TypedEntryAnswers) {
  configure({"Ann", "Other1"}, {"Budget", "Other1"});
  struct Case {
    const char* keys;  // from the pick screen with both Other1 selected
    const char* name;
    const char* use;
  };
  const Case cases[] = {
      // Both asked, name first, then a further F10 writes both.
      {"{F10}Carol\nYWord\ny{F10}", "Carol", "Word"},
      // Return confirms; only the first 8 of 12 characters count.
      {"{F10}Christopher1\n\nSpreadsheet\n\n{F10}", "Christop", "Spreadsh"},
      // An empty answer keeps Other1, and the next F10 asks again.
      {"{F10}\n\n{F10}Dan\nYEd\nY{F10}", "Dan", "Ed"},
      // Blanks alone are no name: eight blanks mean an unused entry.
      {"{F10}   \n\n{F10}Dan\nYEd\nY{F10}", "Dan", "Ed"},
      // Any other answer asks again.
      {"{F10}Dam\nNDan\nYEd\n{Down}Ed\nY{F10}", "Dan", "Ed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult r = run(spaced(std::string("{Right}\n{Right}{snap both}") + c.keys));
    EXPECT_EQ(shot(r, "both").text(11, kNameRow, 6), "Other1");
    ASSERT_EQ(r.exitCode, 0) << r.last().dump();
    EXPECT_EQ(openEntry().name.str(), harness::padded(c.name, 8));
    EXPECT_EQ(openEntry().use.str(), harness::padded(c.use, 8));
  }
}

TEST_F(LogInPick, Other1NotLastBlocksTheAcceptWithoutAPrompt) {
  configure({"Other1", "Ann"}, {"Budget"});
  // F10 on it does nothing; from the comment field neither, and the loop
  // then waits for keys again instead of repeating the accept.
  RunResult r = run(spaced("{F10}{snap blocked}{Up}{F10}{Right}{F10}"));
  EXPECT_FALSE(shot(r, "blocked").contains("You selected"));
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "Ann     ");
}

TEST_F(LogInPick, AltF10KeepsTheDesktopOffUntilTheCommentFieldIsEntered) {
  configure({"Ann", "Other1"}, {"Budget"}, {"--desktop", "1:cd \\work|run"});
  struct Case {
    const char* keys;
    int exitCode;
    bool batch;
  };
  const Case cases[] = {
      {"{Right}{AltF10}Carol\nY{F10}", 0, false},
      {"{Right}{AltF10}Carol\nY{Up}\n{F10}", 5, true},
      {"{Right}{F10}Carol\nY{F10}", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(suite.dir / "LOGS1.BAT");
    RunResult r = run(spaced(c.keys));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.last().dump();
    EXPECT_EQ(openEntry().name.str(), "Carol   ");
    EXPECT_EQ(suite.exists("LOGS1.BAT"), c.batch);
  }
}

// ---- The comment field.

TEST_F(LogInPick, CommentBellsAtThe39thAnd40thAndStopsAt40) {
  configure({"Ann"}, {"Budget"});
  const std::string first38(38, 'a');
  // Backspace after the 41st would shorten the comment if it were still open.
  RunResult r = run("{Up}" + kGap + first38 + "{snap c38}b{snap c39}c{snap c40}d{snap c41}" + kGap +
                    "{BkSp}" + kGap + "{F10}");
  const ScreenShot& c38 = shot(r, "c38");
  EXPECT_EQ(c38.text(2, 14, 40), "Comments: (40 Chars) (Use RETURN/Arrows)");
  const int bells = c38.bells;
  EXPECT_EQ(shot(r, "c39").bells, bells + 1);
  EXPECT_EQ(shot(r, "c40").bells, bells + 2);
  const ScreenShot& c41 = shot(r, "c41");
  EXPECT_EQ(c41.bells, bells + 3);
  EXPECT_EQ(c41.text(2, kCommentRow, 41), first38 + "bc ");
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().comment.str(), first38 + "bc");
}

TEST_F(LogInPick, CommentEditing) {
  configure({"Ann"}, {"Budget"});
  struct Case {
    const char* keys;
    const char* comment;
  };
  const Case cases[] = {
      {"{Up}{BkSp}{BkSp}ab\n{F10}", "ab"},               // Backspace on empty: nothing
      {"{Up}abc{BkSp}{BkSp}{BkSp}{BkSp}d\n{F10}", "d"},  // and after the last is gone
      {"{Up}abc\n{Up}xyz{Tab}{F10}", "abc"},             // Tab drops this edit
      {"{Up}abc\n{Up}xyz{CtrlC}{F10}", "abc"},           // as other control keys do
      {"{Up}abc{F10}", "abc"},                           // F10 takes what is typed
      {"{Up}abc{AltF10}", "abc"},
      {"{Up}Müller é\n{F10}", "M\x81ller \x82"},  // the code page's letters
      {"{Up}abc\n{Up}d\n{F10}", "abcd"},          // the comment goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunResult r = run(spaced(c.keys) + "{snap end}");
    ASSERT_EQ(r.exitCode, 0) << r.last().dump();
    EXPECT_EQ(openEntry().comment.str(), c.comment);
  }
}

TEST_F(LogInPick, TabShowsTheKeptCommentAgain) {
  configure({"Ann"}, {"Budget"});
  RunResult r = run(spaced("{Up}abc\n{Up}xyz{Tab}{snap tab}{Esc}"));
  EXPECT_EQ(shot(r, "tab").text(2, kCommentRow, 7), "abc    ");
}

TEST_F(LogInPick, BackspaceRewritesTheRow) {
  configure({"Ann"}, {"Budget"});
  RunResult r = run(spaced("{Up}abc{BkSp}{snap bs}{Esc}"));
  const ScreenShot& s = shot(r, "bs");
  EXPECT_EQ(s.text(2, kCommentRow, 4), "ab  ");
  EXPECT_EQ(s.cursorX, 4);
}

TEST_F(LogInPick, F10InTheCommentWithOther1AcceptsOnceTheNameIsTyped) {
  configure({"Other1"}, {"Budget"});
  RunResult r = run(spaced("{Up}late{F10}{snap prompt}\n{snap again}Carol\nY"));
  EXPECT_TRUE(shot(r, "prompt").contains("You selected OTHER1 for the name"));
  // No text given: the pending accept asks again at once.
  EXPECT_TRUE(shot(r, "again").contains("You selected OTHER1 for the name"));
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "Carol   ");
  EXPECT_EQ(openEntry().comment.str(), "late");
}

TEST_F(LogInPick, AltLInTheCommentLoadsAnotherFile) {
  configure({"Ann", "Bob"}, {"Budget"});
  suite.config({"--name", "Zed", "--use", "Lab"}, "", "LAB.CNF");
  RunResult r = run(spaced("{Right}{Up}note{AltL}L{snap ask}AB\n{snap lab}{F10}"));
  EXPECT_TRUE(shot(r, "ask").contains("You have selected to load a new file."));
  const ScreenShot& lab = shot(r, "lab");
  EXPECT_EQ(lab.text(2, kNameRow, 8), "Zed     ");
  EXPECT_EQ(lab.text(2, kCommentRow, 4), "note");
  ASSERT_EQ(r.exitCode, 0) << r.last().dump();
  EXPECT_EQ(openEntry().name.str(), "Zed     ");
  EXPECT_EQ(openEntry().comment.str(), "note");
}

}  // namespace
