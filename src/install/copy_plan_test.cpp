/*
 * Checks the copy plan and its space figure on directory listings written out by hand. Each test
 * feeds a source and a destination listing to planCopy, then compares the plan as text, one line
 * per entry, or passes it on to spaceNeeded and compares the bytes. The text leaves out the sizes
 * of replaced files, so those are checked only through spaceNeeded. The order of lines counts in
 * every comparison, since the plan's order also decides when space is taken and freed.
 */
#include "install/copy_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace install {
namespace {

using Kind = platform::DirectoryEntry::Kind;
using Step = PlannedFile::Step;

// The last field is the entry's error, and 0 lets the kind decide; any other value gets the entry
// refused whatever its kind. The default size serves tests that compare names only.
platform::DirectoryEntry file(const char* name, long long size = 100) {
  return {name, Kind::file, size, 0};
}

// A plan in a line per entry: step, shown name, target and what gives way.
std::vector<std::string> lines(const std::vector<PlannedFile>& plan) {
  std::vector<std::string> out;
  for (const PlannedFile& f : plan) {
    std::string line = f.step == Step::copy ? "copy " : f.step == Step::pass ? "pass " : "refuse ";
    line += f.shown;
    // Only a copied entry has a target: planCopy calls planTarget for no other step.
    if (f.step == Step::copy) line += " -> " + f.target;
    if (f.step == Step::refuse) line += ": " + f.refusal;
    // The old names come in the order of the destination listing, which is how planTarget gathers
    // them.
    for (const std::string& old : f.givesWay) line += " over " + old;
    out.push_back(line);
  }
  return out;
}

TEST(CopyPlan, EveryFileUnderItsExactNameAndNoTwoInOneTarget) {
  // PIPE and LOCKED are of the same kind: error 5 alone brings LOCKED into the plan, while PIPE
  // and SUB must leave no line. NOTE.TXT and note.txt share one DOS name, so both are shown as
  // spelt, and the stable sort keeps them in this order.
  const std::vector<platform::DirectoryEntry> source = {file("LOGS.PRM"),
                                                        file("NOTE.TXT"),
                                                        file("install"),
                                                        file("log-in"),
                                                        file("logs.cnf"),
                                                        file("note.txt"),
                                                        {"SUB", Kind::directory, 0, 0},
                                                        {"DOCS", Kind::linkToDirectory, 0, 0},
                                                        {"OLD", Kind::danglingLink, 0, 0},
                                                        {"PIPE", Kind::other, 0, 0},
                                                        {"LOCKED", Kind::other, 0, 5}};
  struct Case {
    const char* what;
    std::vector<platform::DirectoryEntry> destination;
    bool keepConfig;
    std::vector<std::string> plan;
  };
  // In the second case note.txt does not list the destination's NOTE.TXT as giving way, because
  // the source has its own NOTE.TXT to replace it. In the third, log-in is found under its exact
  // name, so planTarget returns at once and LOG-IN stays; the directory INSTALL can't be replaced,
  // so it does not give way to install.
  const std::vector<Case> cases = {
      {"a new directory",
       {},
       false,
       {"refuse DOCS: a link to a directory", "copy INSTALL -> install",
        "refuse LOCKED: Access denied", "copy LOG-IN -> log-in", "copy LOGS.CNF -> logs.cnf",
        "pass LOGS.PRM", "copy NOTE.TXT -> NOTE.TXT", "copy note.txt -> note.txt",
        "refuse OLD: a link to nothing"}},
      {"an earlier copy in other cases",
       {file("INSTALL"),
        file("LOG-IN"),
        file("LOGS.CNF"),
        file("Log-In"),
        file("NOTE.TXT"),
        {"install.d", Kind::directory, 0, 0}},
       true,
       {"refuse DOCS: a link to a directory", "copy INSTALL -> install over INSTALL",
        "refuse LOCKED: Access denied", "copy LOG-IN -> log-in over LOG-IN over Log-In",
        "pass LOGS.CNF", "pass LOGS.PRM", "copy NOTE.TXT -> NOTE.TXT", "copy note.txt -> note.txt",
        "refuse OLD: a link to nothing"}},
      {"the exact name there, and the configuration in the destination's spelling",
       {file("LOG-IN"), file("log-in"), file("LOGS.CNF"), {"INSTALL", Kind::directory, 0, 0}},
       false,
       {"refuse DOCS: a link to a directory", "copy INSTALL -> install",
        "refuse LOCKED: Access denied", "copy LOG-IN -> log-in", "copy LOGS.CNF -> LOGS.CNF",
        "pass LOGS.PRM", "copy NOTE.TXT -> NOTE.TXT", "copy note.txt -> note.txt",
        "refuse OLD: a link to nothing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lines(planCopy(source, c.destination, c.keepConfig)), c.plan);
  }
}

// A shared suite's data directory (the open entries, the lock, the ledger)
// is the data of a suite in use: never copied, the destination's kept.
TEST(CopyPlan, ASharedSuitesDataDirectoryIsNeitherCopiedNorReplaced) {
  const std::vector<platform::DirectoryEntry> source = {file("log-in"),
                                                        {"shared", Kind::directory, 0, 0}};
  // With log-in there under its exact name, the file is replaced in place and no "over" follows.
  const std::vector<platform::DirectoryEntry> destination = {{"shared", Kind::directory, 0, 0},
                                                             file("log-in")};
  EXPECT_EQ(lines(planCopy(source, destination, false)),
            std::vector<std::string>{"copy LOG-IN -> log-in"});
}

TEST(CopyPlan, AFileThatGivesWayToTwoIsRemovedOnceAndCountedOnce) {
  const long long kB = 4096;
  const std::vector<platform::DirectoryEntry> source = {file("NOTES", 10), file("notes", 20),
                                                        file("ZZZ", 3 * kB)};
  const std::vector<platform::DirectoryEntry> destination = {file("Notes", kB)};
  // Both source files first claim Notes, and planCopy leaves it to the first in sorted order. Were
  // its block freed twice, nothing would be taken when ZZZ starts and the peak would be 3 * kB.
  const std::vector<PlannedFile> plan = planCopy(source, destination, false);
  EXPECT_EQ(lines(plan), (std::vector<std::string>{"copy NOTES -> NOTES over Notes",
                                                   "copy notes -> notes", "copy ZZZ -> ZZZ"}));
  // Notes's block is freed once: NOTES takes it, then notes one, ZZZ three.
  EXPECT_EQ(spaceNeeded(plan, kB), 4 * kB);
}

TEST(CopyPlan, TheSpaceNeededFollowsTheCopysOwnOrder) {
  const long long kB = 4096;
  struct Case {
    const char* what;
    std::vector<platform::DirectoryEntry> source, destination;
    long long needed;
  };
  // In the third case A takes five blocks and frees one, so four stay taken; B then needs four
  // more while b still exists, which makes eight.
  const std::vector<Case> cases = {
      {"a new directory: every file, in whole blocks",
       {file("A", 1), file("B", kB), file("C", kB + 1)},
       {},
       kB + kB + 2 * kB},
      {"a suite replacing itself: its largest file beside its old copy",
       {file("A", 3 * kB), file("B", 7 * kB), file("C", 2 * kB)},
       {file("A", 3 * kB), file("B", 7 * kB), file("C", 2 * kB)},
       7 * kB},
      {"a file that grows, then one replaced: what the first took stays taken",
       {file("A", 5 * kB), file("B", 4 * kB)},
       {file("A", kB), file("b", 4 * kB)},
       4 * kB + 4 * kB},
      {"nothing copied", {file("LOGS.PRM", kB)}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(spaceNeeded(planCopy(c.source, c.destination, false), kB), c.needed);
  }
}

}  // namespace
}  // namespace install
