// INSTALL from the command line and from typed paths, over the drive map:
// every window it shows, the answers that end it, and the destination's
// files compared byte for byte with the suite's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::padded;
using harness::RunResult;
using harness::ScreenShot;

// The installer's windows: outer rectangle, frame attribute, title attribute.
struct Form {
  // Position and size include the frame and count from 1. An attribute holds the background in its
  // high four bits and the text colour in the low four; in the windows below the title's is the
  // frame's with the two halves swapped, 0x17 and 0x71.
  int x, y, width, height;
  uint8_t frameAttr, titleAttr;
};
constexpr Form kMain = {1, 3, 80, 20, 0x17, 0x71};
constexpr Form kMissing = {10, 5, 45, 10, 0xC7, 0x7C};
// Lies over the lower right of kMissing: its top edge at screen row 12 falls on interior row 7 of
// that window, so the tests compare only the rows above it.
constexpr Form kPathEntry = {20, 12, 45, 4, 0x47, 0x74};
// The interior is 33 columns by 6 rows. confirmRows wraps the host directory at these 33 columns,
// so the two must change together.
constexpr Form kConfirm = {5, 5, 35, 8, 0x67, 0x76};
constexpr Form kParentMissing = {8, 6, 50, 7, 0x47, 0x74};
constexpr Form kCreate = {10, 6, 45, 7, 0x47, 0x74};
constexpr Form kSameDirectory = {8, 6, 50, 7, 0xC7, 0x7C};
constexpr Form kUpgrade = {10, 10, 45, 10, 0xC7, 0x7C};
// 13 interior rows, the last of them left blank below the text. A run that writes more than 12
// lines scrolls its first ones away, which decides what the copy tests can still look for.
constexpr Form kCopy = {15, 5, 55, 15, 0x27, 0x72};
// 53 columns by 8 rows inside. The tests of long error lists work out their pages from these
// numbers: seven rows of text and the prompt.
constexpr Form kSummary = {10, 10, 55, 10, 0xC7, 0x7C};

// Row `row` of a window's interior, its whole width.
std::string inside(const ScreenShot& s, const Form& f, int row) {
  // Row 1 is the one just below the top edge, at screen row f.y + 1; the two frame columns are
  // left out.
  return s.text(f.x + 1, f.y + row, f.width - 2);
}
// Pads to the full interior, so a comparison also proves that nothing is left standing to the
// right of the text. The text must fit the interior, as padded cannot shorten it.
std::string line(const Form& f, const std::string& text) {
  return padded(text, static_cast<size_t>(f.width - 2));
}

// The top edge of a window: double lines while it is on top, single below.
std::string topEdge(const Form& f, const std::string& title, bool active) {
  // Builds the frame line first and then writes the title over its middle. "Install Path" has 12
  // characters, so in kConfirm, 35 wide, it starts at offset (35 - 12) / 2 = 11.
  std::string edge(1, active ? '\xC9' : '\xDA');
  edge += std::string(static_cast<size_t>(f.width - 2), active ? '\xCD' : '\xC4');
  edge += active ? '\xBB' : '\xBF';
  // A longer title is cut to the interior width, which leaves both corners standing.
  const std::string shown = title.substr(0, static_cast<size_t>(f.width - 2));
  edge.replace(static_cast<size_t>((f.width - static_cast<int>(shown.size())) / 2), shown.size(),
               shown);
  return edge;
}

// Checks the top edge, three attributes and the given rows from the first one down. Rows not given
// are not looked at, so a caller leaves out those that vary or that another window covers; an
// empty list checks the frame alone.
void expectWindow(const ScreenShot& s, const Form& f, const std::string& title, bool active,
                  const std::vector<std::string>& rows) {
  EXPECT_EQ(s.text(f.x, f.y, f.width), topEdge(f, title, active)) << s.dump();
  // The same centring as in topEdge, as a screen column: 5 + 11 = 16 for "Install Path" in
  // kConfirm. The title has its own attribute only while the window is on top.
  const int titleAt = f.x + (f.width - static_cast<int>(std::min<size_t>(
                                           title.size(), static_cast<size_t>(f.width - 2)))) /
                                2;
  EXPECT_EQ(s.attr(f.x, f.y), f.frameAttr);
  EXPECT_EQ(s.attr(titleAt, f.y), active ? f.titleAttr : f.frameAttr);
  EXPECT_EQ(s.attr(f.x + 1, f.y + 1), 0x07);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(inside(s, f, static_cast<int>(i) + 1), line(f, rows[i])) << "row " << i + 1;
}

// Text as the console wraps it in a window of this width.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
  // Cuts at the width and not at blanks: 70 characters at width 33 give rows of 33, 33 and 4. An
  // empty text gives no row at all.
  std::vector<std::string> rows;
  for (size_t at = 0; at < text.size(); at += width) rows.push_back(text.substr(at, width));
  return rows;
}

std::string titleBar(const std::string& text) {
  return padded(text, 80);
}

// 31 is odd, so any 256 bytes in a row hold every value once, line ends and zeros among them.
// Another seed gives other bytes at each place, which tells the source's file from one that was
// there before.
std::vector<uint8_t> pattern(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31 + seed) % 256);
  return bytes;
}

std::vector<uint8_t> bytesIn(const fs::path& path) {
  const std::string s = harness::readText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Every entry below a directory with its size and a hash of its bytes, for
// "nothing changed"; the harness's own folder is left out.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // A directory that does not exist compares as an empty one, since the iterator would throw on
  // it.
  if (!fs::exists(dir)) return files;
  for (auto e = fs::recursive_directory_iterator(dir); e != fs::recursive_directory_iterator();
       ++e) {
    const std::string name = fs::relative(e->path(), dir).string();
    // Each run rewrites its keys, screens and output there, so with this folder included no two
    // trees would be equal.
    if (name == ".run") {
      e.disable_recursion_pending();
      continue;
    }
    // Links are tested first, because is_directory follows them. The target is recorded as text,
    // which also works for a link that leads nowhere.
    if (e->is_symlink()) {
      files[name] = "-> " + fs::read_symlink(e->path()).string();
    } else if (e->is_directory()) {
      files[name] = "/";
    } else {
      const std::string bytes = harness::readText(e->path());
      files[name] = std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return files;
}

std::string idles(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += harness::kIdle;
  return keys;
}

// Each test gets a suite of its own with four files to install. A test builds a string of keys,
// with snapshots at the windows it wants to see, runs INSTALL to its end, and then checks the
// saved screens, the exit code and the files on the host.
class Install : public ::testing::Test {
 protected:
  // Must stay ahead of dest, which is computed from its root when the fixture is made.
  harness::Suite suite;
  const fs::path dest = suite.root / "TALLIX";
  const std::vector<uint8_t> config = pattern(422, 5);

  void SetUp() override {
    // The suite these tests copy: INSTALL, LOG-IN and LOG-OFF.
    fs::remove(suite.dir / "tallysum");
    // start would copy the program in by itself, but too late: the keys are built before the run,
    // and copied() counts the files that are in the directory at that moment.
    fs::copy_file(fs::path(TALLIX_HEADLESS_DIR) / "install", suite.dir / "install");
    suite.write("LOGS.CNF", config);
  }

  RunResult install(const std::string& keys, harness::Options options = {}) const {
    return suite.run("install", keys, options);
  }
  RunResult installTo(const std::string& destination, const std::string& keys) const {
    return install(keys, harness::Options{.args = {destination}});
  }

  // The plain files of the suite's directory, by their names on the host.
  std::vector<std::string> sourceFiles() const {
    // is_regular_file follows links, so a link to a file is counted while a link to a directory or
    // to nothing is not. That matches the files for which the copy window looks for a key.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(suite.dir))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  long long sourceSize(const std::vector<std::string>& names) const {
    long long total = 0;
    for (const std::string& n : names)
      total += static_cast<long long>(fs::file_size(suite.dir / n));
    return total;
  }

  // The copy window looks for a key before each file it copies and once
  // more when all are done, and keys typed during the copy are dropped after
  // it: a snapshot of the finished window, then pauses so that the next
  // question waits for its own key.
  std::string copied(const std::string& label = "copy") const {
    // Counts at the time of the call, so a test must have put its extra files in place before it
    // builds the keys.
    return copiedFiles(static_cast<int>(sourceFiles().size()), label);
  }
  // For runs that copy fewer files than the directory holds. With 4 files the keys are four
  // pauses, the snapshot and two more pauses.
  static std::string copiedFiles(int files, const std::string& label = "copy") {
    return idles(files) + "{snap " + label + "}" + harness::kIdle + harness::kIdle;
  }

  // The confirmation window's rows: the given ones, the host directory that
  // the drive map (C: is the test's root) puts the path in, the question.
  std::vector<std::string> confirmRows(std::vector<std::string> rows, const fs::path& host) const {
    // The temporary directory's name decides how many rows this takes, so tests find the
    // question's row from the size of the list instead of a fixed number.
    for (const std::string& row : wrapped("that is " + host.string(), 33)) rows.push_back(row);
    rows.push_back("Is this correct? Y/N ");
    return rows;
  }

  // Compares content and mode with the suite's files as they are now, under the same names. A test
  // whose copy has another spelling or another mode has to check that file by itself.
  void expectCopied(const fs::path& to, const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      // Ends this helper at the first missing file, but not the test that called it.
      ASSERT_TRUE(fs::is_regular_file(to / name));
      EXPECT_EQ(bytesIn(to / name), bytesIn(suite.dir / name));
      EXPECT_EQ(fs::status(to / name).permissions(), fs::status(suite.dir / name).permissions());
    }
  }
  // The exit code is 0 when the person chose to leave and 1 when INSTALL had to give up. Either
  // way the last screen must show the title bar alone, with the cursor on the line below.
  void expectAborted(const RunResult& r, int exitCode) const {
    EXPECT_EQ(r.exitCode, exitCode) << r.output << r.last().dump();
    const ScreenShot& s = r.last();
    EXPECT_EQ(s.row(1), titleBar("Install aborted")) << s.dump();
    EXPECT_EQ(s.attr(1, 1), 0x70);
    EXPECT_EQ(s.attr(80, 1), 0x70);
    EXPECT_EQ(s.row(3), std::string(80, ' '));  // every window closed
    EXPECT_EQ(s.cursorX, 1);
    EXPECT_EQ(s.cursorY, 2);
  }
};

// Sorted as host names, capitals first. The copy window goes by the upper-case names instead:
// INSTALL, LOG-IN, LOG-OFF, LOGS.CNF, with the hyphen ahead of the S.
const std::vector<std::string> kSuiteFiles = {"LOGS.CNF", "install", "log-in", "log-off"};

// Follows one install from start to end. The first y confirms the path, the second has the
// directory created, and x leaves the closing message; the pause between the two answers keeps the
// second from arriving as type-ahead.
TEST_F(Install, DestinationFromTheArgumentCreatedAndEveryFileCopiedWhole) {
  const RunResult r =
      installTo("C:\\TALLIX", "{snap confirm}y{idle}{snap create}y" + copied() + "{snap done}x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();

  const ScreenShot* c = r.find("confirm");
  ASSERT_NE(c, nullptr) << r.last().dump();
  EXPECT_EQ(c->row(1), titleBar(" TALLIX: Ver 2.0 Installation Program"));
  EXPECT_EQ(c->attr(1, 1), 0x70);
  EXPECT_EQ(c->attr(80, 1), 0x70);
  EXPECT_EQ(c->row(2), std::string(80, ' '));
  expectWindow(*c, kMain, "TALLIX: Ver 2.0 INSTALL", false, {});
  const std::vector<std::string> rows =
      confirmRows({"ESC to Exit", "Original path C:\\LOGS", "DRIVE/PATH: C:\\TALLIX"}, dest);
  expectWindow(*c, kConfirm, "Install Path", true, rows);
  // The question starts in column 6 and is 21 characters long, trailing blank included, so the
  // cursor waits in column 27.
  EXPECT_EQ(c->cursorX, 27);
  EXPECT_EQ(c->cursorY, kConfirm.y + static_cast<int>(rows.size()));

  const ScreenShot* q = r.find("create");
  ASSERT_NE(q, nullptr);
  expectWindow(*q, kConfirm, "Install Path", false, {});
  expectWindow(*q, kCreate, "C:\\TALLIX not Found", true,
               {"Do you want C:\\TALLIX Created? ", "Y/y or N/n ", "", "", ""});

  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr);
  expectWindow(*w, kMain, "TALLIX: Ver 2.0 INSTALL", false, {});
  expectWindow(*w, kCopy, "File Copy", true,
               {"Copying INSTALL to C:\\TALLIX\\INSTALL", "     File INSTALL Completed",
                "Copying LOG-IN to C:\\TALLIX\\LOG-IN", "     File LOG-IN Completed",
                "Copying LOG-OFF to C:\\TALLIX\\LOG-OFF", "     File LOG-OFF Completed",
                "Copying LOGS.CNF to C:\\TALLIX\\LOGS.CNF", "     File LOGS.CNF Completed", ""});

  const ScreenShot* d = r.find("done");
  ASSERT_NE(d, nullptr);
  expectWindow(*d, kMain, "TALLIX: Ver 2.0 INSTALL", true,
               {"", "", "", "All files are successfully copied to C:\\TALLIX",
                "You will have to run TALLYCFG to set up your configuration files",
                "See the Configuration section of the manual", "",
                "Thank You for installing TALLIX:", "", "Press any key to continue ", ""});
  // The prompt is 26 characters long from column 2, which gives column 28; it is the tenth
  // interior row, and 3 + 10 is screen row 13.
  EXPECT_EQ(d->cursorX, 28);
  EXPECT_EQ(d->cursorY, 13);

  // The end: a cleared screen in the start-up colours.
  EXPECT_EQ(r.last().label, "exit 0");
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(r.last().row(y), std::string(80, ' '));
  EXPECT_EQ(r.last().attr(1, 1), 0x07);

  // The whole set is compared, so a temporary file left behind by the copy would fail here too.
  EXPECT_EQ(harness::filesIn(dest),
            (std::set<std::string>(kSuiteFiles.begin(), kSuiteFiles.end())));
  expectCopied(dest, kSuiteFiles);
}

// With NO_COLOR set the screen is in mode 7, the monochrome text mode, and the coloured frames
// turn into 0x07 with titles in 0x70. Esc ends the run at the first question, so nothing is
// copied.
TEST_F(Install, AMonochromeScreenGetsGreyWindows) {
  const RunResult r = install("{snap confirm}{Esc}",
                              harness::Options{.args = {"C:\\TALLIX"}, .env = {{"NO_COLOR", "1"}}});
  expectAborted(r, 0);
  const ScreenShot* c = r.find("confirm");
  ASSERT_NE(c, nullptr) << r.last().dump();
  EXPECT_EQ(c->mode, 7);
  EXPECT_EQ(c->attr(1, 1), 0x70);
  const Form grey = {kConfirm.x, kConfirm.y, kConfirm.width, kConfirm.height, 0x07, 0x70};
  expectWindow(*c, grey, "Install Path", true, {"ESC to Exit"});
  EXPECT_EQ(c->attr(1, 3), 0x07);
  // The title is 23 characters long and starts in column 29, so column 40 lies inside it.
  EXPECT_EQ(c->attr(40, 3), 0x07);  // the main window's title, inactive
}

// Without an argument the path is asked for. The first answer is refused with n and the second,
// which names no drive, is accepted; it must be completed to C:\SUITE2.
TEST_F(Install, TypedPathLosesItsBackslashAndIsAskedAgainUntilConfirmed) {
  const RunResult r = install(
      "{snap missing}C:\\TALLIX\\\n{snap first}n{snap again}\\SUITE2\n"
      "{snap second}y{idle}y" +
      copied() + "x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();

  const ScreenShot* m = r.find("missing");
  ASSERT_NE(m, nullptr) << r.last().dump();
  expectWindow(*m, kMissing, "Install Option Error", false,
               {"You did not enter a drive or path.", "Install does not know where to install",
                "the program files.", "For example C:\\LOGS", ""});
  expectWindow(*m, kPathEntry, "Enter Drive/Path", true, {"Enter a Drive and Path ", ""});
  // The prompt has 23 characters from column 21 on, so typing starts in column 44, on the first
  // interior row.
  EXPECT_EQ(m->cursorX, 44);
  EXPECT_EQ(m->cursorY, 13);

  const ScreenShot* f = r.find("first");
  ASSERT_NE(f, nullptr);
  expectWindow(
      *f, kConfirm, "Install Path", true,
      confirmRows({"ESC to Exit", "Original path C:\\LOGS", "DRIVE/PATH: C:\\TALLIX"}, dest));
  EXPECT_FALSE(f->contains("Install Option Error"));

  // Asked again over the main window alone.
  const ScreenShot* a = r.find("again");
  ASSERT_NE(a, nullptr);
  expectWindow(*a, kMain, "TALLIX: Ver 2.0 INSTALL", false, {});
  expectWindow(*a, kPathEntry, "Enter Drive/Path", true, {"Enter a Drive and Path ", ""});
  EXPECT_FALSE(a->contains("Install Path"));

  const ScreenShot* s = r.find("second");
  ASSERT_NE(s, nullptr);
  // From the second time on, the confirmation has another first line and no longer shows the
  // original path.
  expectWindow(*s, kConfirm, "Install Path", true,
               confirmRows({"ESC - to exit", "DRIVE/PATH: C:\\SUITE2"}, suite.root / "SUITE2"));

  EXPECT_FALSE(fs::exists(dest));
  expectCopied(suite.root / "SUITE2", kSuiteFiles);
}

TEST_F(Install, ADriveRootTakesTheFilesWithOneBackslash) {
  const fs::path driveC = suite.root / "c";
  fs::create_directories(driveC);
  // C is an empty disk; the suite lies on D.
  const std::string drives = "C=" + driveC.string() + ";D=" + suite.root.string();
  // No second y here: the root exists already, so after the confirmation the copy starts at once.
  const RunResult r = install("{snap confirm}y{idle}" + copied() + "x",
                              harness::Options{.args = {"c:\\"}, .drives = drives});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* c = r.find("confirm");
  ASSERT_NE(c, nullptr) << r.last().dump();
  expectWindow(*c, kConfirm, "Install Path", true,
               {"ESC to Exit", "Original path D:\\LOGS", "DRIVE/PATH: C:\\"});
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->contains("not Found"));  // a root is never created
  EXPECT_EQ(inside(*w, kCopy, 3), line(kCopy, "Copying LOG-IN to C:\\LOG-IN"));
  expectCopied(driveC, kSuiteFiles);
}

TEST_F(Install, AShortNameIsADirectoryBelowTheCurrentOne) {
  fs::create_directories(suite.root / "WORK");
  // INSTALL is started from WORK, while the suite lies in LOGS. The relative name must go by the
  // current directory and not by the place of the program.
  const RunResult r = install("{snap confirm}y{idle}y" + copied() + "x",
                              harness::Options{.args = {"Log"}, .cwd = "WORK"});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* c = r.find("confirm");
  ASSERT_NE(c, nullptr) << r.last().dump();
  EXPECT_EQ(inside(*c, kConfirm, 3), line(kConfirm, "DRIVE/PATH: C:\\WORK\\LOG"));
  // Shown in DOS form, created in the spelling given.
  EXPECT_EQ(harness::filesIn(suite.root / "WORK"), std::set<std::string>{"Log"});
  expectCopied(suite.root / "WORK" / "Log", kSuiteFiles);
  // Nothing lands in the suite's own directory under a joined name.
  EXPECT_EQ(harness::filesIn(suite.dir),
            (std::set<std::string>(kSuiteFiles.begin(), kSuiteFiles.end())));
}

// The path has 3 + 70 + 1 + 70 = 144 characters, more than a screen row holds. The question must
// still appear, and the directory must be made under its full name.
TEST_F(Install, APathIsNeverCut) {
  const std::string upper(70, 'A'), lower(70, 'B');
  fs::create_directories(suite.root / upper);
  const std::string path = "C:\\" + upper + "\\" + lower;
  const RunResult r = installTo(path, "y{idle}{snap create}y" + copied() + "x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* q = r.find("create");
  ASSERT_NE(q, nullptr) << r.last().dump();
  EXPECT_TRUE(q->contains("Created? ")) << q->dump();
  expectCopied(suite.root / upper / lower, kSuiteFiles);
  EXPECT_EQ(harness::filesIn(suite.root / upper), std::set<std::string>{lower});
}

// Three ways for a parent to be unusable: a directory that does not exist, a drive that is not in
// the map, and a plain file in the middle of the path.
TEST_F(Install, AMissingParentEndsWithoutCreatingAnything) {
  fs::create_directories(suite.root / "WORK");
  // Taken once for all three paths, which is enough as each run must leave the tree just as it
  // was.
  const std::map<std::string, std::string> before = tree(suite.root);
  for (const char* path : {"C:\\NONE\\TALLIX", "Q:\\TALLIX", "C:\\LOGS\\LOG-IN\\TALLIX"}) {
    SCOPED_TRACE(path);
    const RunResult r = installTo(path, "y{idle}{snap parent}x");
    const ScreenShot* p = r.find("parent");
    ASSERT_NE(p, nullptr) << r.last().dump();
    // The texts are compared letter for letter and have to be written here exactly as the program
    // shows them.
    expectWindow(*p, kParentMissing, std::string(path) + " not Found", true,
                 {"You can not create a new drive at this point ",
                  "Or you can not create a double directory", "Press any key to continute", ""});
    expectAborted(r, 1);
    EXPECT_EQ(tree(suite.root), before);
  }
}

// Goes through the questions one at a time and leaves at each, by Esc, by Ctrl-C or by the answer
// that declines. The whole tree below the root must be the same afterwards.
TEST_F(Install, EveryQuestionCanEndTheInstallWithNothingChanged) {
  fs::create_directories(suite.root / "OLD");
  // A configuration in OLD is what brings up the upgrade question; as that directory exists, the
  // key after the confirmation answers it directly.
  const std::vector<uint8_t> oldConfig = pattern(422, 9);
  {
    std::ofstream out(suite.root / "OLD" / "LOGS.CNF", std::ios::binary);
    out.write(reinterpret_cast<const char*>(oldConfig.data()), 422);
  }
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"ESC at the first confirmation", {"C:\\TALLIX"}, "{Esc}"},
      {"ESC at a confirmation asked again", {}, "C:\\TALLIX\nnC:\\OTHER\n{Esc}"},
      {"N at the create question", {"C:\\TALLIX"}, "y{idle}n"},
      {"ESC at the create question", {"C:\\TALLIX"}, "y{idle}{Esc}"},
      {"ESC at the upgrade question", {"C:\\OLD"}, "y{idle}{Esc}"},
      {"a at the upgrade question", {"C:\\OLD"}, "y{idle}a"},
      {"A at the upgrade question", {"C:\\OLD"}, "y{idle}A"},
      // Ctrl-C leaves wherever ESC does.
      {"Ctrl-C at the first confirmation", {"C:\\TALLIX"}, "{CtrlC}"},
      {"Ctrl-C at a confirmation asked again", {}, "C:\\TALLIX\nnC:\\OTHER\n{CtrlC}"},
      {"Ctrl-C at the create question", {"C:\\TALLIX"}, "y{idle}{CtrlC}"},
      {"Ctrl-C at the upgrade question", {"C:\\OLD"}, "y{idle}{CtrlC}"},
      {"ESC at the path prompt", {}, "{Esc}"},
      {"Ctrl-C at the path prompt", {}, "C:\\TAL{CtrlC}"},
      {"ESC at the path prompt asked again", {"C:\\TALLIX"}, "n{Esc}"},
  };
  // Taken after OLD has been filled, so that it holds what the cases start from.
  const std::map<std::string, std::string> before = tree(suite.root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = install(c.keys, harness::Options{.args = c.args});
    expectAborted(r, 0);
    EXPECT_EQ(tree(suite.root), before);
  }
}

// Either form of y keeps the configuration that is there; other keys, here n and a blank, replace
// it. The closing message differs too, since a new configuration still has to be set up.
TEST_F(Install, AnExistingConfigurationKeptOrReplaced) {
  const std::vector<uint8_t> theirs = pattern(422, 77);
  struct Case {
    const char* answer;
    bool kept;
  };
  for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"n", false}, Case{" ", false}}) {
    SCOPED_TRACE(c.answer);
    // Each answer starts from a destination that holds nothing but their configuration, under a
    // lower-case name that must be recognised all the same.
    fs::remove_all(dest);
    fs::create_directories(dest);
    {
      std::ofstream out(dest / "logs.cnf", std::ios::binary);
      out.write(reinterpret_cast<const char*>(theirs.data()), 422);
    }
    // A configuration that is kept is not copied, so the copy window looks for one key less: three
    // pauses instead of four.
    const RunResult r = installTo("C:\\TALLIX", "y{idle}{snap upgrade}" + std::string(c.answer) +
                                                    copiedFiles(c.kept ? 3 : 4) + "{snap done}x");
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    const ScreenShot* u = r.find("upgrade");
    ASSERT_NE(u, nullptr) << r.last().dump();
    expectWindow(*u, kUpgrade, "UPGRADE of Previous Version", true,
                 {"A LOGS.CNF file aleady exists", "", "Do you want to SAVE your copy of LOGS.CNF?",
                  "", "Y/y to Save your LOGS.CNF", "A/a or ESC to ABORT INSTALL",
                  "Any other key to continue ", ""});
    const ScreenShot* w = r.find("copy");
    ASSERT_NE(w, nullptr);
    const ScreenShot* d = r.find("done");
    ASSERT_NE(d, nullptr);
    if (c.kept) {
      // Three programs at two rows each come first, which puts the configuration in row 7.
      EXPECT_EQ(inside(*w, kCopy, 7), line(kCopy, "Not Copying LOGS.CNF")) << w->dump();
      EXPECT_EQ(inside(*d, kMain, 5), line(kMain, "Run TALLIX or LOG-IN as you did before"));
      EXPECT_EQ(inside(*d, kMain, 7), line(kMain, "Thank You for installing TALLIX:"));
      EXPECT_EQ(bytesIn(dest / "logs.cnf"), theirs);
    } else {
      EXPECT_EQ(inside(*w, kCopy, 7), line(kCopy, "Copying LOGS.CNF to C:\\TALLIX\\LOGS.CNF"));
      EXPECT_EQ(inside(*d, kMain, 5),
                line(kMain, "You will have to run TALLYCFG to set up your configuration files"));
      EXPECT_EQ(bytesIn(dest / "logs.cnf"), config);
    }
    // The existing file is replaced under its own name, not beside it.
    EXPECT_EQ(harness::filesIn(dest),
              (std::set<std::string>{"install", "log-in", "log-off", "logs.cnf"}));
    expectCopied(dest, {"install", "log-in", "log-off"});
  }
}

// The suite's records, prices and working files must not travel with the programs, and those at
// the destination must survive. Subdirectories are left out without a word.
TEST_F(Install, TheDataOfASuiteInUseIsNeverCopiedNorOverwritten) {
  const std::vector<std::string> data = {"LOGS.TMP", "LOGS.PRM", "LOGS1.BAT", "logs.lck",
                                         "logs.clk", "logs.tm$", "LOGS.RAT"};
  // The sizes differ, from 73 to 511 bytes, and so does the content from that of their own files
  // written below.
  for (size_t i = 0; i < data.size(); ++i) suite.write(data[i], pattern(73 * (i + 1), 1));
  fs::create_directories(suite.dir / "SUB");
  suite.write("SUB/NOTE.TXT", pattern(10, 2));
  fs::create_directories(dest);
  const std::vector<uint8_t> theirLog = pattern(73 * 4, 3), theirOpen = pattern(73, 4);
  {
    std::ofstream(dest / "LOGS.PRM", std::ios::binary)
        .write(reinterpret_cast<const char*>(theirLog.data()), 73 * 4);
    std::ofstream(dest / "LOGS.TMP", std::ios::binary)
        .write(reinterpret_cast<const char*>(theirOpen.data()), 73);
    std::ofstream(dest / "LOGS.RAT") << "rate * * 60\n";  // their own prices
  }
  // The count is given by hand, because copied() would add a pause for each of the seven data
  // files.
  const RunResult r = installTo("C:\\TALLIX", "y{idle}" + copiedFiles(4) + "x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr) << r.last().dump();
  // Four files at two lines and seven refusals make 15 lines, more than the window shows. The
  // lines are therefore searched for and not compared by row.
  for (const char* name :
       {"LOGS.TMP", "LOGS.PRM", "LOGS1.BAT", "LOGS.LCK", "LOGS.CLK", "LOGS.TM$", "LOGS.RAT"})
    EXPECT_TRUE(w->contains(std::string("Not Copying ") + name)) << name << w->dump();
  EXPECT_TRUE(w->contains("     File LOG-OFF Completed"));
  EXPECT_FALSE(w->contains("SUB"));
  EXPECT_EQ(bytesIn(dest / "LOGS.PRM"), theirLog);
  EXPECT_EQ(bytesIn(dest / "LOGS.TMP"), theirOpen);
  EXPECT_EQ(harness::readText(dest / "LOGS.RAT"), "rate * * 60\n");
  EXPECT_EQ(harness::filesIn(dest),
            (std::set<std::string>{"LOGS.CNF", "LOGS.PRM", "LOGS.RAT", "LOGS.TMP", "install",
                                   "log-in", "log-off"}));
  expectCopied(dest, kSuiteFiles);
}

// Tries the exact limit and one byte below it, for a new install and for an upgrade. The figure
// comes from TALLIX_DISK_FREE while the real disk has room, so the files arrive even when the
// space is reported as too small.
TEST_F(Install, TooLittleFreeSpaceIsReportedAfterEveryFileWasTried) {
  // Files take whole blocks; an upgrade frees each old copy as its new one
  // takes its place, so it needs room for its largest file only.
  struct statvfs disk;
  ASSERT_EQ(statvfs(suite.root.c_str(), &disk), 0);
  const long long block = static_cast<long long>(disk.f_frsize);
  long long total = 0, largest = 0;
  for (const std::string& name : kSuiteFiles) {
    // Rounds up to whole blocks: with blocks of 4096, a file of 5000 bytes counts as (5000 + 4095)
    // / 4096 = 2 blocks, or 8192 bytes.
    const long long size = (sourceSize({name}) + block - 1) / block * block;
    total += size;
    largest = std::max(largest, size);
  }
  struct Case {
    bool upgrade;
    long long free;
    bool enough;
  };
  for (const Case& c :
       {Case{false, total - 1, false}, Case{false, total, true}, Case{false, -1, false},
        Case{true, largest, true}, Case{true, largest - 1, false}}) {
    SCOPED_TRACE(std::string(c.upgrade ? "upgrade, " : "new, ") + std::to_string(c.free));
    fs::remove_all(dest);
    if (c.upgrade) {
      fs::create_directories(dest);
      for (const std::string& name : kSuiteFiles) fs::copy_file(suite.dir / name, dest / name);
    }
    // The second answer depends on the case: n replaces the configuration at the upgrade question,
    // y has the missing directory created.
    const RunResult r = install(
        "y{idle}" + std::string(c.upgrade ? "n" : "y") + copied() + "{snap end}x",
        harness::Options{.args = {"C:\\TALLIX"}, .diskFree = "C=" + std::to_string(c.free)});
    const ScreenShot* e = r.find("end");
    ASSERT_NE(e, nullptr) << r.last().dump();
    expectCopied(dest, kSuiteFiles);
    if (c.enough) {
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_TRUE(e->contains("All files are successfully copied to C:\\TALLIX"));
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << r.output;
    expectWindow(
        *e, kSummary, "INSTALL ERROR", true,
        {"", "    An ERROR occured during the installation process",
         "The following are the error messages", "", "  Not enough space on destination drive.", "",
         "See INSTALLATION in the manual", "Press any key to continue "});
    // The main window's interior is cleared under the summary.
    EXPECT_EQ(inside(*e, kMain, 2), line(kMain, ""));
    EXPECT_FALSE(e->contains("successfully"));
    // Once the screen is gone, the summary stays on standard error.
    EXPECT_EQ(r.output, "install: Not enough space on destination drive.\n");
  }
}

// x, y and z are already waiting while the files are copied. If they were not dropped, one of them
// would close the summary before the snapshot; q is the key that closes it.
TEST_F(Install, KeysTypedDuringTheCopyDoNotAnswerTheSummary) {
  const RunResult r = install("y{idle}yxyz{idle}{snap summary}q",
                              harness::Options{.args = {"C:\\TALLIX"}, .diskFree = "C=1"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  const ScreenShot* s = r.find("summary");
  ASSERT_NE(s, nullptr) << r.last().dump();
  EXPECT_EQ(inside(*s, kSummary, 5), line(kSummary, "  Not enough space on destination drive."));
  expectCopied(dest, kSuiteFiles);
}

TEST_F(Install, AFileThatCannotBeReadIsNamedAndTheOldCopyStays) {
  // Reading /proc/self/mem from its start fails for every reader, root too.
  fs::create_symlink("/proc/self/mem", suite.dir / "BROKEN");
  fs::create_directories(dest);
  { std::ofstream(dest / "BROKEN") << "the old copy"; }
  // copied() allows a pause for BROKEN too, as its target counts as a regular file. The
  // destination exists, so there is no create question to answer.
  const RunResult r = installTo("C:\\TALLIX", "y{idle}" + copied() + "{snap summary}x");
  EXPECT_EQ(r.exitCode, 1) << r.output << r.last().dump();
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr) << r.last().dump();
  EXPECT_EQ(inside(*w, kCopy, 1), line(kCopy, "Copying BROKEN to C:\\TALLIX\\BROKEN")) << w->dump();
  // The copy window gives the number of the error and the summary below its text. The files after
  // it are still copied.
  EXPECT_EQ(inside(*w, kCopy, 2), line(kCopy, "     File BROKEN NOT copied: Error 100"));
  EXPECT_EQ(inside(*w, kCopy, 4), line(kCopy, "     File INSTALL Completed"));
  const ScreenShot* s = r.find("summary");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(inside(*s, kSummary, 5), line(kSummary, "  BROKEN not copied: Disk read error."))
      << s->dump();
  EXPECT_EQ(harness::readText(dest / "BROKEN"), "the old copy");
  EXPECT_EQ(harness::filesIn(dest),
            (std::set<std::string>{"BROKEN", "LOGS.CNF", "install", "log-in", "log-off"}));
  expectCopied(dest, kSuiteFiles);
}

// A directory may allow entering without allowing listing. INSTALL must then say so, instead of
// reporting a successful install of no files.
TEST_F(Install, ASourceDirectoryThatCannotBeListedIsAnError) {
  // Changing to another user takes root, and root itself would not be stopped by the missing
  // right.
  if (getuid() != 0) GTEST_SKIP() << "not root: cannot run as another user here";
  // mkdtemp makes the root for its owner alone; nobody has to be able to pass through it.
  fs::permissions(suite.root, static_cast<fs::perms>(0755));
  fs::create_directories(dest);
  fs::permissions(dest, fs::perms::all);
  // The program can be started from it, but its files cannot be listed.
  fs::permissions(suite.dir, static_cast<fs::perms>(0311));
  // No file is found, so no pause is needed ahead of the snapshot.
  const RunResult r = install("y{idle}" + copiedFiles(0) + "{snap summary}x",
                              harness::Options{.args = {"C:\\TALLIX"}, .asNobody = true});
  // Given back before the checks, since a failed ASSERT would leave the test at once.
  fs::permissions(suite.dir, static_cast<fs::perms>(0755));
  EXPECT_EQ(r.exitCode, 1) << r.output << r.last().dump();
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr) << r.last().dump();
  expectWindow(*w, kCopy, "File Copy", true, {""});
  const ScreenShot* s = r.find("summary");
  ASSERT_NE(s, nullptr);
  expectWindow(*s, kSummary, "INSTALL ERROR", true,
               {"", "    An ERROR occured during the installation process",
                "The following are the error messages", "",
                "  Unable to list the source directory: Access denied.", "",
                "See INSTALLATION in the manual", "Press any key to continue "});
  EXPECT_EQ(r.output, "install: Unable to list the source directory: Access denied.\n");
  EXPECT_TRUE(harness::filesIn(dest).empty());
}

// DOS takes two spellings of a name for one file, the host does not. Each source file must end up
// under its own spelling without wiping out another.
TEST_F(Install, EveryFileEndsUnderItsOwnNameWhateverTheCaseOfTheOthers) {
  suite.write("NOTE.TXT", pattern(30, 1));
  suite.write("note.txt", pattern(40, 2));
  fs::create_directories(dest);
  const std::vector<uint8_t> old = pattern(50, 3);
  // An earlier copy under DOS names, one program under both spellings, and
  // the configuration in a spelling of its own.
  for (const char* name : {"LOG-IN", "log-off", "LOG-OFF", "logs.cnf"}) {
    // The old files are shorter and have a seed of their own, so a copy that was not replaced is
    // easy to tell.
    std::ofstream out(dest / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  }
  const RunResult r = installTo("C:\\TALLIX", "y{idle}n" + copied() + "x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr) << r.last().dump();
  // Of two names that differ only in case, the second is shown as it is on the host; otherwise its
  // lines would look the same as the first's.
  expectWindow(*w, kCopy, "File Copy", true,
               {"Copying INSTALL to C:\\TALLIX\\INSTALL", "     File INSTALL Completed",
                "Copying LOG-IN to C:\\TALLIX\\LOG-IN", "     File LOG-IN Completed",
                "Copying LOG-OFF to C:\\TALLIX\\LOG-OFF", "     File LOG-OFF Completed",
                "Copying LOGS.CNF to C:\\TALLIX\\LOGS.CNF", "     File LOGS.CNF Completed",
                "Copying NOTE.TXT to C:\\TALLIX\\NOTE.TXT", "     File NOTE.TXT Completed",
                "Copying note.txt to C:\\TALLIX\\note.txt", "     File note.txt Completed", ""});
  // LOG-IN gave way to log-in; log-off was replaced and LOG-OFF left alone.
  EXPECT_EQ(harness::filesIn(dest),
            (std::set<std::string>{"LOG-OFF", "NOTE.TXT", "install", "log-in", "log-off",
                                   "logs.cnf", "note.txt"}));
  // LOGS.CNF is not in this list because it took the existing name logs.cnf; its content is
  // checked separately below.
  expectCopied(dest, {"NOTE.TXT", "note.txt", "install", "log-in", "log-off"});
  EXPECT_EQ(bytesIn(dest / "LOG-OFF"), old);
  EXPECT_EQ(bytesIn(dest / "logs.cnf"), config);
}

// Both source names match the single file Notes when case is ignored. Whichever of them takes its
// place, the other must not fail for want of it, and Notes itself must be gone.
TEST_F(Install, TwoSpellingsOverAThirdEndWithBothAndNoFailure) {
  suite.write("NOTES", pattern(30, 1));
  suite.write("notes", pattern(40, 2));
  fs::create_directories(dest);
  { std::ofstream(dest / "Notes") << "an earlier copy"; }
  const RunResult r = installTo("C:\\TALLIX", "y{idle}" + copied() + "{snap done}x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  EXPECT_EQ(r.output, "");
  const ScreenShot* d = r.find("done");
  ASSERT_NE(d, nullptr) << r.last().dump();
  EXPECT_TRUE(d->contains("All files are successfully copied to C:\\TALLIX")) << d->dump();
  EXPECT_EQ(harness::filesIn(dest),
            (std::set<std::string>{"LOGS.CNF", "NOTES", "install", "log-in", "log-off", "notes"}));
  expectCopied(dest, {"NOTES", "notes", "install", "log-in", "log-off", "LOGS.CNF"});
}

TEST_F(Install, StandardErrorNamesTheFilesAsTheyAreOnDisk) {
  fs::create_directories(dest);
  // Each refused, the lower-case names on the screen in DOS's upper case.
  fs::create_directories(dest / "install");
  fs::create_symlink(suite.root / "nowhere", suite.dir / "café");
  // Two errors fill the first page of the summary, and the closing line needs a second one, hence
  // two keys.
  const RunResult r = installTo("C:\\TALLIX", "y{idle}" + copied() + "{snap summary}xx");
  EXPECT_EQ(r.exitCode, 1) << r.output << r.last().dump();
  const ScreenShot* s = r.find("summary");
  ASSERT_NE(s, nullptr) << r.last().dump();
  EXPECT_TRUE(s->contains("  CAF\x90 not copied: a link to nothing.")) << s->dump();
  EXPECT_TRUE(s->contains("  INSTALL not copied: ")) << s->dump();
  const std::string out = r.output;
  EXPECT_NE(out.find("install: café not copied: a link to nothing.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("install: install not copied: "), std::string::npos) << out;
  // Neither upper-case form may turn up here: someone who reads standard error has to find the
  // names with the host's own tools.
  EXPECT_EQ(out.find("CAF"), std::string::npos) << out;
  EXPECT_EQ(out.find("INSTALL"), std::string::npos) << out;
}

// The path is shown in DOS capitals, which hide the spelling the directory will get. The extra row
// tells it: a new name as it was given, and an existing directory as it is on disk.
TEST_F(Install, TheHostDirectoryShownIsTheOneThatWillBeMadeInItsCase) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keys;
    fs::path made;
  };
  fs::create_directories(suite.root / "Work");
  const std::vector<Case> cases = {
      {"given", {"C:\\dest"}, "{snap confirm}y{idle}y", suite.root / "dest"},
      {"typed, below a directory in another case",
       {},
       "c:\\work\\New Dir\n{snap confirm}y{idle}y",
       suite.root / "Work" / "New Dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = install(c.keys + copied() + "x", harness::Options{.args = c.args});
    EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
    const ScreenShot* shot = r.find("confirm");
    ASSERT_NE(shot, nullptr) << r.last().dump();
    const std::string shown = "that is " + c.made.string();
    std::string joined;
    // Joins the six interior rows without a break, so that a name wrapped onto the next row is
    // found in one piece.
    for (int y = kConfirm.y + 1; y < kConfirm.y + kConfirm.height - 1; ++y)
      joined += shot->text(kConfirm.x + 1, y, kConfirm.width - 2);
    // Compares one row's width, 33 characters, and looks for the last name on its own.
    EXPECT_NE(joined.find(shown.substr(0, 33)), std::string::npos) << shot->dump();
    EXPECT_NE(joined.find(c.made.filename().string()), std::string::npos) << shot->dump();
    EXPECT_TRUE(fs::is_directory(c.made));
  }
}

// File names are UTF-8 on the host and single bytes on the screen: \x9A is the capital U with
// umlaut, \x90 the capital E with acute. Only the display may change; the names on disk keep their
// bytes.
TEST_F(Install, NamesOutsideAsciiAreShownInCodePage437AndKeptOnTheHost) {
  suite.write("café.txt", pattern(10, 7));
  suite.write("raw\xFF", pattern(11, 8));  // no UTF-8: kept as it is, shown as "?"
  const RunResult r = installTo("C:\\Über2", "y{idle}{snap create}y" + copied() + "x");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* q = r.find("create");
  ASSERT_NE(q, nullptr) << r.last().dump();
  // The literals are split after \x9A because B and E are hex digits and would be read as part of
  // the escape.
  expectWindow(*q, kCreate,
               "C:\\\x9A"
               "BER2 not Found",
               true,
               {"Do you want C:\\\x9A"
                "BER2 Created? ",
                "Y/y or N/n "});
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr);
  expectWindow(*w, kCopy, "File Copy", true,
               {"Copying CAF\x90.TXT to C:\\\x9A"
                "BER2\\CAF\x90.TXT",
                "     File CAF\x90.TXT Completed"});
  // RAW? is the sixth file, and five files at two rows each stand above it.
  EXPECT_EQ(inside(*w, kCopy, 11), line(kCopy,
                                        "Copying RAW? to C:\\\x9A"
                                        "BER2\\RAW?"));
  const fs::path made = suite.root / "Über2";
  EXPECT_EQ(harness::filesIn(suite.root), (std::set<std::string>{".run", "LOGS", "Über2"}));
  expectCopied(made, {"café.txt", "raw\xFF", "install", "log-in", "log-off", "LOGS.CNF"});

  // Typed, in the other case, the same directory; a failure named on
  // standard error in the host's encoding.
  fs::create_symlink(suite.root / "nowhere", suite.dir / "öd");
  // The path now goes in at the prompt. The directory exists from the first run, so the second y
  // keeps its configuration at the upgrade question.
  const RunResult typed = install("C:\\über2\ny{idle}y" + copied() + "x");
  EXPECT_EQ(typed.exitCode, 1) << typed.output << typed.last().dump();
  EXPECT_EQ(typed.output, "install: öd not copied: a link to nothing.\n");
  EXPECT_EQ(harness::filesIn(suite.root), (std::set<std::string>{".run", "LOGS", "Über2"}));
  // Still the six files of the first install: the dangling link added nothing.
  EXPECT_EQ(harness::filesIn(made).size(), 6u);
}

// Sets up a link to a directory, one to nothing and one to a file, a program with the set-user-ID
// bit, and a read-only old copy. The first two must be reported and the rest copied.
TEST_F(Install, LinksAndModes) {
  fs::create_directories(suite.root / "DOCS");
  fs::create_directory_symlink(suite.root / "DOCS", suite.dir / "DOCS");
  fs::create_symlink(suite.root / "GONE", suite.dir / "OLD");
  suite.write("NOTES", pattern(20, 4));
  fs::create_symlink(suite.dir / "NOTES", suite.dir / "LINK");
  fs::permissions(suite.dir / "log-in", static_cast<fs::perms>(04777));
  fs::create_directories(dest);
  { std::ofstream(dest / "install") << "a read-only earlier copy"; }
  fs::permissions(dest / "install", static_cast<fs::perms>(0444));
  // A strict umask shows that the new files obey it; the group and other bits must be missing from
  // every mode checked below.
  const mode_t before = umask(077);
  // Six pauses: the link to a file counts as a file, the two other links do not.
  const RunResult r =
      installTo("C:\\TALLIX", "y{idle}" + copiedFiles(6) + "{snap page1}x{snap page2}x");
  // Put back before the first check that could end the test, as the umask belongs to the whole
  // test process.
  umask(before);
  EXPECT_EQ(r.exitCode, 1) << r.output << r.last().dump();
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr) << r.last().dump();
  // Twelve lines are left in view; what came before the end of INSTALL has scrolled away.
  expectWindow(*w, kCopy, "File Copy", true,
               {"     File INSTALL Completed", "Copying LINK to C:\\TALLIX\\LINK",
                "     File LINK Completed", "Copying LOG-IN to C:\\TALLIX\\LOG-IN",
                "     File LOG-IN Completed", "Copying LOG-OFF to C:\\TALLIX\\LOG-OFF",
                "     File LOG-OFF Completed", "Copying LOGS.CNF to C:\\TALLIX\\LOGS.CNF",
                "     File LOGS.CNF Completed", "Copying NOTES to C:\\TALLIX\\NOTES",
                "     File NOTES Completed", "Not Copying OLD, a link to nothing", ""});
  // The summary in pages: each ends with the prompt, nothing scrolls away.
  const ScreenShot* p1 = r.find("page1");
  ASSERT_NE(p1, nullptr);
  expectWindow(
      *p1, kSummary, "INSTALL ERROR", true,
      {"", "    An ERROR occured during the installation process",
       "The following are the error messages", "", "  DOCS not copied: a link to a directory.",
       "  OLD not copied: a link to nothing.", "", "Press any key to continue "});
  const ScreenShot* p2 = r.find("page2");
  ASSERT_NE(p2, nullptr);
  expectWindow(
      *p2, kSummary, "INSTALL ERROR", true,
      {"See INSTALLATION in the manual", "", "", "", "", "", "", "Press any key to continue "});
  EXPECT_EQ(r.output,
            "install: DOCS not copied: a link to a directory.\n"
            "install: OLD not copied: a link to nothing.\n");
  // A link to a file is that file's bytes; modes as cp gives a new file.
  ASSERT_TRUE(fs::is_regular_file(dest / "LINK"));
  EXPECT_FALSE(fs::is_symlink(dest / "LINK"));
  EXPECT_EQ(bytesIn(dest / "LINK"), pattern(20, 4));
  EXPECT_EQ(harness::filesIn(dest),
            (std::set<std::string>{"LINK", "LOGS.CNF", "NOTES", "install", "log-in", "log-off"}));
  EXPECT_EQ(bytesIn(dest / "install"), bytesIn(suite.dir / "install"));
  // Source mode 04777 without the bits of 077 is 0700, and the set-user-ID bit is not carried
  // over. For install, the old copy's 0444 must not live on either.
  EXPECT_EQ(static_cast<int>(fs::status(dest / "log-in").permissions()), 0700);
  EXPECT_EQ(static_cast<int>(fs::status(dest / "install").permissions()), 0700);
  EXPECT_EQ(static_cast<int>(fs::status(dest / "LOGS.CNF").permissions()), 0600);
}

// One space error, ten dangling links and one long name make twelve messages, too many for one
// page. Each must be seen before a key moves on, and standard error must carry them all in the
// same order.
TEST_F(Install, EveryFailureIsSeenPageByPageAndLeftOnStandardError) {
  std::vector<std::string> rows, written;
  for (char c = 'A'; c <= 'J'; ++c) {
    const std::string name = std::string("GONE") + c;
    fs::create_symlink(suite.root / "nowhere", suite.dir / name);
    rows.push_back("  " + name + " not copied: a link to nothing.");
  }
  const std::string longName(60, 'L');
  fs::create_symlink(suite.root / "nowhere", suite.dir / longName);
  // 2 + 60 + 31 = 93 characters, which the summary wraps into rows of 53 and 40.
  const std::string longError = "  " + longName + " not copied: a link to nothing.";
  // The links are not copied, so the pauses are for the four suite files; three pages follow, each
  // with its snapshot and its key.
  std::string keys = "y{idle}y" + copiedFiles(4);
  for (int page = 1; page <= 3; ++page) keys += "{snap page" + std::to_string(page) + "}x";
  const RunResult r = install(keys, harness::Options{.args = {"C:\\TALLIX"}, .diskFree = "C=1"});
  EXPECT_EQ(r.exitCode, 1) << r.output << r.last().dump();
  const std::string space = "  Not enough space on destination drive.";
  // Every page has seven rows and the prompt. The first spends four on the heading and has room
  // for three messages, the second takes seven, and the third the last two, one of them on two
  // rows.
  const std::vector<std::vector<std::string>> pages = {
      {"", "    An ERROR occured during the installation process",
       "The following are the error messages", "", space, rows[0], rows[1],
       "Press any key to continue "},
      {rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8], "Press any key to continue "},
      {rows[9], longError.substr(0, 53), longError.substr(53), "", "See INSTALLATION in the manual",
       "", "", "Press any key to continue "}};
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const ScreenShot* p = r.find("page" + std::to_string(i + 1));
    ASSERT_NE(p, nullptr) << r.last().dump();
    expectWindow(*p, kSummary, "INSTALL ERROR", true, pages[i]);
  }
  std::string expected = "install: Not enough space on destination drive.\n";
  // Standard error has the messages without the two blanks of the window and without its line
  // breaks.
  for (const std::string& row : rows) expected += "install: " + row.substr(2) + "\n";
  expected += "install: " + longError.substr(2) + "\n";
  EXPECT_EQ(r.output, expected);
  expectCopied(dest, kSuiteFiles);
}

TEST_F(Install, EachLineStandsBeforeItsCopyAndALongOneShowsHowFarItIs) {
  // Paced, the big file takes about a second and a half, the others less
  // than a second each.
  const size_t big = 24 << 20;
  suite.write("BIG", pattern(big, 6));
  // The extra snapshot is taken when the copy looks for a key ahead of the first file. BIG's line
  // must stand there by then, with no percentage yet.
  const RunResult r =
      install("y{idle}y{snap before}" + copiedFiles(5) + "x",
              harness::Options{.args = {"C:\\TALLIX"}, .env = {{"TALLIX_COPY_PACE", "16000000"}}});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* b = r.find("before");
  ASSERT_NE(b, nullptr) << r.last().dump();
  expectWindow(*b, kCopy, "File Copy", true, {"Copying BIG to C:\\TALLIX\\BIG", ""});
  const ScreenShot* w = r.find("copy");
  ASSERT_NE(w, nullptr);
  // Only the slow file ends with a percentage; the line of INSTALL, which is done sooner, stays
  // plain.
  expectWindow(*w, kCopy, "File Copy", true,
               {"Copying BIG to C:\\TALLIX\\BIG 100%", "     File BIG Completed",
                "Copying INSTALL to C:\\TALLIX\\INSTALL", "     File INSTALL Completed"});
  expectCopied(dest, {"BIG", "install", "log-in", "log-off", "LOGS.CNF"});
}

// Comparing path texts would not be enough: the same directory is reached here by its name, in
// lower case with a closing backslash, through a link, and as the root of another drive.
TEST_F(Install, TheSourceDirectoryUnderAnyNameIsRefused) {
  fs::create_directory_symlink(suite.dir, suite.root / "ALIAS");
  const std::string drives = "C=" + suite.root.string() + ";D=" + suite.dir.string();
  const std::map<std::string, std::string> before = tree(suite.root);
  for (const char* path : {"C:\\LOGS", "c:\\logs\\", "C:\\ALIAS", "D:\\"}) {
    SCOPED_TRACE(path);
    const RunResult r =
        install("y{idle}{snap same}x", harness::Options{.args = {path}, .drives = drives});
    const ScreenShot* s = r.find("same");
    ASSERT_NE(s, nullptr) << r.last().dump();
    // The path in the message differs from case to case, so just the frame is compared here and
    // the fixed parts of the text are searched for.
    expectWindow(*s, kSameDirectory, "Install Path Error", true, {});
    EXPECT_TRUE(s->contains("is the directory INSTALL was started from.")) << s->dump();
    EXPECT_TRUE(s->contains("The files can not be copied onto themselves."));
    EXPECT_TRUE(s->contains("Press any key to continue "));
    expectAborted(r, 1);
    EXPECT_EQ(tree(suite.root), before);
  }
}

// A plain file as the last part of the path is an error that typing again can mend, so the prompt
// comes back instead of an exit with code 1. Esc there ends with 0.
TEST_F(Install, AFileForTheDestinationIsSaidAndThePathAskedAgain) {
  const std::map<std::string, std::string> before = tree(suite.root);
  const RunResult given = installTo("C:\\LOGS\\LOG-IN", "y{idle}{snap file}x{snap path}{Esc}");
  const ScreenShot* f = given.find("file");
  ASSERT_NE(f, nullptr) << given.last().dump();
  expectWindow(*f, {8, 6, 50, 7, 0x47, 0x74}, "C:\\LOGS\\LOG-IN is a File", true,
               {"That is a file, not a directory.", "Enter the path of a directory.",
                "Press any key to continue ", "", ""});
  const ScreenShot* p = given.find("path");
  ASSERT_NE(p, nullptr);
  expectWindow(*p, kPathEntry, "Enter Drive/Path", true, {"Enter a Drive and Path ", ""});
  expectAborted(given, 0);
  EXPECT_EQ(tree(suite.root), before);

  // Typed, and then a directory typed instead.
  const RunResult typed =
      install("C:\\LOGS\\LOG-OFF\n{idle}y{idle}{snap file}x\\NEW\ny{idle}y" + copied() + "x");
  EXPECT_EQ(typed.exitCode, 0) << typed.output << typed.last().dump();
  const ScreenShot* t = typed.find("file");
  ASSERT_NE(t, nullptr) << typed.last().dump();
  EXPECT_TRUE(t->contains("C:\\LOGS\\LOG-OFF is a File")) << t->dump();
  expectCopied(suite.root / "NEW", kSuiteFiles);
}

// The extra row is there to tell where a path really leads. With C: mapped to / the path already
// reads like the host's, so the question must follow directly.
TEST_F(Install, APathTheDriveMapLeavesWhereItReadsShowsNoHostDirectory) {
  // C: is the whole file system: C:\TMP\... is /tmp/....
  const RunResult r = install("{snap confirm}{Esc}",
                              harness::Options{.args = {"C:\\TMP\\TALLIX"}, .drives = "C=/"});
  const ScreenShot* c = r.find("confirm");
  ASSERT_NE(c, nullptr) << r.last().dump();
  // Found by its text, so that the row below can be checked without counting the rows above.
  const int at = c->rowOf("DRIVE/PATH: C:\\TMP\\TALLIX");
  ASSERT_GT(at, 0) << c->dump();
  EXPECT_EQ(c->text(kConfirm.x + 1, at + 1, 33), line(kConfirm, "Is this correct? Y/N "));
  EXPECT_FALSE(c->contains("that is"));
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(Install, ADirectoryThatCannotBeMadeOrUsedIsReported) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keys, error;
  };
  // 300 characters are more than the 255 bytes that common Linux file systems allow for a name, so
  // the attempt to create it fails even for root.
  const std::string tooLong = "C:\\" + std::string(300, 'N');
  const std::vector<Case> cases = {
      {"a name too long to create",
       {tooLong},
       "y{idle}y{snap error}x",
       " Unable to create the directory: Path not found."},
  };
  const std::map<std::string, std::string> before = tree(suite.root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both questions are answered with y, so the failure comes from the creation itself. It is
    // shown in the summary window, and the tree must be unchanged.
    const RunResult r = install(c.keys, harness::Options{.args = c.args});
    const ScreenShot* e = r.find("error");
    ASSERT_NE(e, nullptr) << r.last().dump();
    expectWindow(*e, kSummary, "INSTALL ERROR", true,
                 {"", "    An ERROR occured during the installation process",
                  "The following are the error messages", "", c.error, "",
                  "See INSTALLATION in the manual", "Press any key to continue "});
    expectAborted(r, 1);
    EXPECT_EQ(tree(suite.root), before);
  }
}

// Arguments are settled before any screen is drawn. Two destinations or an unknown option give
// exit code 2 and a single line of error; help and version print their text and end with 0.
TEST_F(Install, TheCommandLineAnswersHelpAndRefusesBadArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"C:\\A", "C:\\B"}, std::vector<std::string>{"-q"}}) {
    const RunResult r = install("", harness::Options{.args = args});
    EXPECT_EQ(r.exitCode, 2);
    // rfind from position 0 checks that the output begins with the program's name.
    EXPECT_EQ(r.output.rfind("install: ", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_TRUE(r.screens.empty());
  }
  const RunResult version = install("", harness::Options{.args = {"--version"}});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, std::string("install ") + TALLIX_VERSION + "\n");
  const RunResult help = install("", harness::Options{.args = {"--help"}});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind("Usage: install [DESTINATION]\n", 0), 0u) << help.output;
  EXPECT_TRUE(help.screens.empty());
  EXPECT_FALSE(fs::exists(suite.root / "--help"));
}

}  // namespace
