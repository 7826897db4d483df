/*
 * Checks the help pages as data, through helpFrame, helpPages and suiteFileRows, without drawing
 * them. The first tests compare titles, frames, line lengths and quoted lines with the tables
 * written here. The last one makes a suite directory of its own with files of known length, so
 * that exact sizes can be compared; for the pages from helpPages, which read the program's own
 * directory, it checks only the heads and the number of rows.
 */
#include "tallysum/menu/help_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos.h"
#include "platform/suite_table.h"
#include "platform/test_directory.h"

namespace tallysum::menu {
namespace {

// The number of titles is also the number of pages expected, so a page added to a set needs its
// title here.
struct Expected {
  HelpSet set;
  HelpFrame frame;
  std::vector<std::string_view> titles;
};
// The three INFORMATION titles stand for one page of text and two of the file table. At 11 rows a
// page that holds for 12 to 22 suite files; with a 23rd a fourth title is needed.
const Expected kSets[] = {
    {HelpSet::general, {10, 9, 70, 23}, {"HELP GENERAL"}},
    {HelpSet::file, {10, 10, 70, 23}, {"HELP File"}},
    {HelpSet::options, {10, 10, 70, 23}, {"HELP OPTIONS"}},
    {HelpSet::totals, {10, 8, 70, 23}, {"HELP TOTALS  pg 1 of 2", "HELP TOTALS  pg 2 of 2"}},
    {HelpSet::information,
     {10, 9, 70, 23},
     {"INFORMATION  pg 1", "INFORMATION  pg 2", "INFORMATION  pg 3"}},
    {HelpSet::fileOps, {10, 10, 70, 23}, {"HELP FILE"}},
    {HelpSet::getNameUses, {10, 10, 70, 23}, {"HELP GET Name/Uses"}},
    {HelpSet::examples,
     {10, 10, 70, 23},
     {"EXAMPLES  Pg 1 of 3", "EXAMPLES  Pg 2 of 3", "EXAMPLES  Pg 3 of 3"}},
    {HelpSet::setSearch,
     {10, 8, 75, 23},
     {"HELP Set Search  pg 1 of 2", "HELP Set Search  pg 2 of 2"}},
    {HelpSet::getName, {10, 10, 70, 23}, {"HELP Get Name  pg 1 of 2", "HELP Get Name pg 2 of 2"}},
    {HelpSet::getUse, {10, 10, 70, 23}, {"HELP Get Use pg 1 of 2", "HELP Get Use pg 2 of 2"}},
    {HelpSet::comment, {10, 10, 70, 23}, {"HELP Comment"}},
};

// Every page has its frame and title, and its lines fit the frame: none
// wraps, and the title, the lines and the prompt leave the window unscrolled.
TEST(HelpPages, FramesTitlesAndLinesThatFit) {
  for (const Expected& e : kSets) {
    const HelpFrame f = helpFrame(e.set);
    EXPECT_EQ(f.x1, e.frame.x1);
    EXPECT_EQ(f.y1, e.frame.y1);
    EXPECT_EQ(f.x2, e.frame.x2);
    EXPECT_EQ(f.y2, e.frame.y2);
    const std::vector<HelpPage> pages = helpPages(e.set);
    // Stops the test here on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(pages.size(), e.titles.size()) << e.titles[0];
    // Both edges belong to the interior, hence the + 1: columns 10 to 70 are 61 wide. A line must
    // stay below that, at 60 or less, as a full row would already move the cursor on to the next.
    const size_t width = static_cast<size_t>(f.x2 - f.x1 + 1);
    const size_t rows = static_cast<size_t>(f.y2 - f.y1 + 1);
    for (size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p].title, e.titles[p]);
      // The first INFORMATION page ends its prompt with a line end.
      const size_t promptRows = e.set == HelpSet::information && p == 0 ? 2 : 1;
      // The leading 1 is the title. The first Get Use page, for example, needs 1 + 11 + 1 = 13 of
      // its 14 rows.
      EXPECT_LE(1 + pages[p].lines.size() + promptRows, rows) << pages[p].title;
      for (const std::string& line : pages[p].lines)
        EXPECT_LT(line.size(), width) << pages[p].title << ": " << line;
    }
  }
}

TEST(HelpPages, TheQuotedLinesStandAsTheyAre) {
  // The page counts from 0, so page 1 is the one titled pg 2.
  struct Line {
    HelpSet set;
    size_t page;
    std::string_view line;
  };
  const Line table[] = {
      {HelpSet::general, 0, "To Run TALLYSUM you should do the following:"},
      {HelpSet::general, 0, "  Get Name/Uses"},
      {HelpSet::general, 0, "  Set Search"},
      {HelpSet::general, 0, "  Print Totals"},
      {HelpSet::general, 0, "     - Select type of output"},
      {HelpSet::general, 0, "     - Select Screen, printer, File"},
      {HelpSet::options, 0, "just a comment.  By using more than one name or use, you can"},
      {HelpSet::options, 0, "widen the search."},
      {HelpSet::totals, 0, "You can select where you want your totals to go.  You can   "},
      {HelpSet::totals, 0, "in 15 line segments on your screen.  If you selected printer"},
      {HelpSet::totals, 1, "The DIF format will be stored to a disk file."},
      {HelpSet::information, 0, "This program TALLYSUM is for getting totals from the"},
      {HelpSet::information, 1, "The following are the programs in TALLIX:"},
      {HelpSet::information, 1, "File          Size      Explanation "},
      {HelpSet::setSearch, 0, "There are 14 possible search combinations you can use.  The "},
      {HelpSet::getName, 1, "Refer to the manual for more information and examples.  "},
      {HelpSet::getUse, 0, "Typing, Typ, typ, ty, T, or t.  The only problem with   "},
      {HelpSet::getUse, 1, "Refer to the manual for more information and examples.  "},
  };
  for (const Line& l : table) {
    const std::vector<HelpPage> pages = helpPages(l.set);
    ASSERT_LT(l.page, pages.size());
    const auto& lines = pages[l.page].lines;
    // Lines are compared whole, so blanks at their end count as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(), l.line), lines.end()) << l.line;
  }
  // The first line of a page that begins with a quoted line.
  EXPECT_EQ(helpPages(HelpSet::information)[0].lines[0],
            "This program TALLYSUM is for getting totals from the");
  EXPECT_EQ(helpPages(HelpSet::setSearch)[0].lines[0],
            "There are 14 possible search combinations you can use.  The ");
}

// Deleting removes the last name or use entered, as the editors do.
TEST(HelpPages, DeletingIsDescribedAsTheEditorsDoIt) {
  for (HelpSet set : {HelpSet::getName, HelpSet::getUse}) {
    // The pages are joined into one text, with a blank for each line end, so that a phrase is also
    // found where it runs over two lines.
    std::string all;
    for (const HelpPage& p : helpPages(set))
      for (const std::string& l : p.lines) all += l + " ";
    EXPECT_NE(all.find("Delete removes the last"), std::string::npos);
    // The word may not occur anywhere in these two sets, not even in another sense.
    EXPECT_EQ(all.find("first"), std::string::npos) << all;
  }
}

TEST(HelpPages, InformationTableReadsTheRealFilesAndSizes) {
  platform::test_directory::TempSuiteDirectory dir;
  // Only these two files are written, so other suite files are absent from this directory. The
  // second is 73 * 3 = 219 bytes long.
  dir.write("tallysum", std::vector<uint8_t>(1234, 'x'));
  dir.write("logs.prm", std::vector<uint8_t>(73 * 3, 'r'));
  const std::vector<std::string> rows = suiteFileRows(dir.dos() + "\\");
  // Every file of the suite's one table, in its order.
  ASSERT_EQ(rows.size(), std::size(platform::kSuiteFiles));
  // The blank after the name keeps a longer name with the same beginning from matching. An empty
  // result means that there is no such row.
  auto rowOf = [&](std::string_view name) {
    for (const std::string& r : rows)
      if (r.rfind(std::string(name) + " ", 0) == 0) return r;
    return std::string();
  };
  for (const char* name : {"tallylog", "LOGS.AUD", "LOGS.RAT", "LOGS.CNF", "LOGS1.BAT"})
    EXPECT_NE(rowOf(name), "") << name;
  // The pages hold every row, each under the table's head.
  std::vector<std::string> shown;
  const std::vector<HelpPage> pages = helpPages(HelpSet::information);
  // Starts at 1 because page 0 is plain text without the table.
  for (size_t p = 1; p < pages.size(); ++p) {
    EXPECT_EQ(pages[p].lines.at(1), "File          Size      Explanation ");
    // Skips the two head lines, so that only file rows are counted.
    shown.insert(shown.end(), pages[p].lines.begin() + 2, pages[p].lines.end());
  }
  EXPECT_EQ(shown.size(), rows.size());
  // The first 24 characters are the name column of 14 and the size column of 10, blanks included.
  EXPECT_EQ(rowOf("tallysum").substr(0, 24), "tallysum      1234      ");
  EXPECT_EQ(rowOf("LOGS.PRM").substr(0, 24), "LOGS.PRM      219       ");
  // This file was not written above, so its row must still be there and say so.
  EXPECT_EQ(rowOf("log-off").substr(0, 24), "log-off       none      ");
  for (const std::string& r : rows) EXPECT_LT(r.size(), 61u) << r;

  // Sizes of ten or more digits keep the explanation column (sparse files).
  struct Case {
    long long bytes;
    std::string shown;
  };
  // Nine digits still stand as bytes. One more gives 1000000000 / 1024 = 976562.5, rounded up to
  // 976563K. The last case fills all nine characters and leaves just the one blank.
  const Case cases[] = {
      {999999999, "999999999 "}, {1000000000, "976563K   "}, {12345678901, "12056328K "}};
  for (const Case& c : cases) {
    // Only the length matters here, not the contents. Each pass asks for the rows anew, as the
    // size is read during the call.
    std::filesystem::resize_file(dir.host() / "logs.prm", static_cast<uintmax_t>(c.bytes));
    std::string row;
    for (const std::string& r : suiteFileRows(dir.dos() + "\\"))
      if (r.rfind("LOGS.PRM ", 0) == 0) row = r;
    EXPECT_EQ(row.substr(0, 24), "LOGS.PRM      " + c.shown) << row;
    EXPECT_EQ(row.substr(24), "the permanent log of entries");
  }
}

}  // namespace
}  // namespace tallysum::menu
