// LOG-IN reading its configuration file: the name from the command line, a
// file that is missing or too short, and the drive and path prompt.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = harness::fs;
using harness::RunResult;
using harness::ScreenShot;

// Follows {F10} in the scripts that log on; the scripts that leave with X end without it.
const std::string kStep = harness::kIdle;

// Only the first record counts. An empty log gives "", so a caller's comparison fails instead of
// indexing an empty vector. The name comes back filled with blanks to eight characters, as in "Lab
// ".
std::string nameInLogsTmp(const harness::Suite& s) {
  const auto log = harness::readLog(s.read("logs.tmp"));
  return log.empty() ? "" : log[0].name.str();
}

TEST(LogInConfig, FileNamedOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* file;      // written by tallycfg, below C:\LOGS
    // Also chooses the key script and which set of expectations applies.
    const char* notFound;  // the name the prompt reports, or nullptr when read
  };
  // A name that lacks ".cnf" gets it appended: LAB is looked up as LAB.cnf, while lab.cnf stays as
  // typed. In the last two cases a file does exist under the typed name, yet the name with the
  // suffix added is the one reported.
  const Case cases[] = {
      {{}, "logs.cnf", nullptr},
      {{"LAB"}, "LAB.cnf", nullptr},
      {{"lab.cnf"}, "lab.cnf", nullptr},
      {{"LAB"}, "LAB", "LAB.cnf"},
      // The test for ".cnf" is case-sensitive.
      {{"C:\\X\\LAB.CNF"}, "../X/LAB.CNF", "C:\\X\\LAB.CNF.cnf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A fresh suite for each case: the LAB.cnf of the second case would otherwise be found by the
    // fourth, which expects it to be missing.
    harness::Suite s;
    fs::create_directories(s.root / "X");
    s.config({"--name", "Lab", "--use", "Work"}, "", c.file);
    const RunResult r =
        s.logIn(c.notFound ? "{snap shown}X" : "{snap shown}{F10}" + kStep, {.args = c.args});
    const ScreenShot* shown = r.find("shown");
    ASSERT_NE(shown, nullptr) << r.output;
    if (c.notFound) {
      EXPECT_TRUE(shown->contains("Configuration File not Found")) << shown->dump();
      EXPECT_TRUE(shown->contains(std::string(c.notFound) + " File Not found.")) << shown->dump();
      EXPECT_FALSE(s.exists("logs.tmp"));
    } else {
      // Nine characters: the name filled to eight, then one more blank.
      EXPECT_TRUE(shown->contains("Lab      ")) << shown->dump();
      EXPECT_EQ(nameInLogsTmp(s), "Lab     ");
    }
    // Leaving the prompt with X counts as a normal end, so both kinds of case expect 0.
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
}

TEST(LogInConfig, MissingFileLeadsToThePromptAndXEndsInTheStartDirectory) {
  harness::Suite s;
  // A start directory other than C:\LOGS lets the two directory checks below tell the prompt's
  // directory from the one restored at the end.
  fs::create_directories(s.root / "WORK");
  const RunResult r = s.logIn("{snap prompt}X", {.cwd = "WORK"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const ScreenShot* p = r.find("prompt");
  ASSERT_NE(p, nullptr);
  // The message in its own double frame, the prompt beside it.
  EXPECT_EQ(p->ch(1, 2), 0xC9) << p->dump();
  EXPECT_EQ(p->text(2, 3, 28), "Configuration File not Found");
  EXPECT_EQ(p->attr(2, 3), 0x1B);
  EXPECT_TRUE(p->contains("logs.cnf File Not found."));
  EXPECT_TRUE(p->contains("Use ALT-L to change files"));
  EXPECT_EQ(p->dir, "C:\\LOGS");
  EXPECT_EQ(r.last().dir, "C:\\WORK");
  EXPECT_FALSE(s.exists("logs.tmp"));
}

TEST(LogInConfig, AConfigurationThatIsNoFileIsSaidWhatItIs) {
  struct Case {
    const char* what;
    // Puts the object in place before the run. It returns void because a gtest ASSERT inside it
    // leaves with a bare return.
    std::function<void(const fs::path&)> make;
    const char* kind;
  };
  const Case cases[] = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "a directory"},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "a pipe (FIFO)"},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::Suite s;
    // Made in upper case but reported as logs.cnf below, so the lookup has to match names
    // regardless of case.
    c.make(s.dir / "LOGS.CNF");
    // Nobody writes to the pipe, so a plain blocking open for reading would hang here and the
    // prompt would never be recorded.
    const RunResult r = s.logIn("{snap prompt}X");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const ScreenShot* p = r.find("prompt");
    ASSERT_NE(p, nullptr) << r.output;
    // The four blanks fill the text to 28 columns, the length of "Configuration File not Found",
    // so the whole width of that other message is compared.
    EXPECT_EQ(p->text(2, 3, 28), "Not a Configuration File    ") << p->dump();
    EXPECT_TRUE(p->contains(std::string("logs.cnf is ") + c.kind + ".")) << p->dump();
    EXPECT_FALSE(p->contains("Not found")) << p->dump();
    EXPECT_FALSE(s.exists("logs.tmp"));
  }
}

TEST(LogInConfig, PromptFindsTheFileInAnotherDirectory) {
  harness::Suite s;
  fs::create_directories(s.root / "CFG");
  s.config({"--name", "Ann", "--use", "Mail"}, "", "../CFG/LOGS.CNF");
  // Return keeps drive C; the path is taken from the root.
  const RunResult r = s.logIn("\nCFG\n{snap pick}{F10}" + kStep);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  ASSERT_NE(r.find("pick"), nullptr);
  // The directory given at the prompt is the current one while the pick screen is up; the last
  // check shows the start directory back at the end.
  EXPECT_EQ(r.find("pick")->dir, "C:\\CFG");
  EXPECT_TRUE(r.find("pick")->contains("Ann      "));
  EXPECT_EQ(r.last().dir, "C:\\LOGS");
}

TEST(LogInConfig, AltLInThePromptLoadsAnotherFile) {
  harness::Suite s;
  s.config({"--name", "Lab", "--use", "Work"}, "", "LAB.CNF");
  // LAB typed without a suffix has to reach the file written as LAB.CNF.
  const RunResult r = s.logIn("{AltL}LAB\n{snap pick}{F10}" + kStep);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  ASSERT_NE(r.find("pick"), nullptr);
  EXPECT_TRUE(r.find("pick")->contains("<- Names")) << r.find("pick")->dump();
  EXPECT_EQ(nameInLogsTmp(s), "Lab     ");
}

TEST(LogInConfig, AltLWithNoNameGoesBackToThePrompt) {
  harness::Suite s;
  // No file name, then Return at the path question: the file is tried
  // again, and the prompt comes back.
  const RunResult r = s.logIn("{AltL}\n\n{snap again}X");
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* again = r.find("again");
  ASSERT_NE(again, nullptr);
  // The empty answer leaves the default name in force, so the message still speaks of logs.cnf.
  EXPECT_TRUE(again->contains("logs.cnf File Not found.")) << again->dump();
  EXPECT_FALSE(again->contains("<- Names"));
  EXPECT_FALSE(s.exists("logs.tmp"));
}

TEST(LogInConfig, FileShorterThanOneRecordEndsWithError100) {
  harness::Suite s;
  s.write("LOGS.CNF", std::vector<uint8_t>(421, ' '));
  // No keys at all: the run has to end by itself, without a prompt to answer.
  const RunResult r = s.logIn("");
  EXPECT_EQ(r.exitCode, 100) << r.output;
  // The one line of a fatal file error, below the screen.
  std::vector<std::string> lines;
  std::string line;
  // Carriage returns and empty lines are dropped, so "\r\nError 100: Disk read error\r\n" yields a
  // single entry.
  for (char c : r.output) {
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      lines.push_back(line);
      line.clear();
    }
  }
  // Keeps a last line that has no newline after it.
  if (!line.empty()) lines.push_back(line);
  // Comparing the whole list also fails on any additional line of output.
  EXPECT_EQ(lines, std::vector<std::string>{"Error 100: Disk read error"}) << r.output;
  EXPECT_FALSE(s.exists("logs.tmp"));
}

TEST(LogInConfig, OpenErrorWithoutPromptOffersX) {
  harness::Suite s;
  // Drive Q is not mapped: no disk prompt can help.
  const RunResult r = s.logIn("{snap error}X", {.args = {"Q:\\LAB"}});
  EXPECT_EQ(r.exitCode, 0) << r.output << r.last().dump();
  const ScreenShot* e = r.find("error");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(2, 4, 17), "Enter \"X\" to exit") << e->dump();
  // Tells this screen from the drive and path prompt, which carries that text for a missing file.
  EXPECT_FALSE(e->contains("File Not found."));
}

}  // namespace
