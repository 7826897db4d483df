/*
 * Builds and shows the help pages and the title screen. The texts stand in one constant table with
 * an entry per HelpSet; helpPages copies an entry into HelpPage values and puts the table of suite
 * files in place of the INFORMATION page that has no lines. showHelpPages opens the frame of the
 * set, writes the pages one after another with a wait after each, and clears the screen at the
 * end. Building the pages draws nothing, so their contents can be read without a console.
 */
#include "tallysum/menu/help_pages.h"

#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/screen.h"
#include "platform/suite_table.h"
#include "screens/frames.h"
#include "screens/mouse.h"
#include "tallysum/menu/engine_api.h"

namespace tallysum::menu {

namespace {

// Written without a line end, so the prompt takes a single row and a page may fill its frame down
// to the last one.
constexpr std::string_view kPrompt = "Press any key to continue ";
// Rows of the INFORMATION table on a page, below its two head lines.
constexpr size_t kInformationRows = 11;

// The views point at string literals, which last as long as the program. A text put together at
// run time must not be stored here, since nothing would keep it alive.
struct PageText {
  std::string_view title;
  std::vector<std::string_view> lines;
};

// One frame serves all pages of the set, so it must hold the longest of them: the title, the lines
// and the prompt. A frame from row 10 to row 23 has 14 rows, which leaves 12 for the lines.
struct PageSet {
  HelpSet set;
  HelpFrame frame;
  std::vector<PageText> pages;
};

// The pages, in the order of the help entries. Lines stay within the
// frame's interior less one column, so that none wraps.
// clang-format off
const PageSet kPageSets[] = {
    {HelpSet::general, {10, 9, 70, 23},
     {{"HELP GENERAL",
       {"To Run TALLYSUM you should do the following:",
        "",
        "  Get Name/Uses",
        "     - Enter a name, use or comment if you need one",
        "  Set Search",
        "     - Pick a start and stop date (not needed to search",
        "       the entire file)",
        "     - Pick one of the search options",
        "  Print Totals",
        "     - Select type of output",
        "     - Select Screen, printer, File"}}}},
    {HelpSet::file, {10, 10, 70, 23},
     {{"HELP File",
       {"The File section has two options.  Load picks the log file",
        "to total: the default file LOGS.PRM or a file name of your",
        "choice.  Directory lists the log files (.PRM) of any drive.",
        "",
        "Under Load you can also change the drive and the path, so",
        "that later file operations use that drive and directory.",
        "",
        "When TALLYSUM starts, LOGS.PRM is selected automatically."}}}},
    {HelpSet::options, {10, 10, 70, 23},
     {{"HELP OPTIONS",
       {"Get Name/Uses lets you enter up to three names, up to",
        "three uses and a comment to search for.",
        "",
        "Set Search lets you pick a start and stop date and the",
        "item or combination of items to search for.  You can",
        "search for a name and a use, a name only, a use only, or",
        "just a comment.  By using more than one name or use, you can",
        "widen the search."}}}},
    {HelpSet::totals, {10, 8, 70, 23},
     {{"HELP TOTALS  pg 1 of 2",
       {"You can select where you want your totals to go.  You can   ",
        "send them to the screen, to the printer or to a disk file.",
        "",
        "If you selected screen, the totals will be displayed",
        "in 15 line segments on your screen.  If you selected printer",
        "the totals are printed until they are done.  If you",
        "selected File, you are asked for a file name and the",
        "totals are written to that file."}},
      {"HELP TOTALS  pg 2 of 2",
       {"There are three types of output: Short, Long and DIF.",
        "",
        "Short is the default.  It gives one line per entry: who,",
        "the use, the date, the total hours, minutes and seconds,",
        "and an abbreviated comment.",
        "",
        "Long gives the same entry with the log-on and log-off",
        "times on a second line.",
        "",
        "DIF is for spreadsheets.",
        "The DIF format will be stored to a disk file."}}}},
    {HelpSet::information, {10, 9, 70, 23},
     {{"INFORMATION  pg 1",
       {"This program TALLYSUM is for getting totals from the",
        "entries that LOG-IN and LOG-OFF keep in the log file.",
        "The totals can be shown, printed or written to a file,",
        "for example to bill customers for computer work.",
        "",
        "These help pages give a short overview of the program;",
        "they do not replace the manual."}},
      {"INFORMATION  pg 2", {}}}},
    {HelpSet::fileOps, {10, 10, 70, 23},
     {{"HELP FILE",
       {"Here you can select a file, or change the drive and the",
        "path that TALLYSUM uses.",
        "",
        "The file is LOGS.PRM by default, or any other name that",
        "you give.  It is the file in which TALLIX keeps the",
        "permanent entries made at log-on and log-off."}}}},
    {HelpSet::getNameUses, {10, 10, 70, 23},
     {{"HELP GET Name/Uses",
       {"Here you can pick up to three names, three uses and a",
        "comment to search for.  Then go to Set Search and set the",
        "search combination that you want.",
        "",
        "For example, if you enter one name and one use and pick",
        "the option Names AND Uses, only the entries that have",
        "both that name and that use are listed."}}}},
    {HelpSet::examples, {10, 10, 70, 23},
     {{"EXAMPLES  Pg 1 of 3",
       {"#1  You want the time JOHN spent on the BUDGET project.",
        "    Enter JOHN as the name and BUDGET as the use (or a",
        "    word of his comments as the comment), and pick",
        "    option 4 - Names AND Uses (or 6 - Names AND Comment).",
        "",
        "#2  You want all the time that MARY used the computer.",
        "    Enter MARY as the name and pick option 1 - Names Only."}},
      {"EXAMPLES  Pg 2 of 3",
       {"#3  You want the time JOHN spent on BUDGET in the late",
        "    shift.  Enter JOHN as the name, BUDGET as the use and",
        "    LATE as the comment, and pick option",
        "    10 - Names AND Uses AND Comment.",
        "",
        "#4  You want the time ANN, BOB and TOM spent on BUDGET.",
        "    Enter the three names and the use BUDGET, and pick",
        "    option 4 - Names AND Uses."}},
      {"EXAMPLES  Pg 3 of 3",
       {"#5  You want every entry of JOHN and every entry of the",
        "    use GAMES.  Enter JOHN as the name and GAMES as the",
        "    use, and pick option 5 - Names or Uses.  Note that",
        "    this also lists everybody else who had the use GAMES."}}}},
    {HelpSet::setSearch, {10, 8, 75, 23},
     {{"HELP Set Search  pg 1 of 2",
       {"There are 14 possible search combinations you can use.  The ",
        "first, option 0 (None Selected), lists every entry between the",
        "start and stop dates, whatever names, uses or comment you have",
        "entered.",
        "",
        "Names Only lists the entries of the names you entered, Uses",
        "Only the entries with the uses you entered, and Comment Only",
        "the entries whose comment holds the comment you entered."}},
      {"HELP Set Search  pg 2 of 2",
       {"The AND options list an entry only when every item is true for",
        "the same entry: with Names AND Uses, any of the three names",
        "together with any of the three uses.",
        "",
        "The OR options list an entry when either condition is true:",
        "with Names OR Uses, an entry of one of the names or an entry",
        "with one of the uses.",
        "",
        "The remaining options combine AND and OR, for example",
        "Names AND Uses OR Comment."}}}},
    {HelpSet::getName, {10, 10, 70, 23},
     {{"HELP Get Name  pg 1 of 2",
       {"Here you can add names to search for, or delete them.  You",
        "can enter up to three names.",
        "",
        "You do not have to type the whole name: part of a name is",
        "enough, and upper or lower case does not matter.  JOHN is",
        "found as John, JOH, jo or J.  But a single letter also",
        "finds every other name that begins with it (J finds JANE",
        "too), and a part finds every name that holds it.",
        "",
        "Delete removes the last name that you entered."}},
      {"HELP Get Name pg 2 of 2",
       {"The names entered before it keep their places, so you",
        "can delete names one by one from the last.",
        "",
        "Several names widen the search: to total the time two",
        "people spent on one project, enter both names and the",
        "use of the project.",
        "",
        "Refer to the manual for more information and examples.  "}}}},
    {HelpSet::getUse, {10, 10, 70, 23},
     {{"HELP Get Use pg 1 of 2",
       {"Here you can add uses to search for, or delete them.  You",
        "can enter up to three uses.",
        "",
        "You do not have to type the whole use: part of it is",
        "enough, and upper or lower case does not matter.  The use",
        "TYPING is found as",
        "Typing, Typ, typ, ty, T, or t.  The only problem with   ",
        "a short part is that it also finds every other use that",
        "holds it.",
        "",
        "Delete removes the last use that you entered."}},
      {"HELP Get Use pg 2 of 2",
       {"The uses entered before it keep their places, so you",
        "can delete uses one by one from the last.",
        "",
        "Several uses widen the search: to total the time one",
        "person worked on two projects, enter the name and the",
        "uses of both projects.",
        "",
        "Refer to the manual for more information and examples.  "}}}},
    {HelpSet::comment, {10, 10, 70, 23},
     {{"HELP Comment",
       {"Here you add the comment to look for.  As with names and",
        "uses, a part of the comment is enough, and upper or lower",
        "case does not matter.",
        "",
        "A word added as the comment is found wherever it stands in",
        "an entry's comment: LATE finds \"late shift\" and \"stayed",
        "late\".",
        "",
        "Delete removes the comment."}}}},
};
// clang-format on

const PageSet& pageSet(HelpSet set) {
  // The table is searched by the set field, so the order of the entries does not matter to the
  // lookup. A set without an entry gets the first one, HELP GENERAL, instead of an error; a new
  // HelpSet value therefore needs its own entry here to show its own text.
  for (const PageSet& p : kPageSets)
    if (p.set == set) return p;
  return kPageSets[0];
}

// Adds blanks up to width but never cuts. A longer text comes back whole and pushes the columns
// after it to the right.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// At most 9 characters, so that the explanations stay in their column: a
// size of ten or more digits is given in K, M or G (of 1024), rounded up.
std::string sizeText(long long bytes) {
  // Nine characters and the blank that suiteFileRows adds fill its size column of ten. The unit
  // letter counts towards the nine.
  constexpr size_t kWidth = 9;
  std::string text = std::to_string(bytes);
  for (const char unit : {'K', 'M', 'G', 'T'}) {
    // Tested before each division, so the smallest unit that fits is used and a size of up to nine
    // digits stays in plain bytes.
    if (text.size() <= kWidth) break;
    // Adding 1023 first makes the division round up. For 1000000000000 bytes the first pass gives
    // 976562500K, which is ten characters and still too long; the second gives 953675M, which
    // fits. Each step rounds the result of the one before.
    bytes = (bytes + 1023) / 1024;
    text = std::to_string(bytes) + unit;
  }
  return text;
}

// Takes at most one key that was pressed earlier, and returns at once if there is none. A function
// or arrow key arrives as two codes, a 0 and then its own code, so after a 0 the second must be
// read too, or it would count as the next key press.
void dropWaitingKey() {
  if (!platform::keyPressed()) return;
  if (platform::readKey() == 0) (void)platform::readKey();
}

}  // namespace

// Gives one row for each entry of kSuiteFiles, in that order, whether or not the file exists. The
// number of rows thus depends on the table alone, and only the sizes depend on the directory.
std::vector<std::string> suiteFileRows(std::string_view directory) {
  std::vector<std::string> rows;
  for (const platform::SuiteFile& f : platform::kSuiteFiles) {
    platform::FileSearch search;
    platform::FoundFile found;
    // The name is joined on directly, which is why directory must already end with its backslash.
    const std::string pattern = std::string(directory) + f.name;
    std::string size = "none";
    // A search that finds nothing leaves the size at \"none\", so an absent file still gets its
    // row. A directory of that name is marked as such, since it has no file size to show.
    if (platform::findFirst(pattern, true, search, found) == 0)
      size = found.directory ? "<DIR>" : sizeText(found.size);
    // Programs as they are run, the data files as DOS names.
    const std::string name = f.role == platform::SuiteRole::program
                                 ? std::string(f.name)
                                 : platform::dosUpperText(f.name);
    // The columns are 14 and 10 wide, so the purpose begins after 24 characters. The blank added
    // to the size keeps it apart from the purpose even when the size has its full nine characters.
    rows.push_back(padded(name, 14) + padded(size + " ", 10) + f.purpose);
  }
  return rows;
}

HelpFrame helpFrame(HelpSet set) {
  return pageSet(set).frame;
}

// Returns copies that the caller owns. The files are looked up again on each call, so the
// INFORMATION sizes are those of the moment.
std::vector<HelpPage> helpPages(HelpSet set) {
  std::vector<HelpPage> pages;
  for (const PageText& p : pageSet(set).pages) {
    HelpPage page{std::string(p.title), {p.lines.begin(), p.lines.end()}};
    // An INFORMATION page without lines only marks the place of the file table; its own title is
    // not used. In any other set an empty page would be shown as it stands.
    if (set == HelpSet::information && page.lines.empty()) {
      // The table goes on over as many pages as it takes, its head on each.
      const std::vector<std::string> rows = suiteFileRows(platform::programDirectoryPath());
      // Each pass fills one page. With 25 rows the pages would begin at rows 0, 11 and 22, and the
      // last would hold three. A full page takes the title, two head lines, 11 rows and the
      // prompt, 15 in all, which is exactly the height of the frame from 9 to 23; a larger
      // kInformationRows needs a higher frame.
      for (size_t first = 0; first < rows.size(); first += kInformationRows) {
        // The number comes from the pages collected so far: after the one text page the table
        // begins at pg 2 and goes on with pg 3.
        HelpPage table{"INFORMATION  pg " + std::to_string(pages.size() + 1),
                       {first == 0 ? "The following are the programs in TALLIX:"
                                   : "The programs and files of TALLIX, continued:",
                        "File          Size      Explanation "}};
        // The first bound ends a last page that is not full, the second ends a full one.
        for (size_t i = first; i < rows.size() && i < first + kInformationRows; ++i)
          table.lines.push_back(rows[i]);
        pages.push_back(std::move(table));
      }
      // Keeps the placeholder itself from being added as an empty page after the table.
      continue;
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

// Shows all pages of the set in order, with no way back or out before the last.
void showHelpPages(HelpSet set) {
  // A key typed ahead would otherwise answer the wait of the first page, which would be gone
  // before it could be read.
  dropWaitingKey();
  const HelpFrame f = helpFrame(set);
  screens::openFrame(f.x1, f.y1, f.x2, f.y2, screens::FrameStyle::single);
  // Built once before the loop, so the file sizes and the number of pages stay the same while the
  // person pages through.
  const std::vector<HelpPage> pages = helpPages(set);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The first page goes into the frame just opened. Later ones use the same frame and must clear
    // it, or their title would follow the prompt of the page before.
    if (i > 0) platform::clrScr();
    screens::highlightColors();
    screens::centerHeading(pages[i].title);
    screens::normalColors();
    for (const std::string& line : pages[i].lines) platform::writeLn(line);
    // This one prompt ends its line and so needs two rows instead of one. The first INFORMATION
    // page is short enough for that; a page that fills its frame would scroll its title away.
    if (set == HelpSet::information && i == 0)
      platform::writeLn("Press any key to continue");
    else
      platform::write(kPrompt);
    screens::waitForKeyOrClick();
  }
  screens::clearFullScreen();
}

void showTitleScreen(const TotalsSettings& settings) {
  screens::drawBorder(14, 10, 65, 20);
  platform::textColor(13);
  for (const auto& [text, row] :
       {std::pair<std::string_view, int>{"TALLYSUM  Ver 2.0", 11}, {"Part of TALLIX:", 12}}) {
    // Centred on the 80 columns of the screen from the length of the text: the first line has 17
    // characters and starts at column (80 - 17) / 2 = 31, the second has 15 and starts at 32. The
    // cast keeps the subtraction signed.
    platform::gotoXY((80 - static_cast<int>(text.size())) / 2, row);
    platform::write(text);
  }
  screens::waitForKeyOrClick();
  // Puts the program's screen back over the title; the settings are needed for nothing else here.
  redrawScreen(settings);
}

}  // namespace tallysum::menu
