// The suite's own files in its directory, one row each: what INSTALL copies
// or passes over, which report targets TALLYSUM refuses, and the names the
// log files and the clock are kept under. A new file of the suite is a new
// row here and nowhere else.
//
// One spelling: a program creates each file under the name its row gives,
// and looks it up under that name first. Where the directory holds it in
// another case as well (LOGS.PRM beside logs.prm), the row's spelling is the
// one used by every program, which says so on standard error; with only
// other spellings there, the first in byte order.
#pragma once
#include <string_view>

namespace platform {

enum class SuiteRole {
  program,        // copied by INSTALL
  configuration,  // copied, or kept when asked
  rates,          // the site's own prices: never copied, the destination's kept
  openEntry,      // the data of a suite in use: never copied
  ledger,
  lock,
  clock,
  desktopCommands,
  journal,
  workFile,     // a file being written beside its target (an older form's fixed name)
  sharedData,   // a shared suite's data directory, beside the programs
  openEntries,  // in it: each member's open entry and desktop commands
};

struct SuiteFile {
  const char* name;  // as the programs write it; looked up in any case
  SuiteRole role;
  const char* purpose;  // for the person, in a line of at most 36 characters
};

inline constexpr SuiteFile kSuiteFiles[] = {
    {"log-in", SuiteRole::program, "log on: who, for what, a comment"},
    {"log-off", SuiteRole::program, "log off: total, into the log"},
    {"tallysum", SuiteRole::program, "totals and reports of the log"},
    {"install", SuiteRole::program, "copies the suite to a directory"},
    {"tallycfg", SuiteRole::program, "writes the configuration"},
    {"tallix", SuiteRole::program, "log-in, then the use's commands"},
    {"tallylog", SuiteRole::program, "corrects the log, keeps a journal"},
    {"logs.cnf", SuiteRole::configuration, "names, uses, password, commands"},
    {"LOGS.RAT", SuiteRole::rates, "prices for the bills"},
    {"logs.tmp", SuiteRole::openEntry, "the open entry while logged on"},
    {"logs.prm", SuiteRole::ledger, "the permanent log of entries"},
    {"logs.lck", SuiteRole::lock, "one program at a time on the log"},
    {"logs.clk", SuiteRole::clock, "the suite's clock, when it was set"},
    {"LOGS1.BAT", SuiteRole::desktopCommands, "commands for the chosen use"},
    {"logs.aud", SuiteRole::journal, "the journal of every correction"},
    {"logs.tm$", SuiteRole::workFile, "a log being written, beside it"},
    {"shared", SuiteRole::sharedData, "a shared suite's data, for everyone"},
    {"open", SuiteRole::openEntries, "in it: each member's open entry"},
};

// In a shared suite's open-entries directory, a member's open entry (in
// LOGS.TMP's layout) and desktop commands are the login name with these.
inline constexpr const char* kUserOpenEntrySuffix = ".tmp";
inline constexpr const char* kUserDesktopSuffix = ".bat";
// And, while a log-off is under way, the ledger's size when it stamped.
inline constexpr const char* kUserStampNoteSuffix = ".pos";

// The name of the first file of a role.
constexpr const char* suiteFileName(SuiteRole role) {
  for (const SuiteFile& f : kSuiteFiles)
    if (f.role == role) return f.name;
  return "";
}

// The row of a name in any case; nullptr for a file that is not the suite's.
const SuiteFile* suiteFileNamed(std::string_view name);

// Whether INSTALL copies a file of that name: programs, the configuration
// (unless kept) and whatever is not the suite's, never the data of a suite
// in use or a work file.
bool copiedByInstall(std::string_view name, bool keepConfiguration);

}  // namespace platform
