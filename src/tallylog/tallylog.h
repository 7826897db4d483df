// tallylog: corrections of a ledger (LOGS.PRM) with a trail. Every change
// takes the suite's lock, writes the new ledger beside the old, journals it
// in LOGS.AUD and only then puts it in place; an add appends one record
// after its journal line, as LOG-OFF appends; seals and verify find an edit
// made outside it.
//
// Every step gives back an Outcome (the exit code and the one message for
// standard error), which main prints once; what a subcommand shows goes
// through an Output, standard output or a string in the tests.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logs/journal.h"
#include "logs/journal_writer.h"
#include "logs/selection.h"
#include "logs/selection_options.h"
#include "platform/dos.h"
#include "platform/ledger_file.h"
#include "records/log_record.h"
#include "records/stamp_text.h"
#include "tallylog/ledger.h"

namespace tallylog {

inline constexpr int kOk = 0, kFailed = 1, kBadArguments = 2;

struct Outcome {
  int code = kOk;
  std::string message;  // for standard error, after "tallylog: "; may be several lines
  bool failed() const { return code != kOk; }
};
inline Outcome done() {
  return {};
}
Outcome fail(int code, std::string message);

// Where a subcommand's text goes: standard output, or capture when given.
class Output {
 public:
  explicit Output(std::string* capture = nullptr) : capture_(capture) {}
  Outcome put(std::string_view text);
  // A word while the program waits (for the lock): standard error, now.
  void note(std::string_view text);

 private:
  std::string* capture_;
};

// What the command line asked for.
struct Options {
  std::string command;
  std::string log;
  std::optional<std::string> name, use, comment, seal, format;
  std::optional<platform::Stamp> on, off, expectOn;
  bool force = false;
  bool help = false;
  logs::Selection selection;
  std::vector<std::string> operands;
};

// The ledger and the files beside it.
struct Paths {
  std::string ledger, directory, journal, lock, openLog;
  std::string ledgerName, journalName;  // as messages name them
};
// logOption: a host path, or empty for the suite directory's LOGS.PRM. A
// journal or another file of the suite is refused as a ledger.
Outcome resolvePaths(const std::string& logOption, Paths& paths);

// A run under the lock, with the journal read and settled.
class Session {
 public:
  Session(const Paths& paths, Output& out) : paths_(paths), out_(out) {}
  // Takes the lock (saying once that it waits), settles what a run that
  // ended early left (a torn last line cut off, the last change decided by
  // the ledger's content, an append whose record is missing journaled as
  // not made, work files removed) and, for a change, refuses while LOGS.TMP
  // holds an entry being logged off. whole: the journal read whole, else
  // only its last entry (an add).
  Outcome begin(bool forChange, bool whole = true, bool sealing = false);
  const Paths& paths() const { return paths_; }
  const logs::Journal& journal() const { return writer_.journal(); }
  bool hasJournal() const { return writer_.isOpen(); }
  const std::string& text() const { return writer_.text(); }
  // The entry journaled; a new journal begins with its start entry (the
  // state given). 0 or the DOS error (nothing of it stays).
  [[nodiscard]] int append(logs::JournalEntry entry, const logs::LedgerState& startState,
                           const platform::FileIdentity& startFile);
  // A rewrite: the edit written beside the ledger (refused when the ledger
  // is not the state the journal last left), journaled, put in place.
  Outcome change(logs::EntryKind kind, const Edit& edit, long long entryNumber,
                 const std::optional<records::LogRecordBytes>& oldRecord,
                 const std::optional<records::LogRecordBytes>& newRecord, long long undoes);
  // An add: the line, then the record at the end, synced.
  Outcome appendRecord(const records::LogRecordBytes& record);

 private:
  Outcome settle();
  Paths paths_;
  Output& out_;
  platform::FileLock lock_;
  logs::JournalWriter writer_;
  bool forChange_ = false, sealing_ = false;
};

// What the ledger holds against the journal's last state: whether its first
// records are that state, and each record after them, attested by an append
// line or not. One pass over the ledger.
struct Standing {
  long long stateIndex = -1;  // the journal's last state, -1 none
  logs::LedgerState state;
  bool prefixHolds = true;
  long long whole = 0, tail = 0;
  logs::LedgerState now;            // all whole records
  std::vector<long long> byHand;    // entries (from 1) appended without a line
  std::vector<long long> replaced;  // entries whose append line attests other bytes
  std::vector<uint64_t> runs;       // when asked
};
[[nodiscard]] int standing(const platform::LedgerFile& ledger, const logs::Journal& journal,
                           bool withRuns, Standing& s);

// The subcommands.
struct Subcommand {
  const char* name;
  unsigned options;  // the kOpt... bits it takes
  Outcome (*run)(const Options& options, Output& out);
};
enum : unsigned {
  kOptFields = 1,     // --name --use --on --off --comment --force
  kOptExpect = 2,     // --expect-on
  kOptSelection = 4,  // --name --use --comment --option --from --to (as tallysum report)
  kOptSeal = 8,       // --seal
  kOptFormat = 16,    // --format
};
std::span<const Subcommand> subcommands();
const char* usageText();
// The one option parser of every subcommand (argv[0] is its name).
Outcome parseOptions(int argc, char** argv, unsigned allowed, Options& o);
// The whole command line after the program's name: [--log FILE] COMMAND ...
Outcome runTallylog(int argc, char** argv, Output& out);

Outcome runList(const Options& o, Output& out);
Outcome runAdd(const Options& o, Output& out);
Outcome runAmend(const Options& o, Output& out);
Outcome runDelete(const Options& o, Output& out);
Outcome runUndo(const Options& o, Output& out);
Outcome runJournal(const Options& o, Output& out);
Outcome runSeal(const Options& o, Output& out);
Outcome runVerify(const Options& o, Output& out);

// An entry as list shows it (text; without its number).
std::string entryLine(const records::LogRecordBytes& bytes);
// "A-B" or "A".
std::string rangeText(long long first, long long last);
// Entry numbers as ranges: "4, 7-9".
std::string entryList(const std::vector<long long>& entries);

}  // namespace tallylog
