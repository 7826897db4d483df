// tallylog: corrections of a ledger (LOGS.PRM) with a trail. Every change
// takes the suite's lock, writes the new ledger beside the old, journals it
// in LOGS.AUD and only then puts it in place; seals and verify find an edit
// made outside it.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "logs/journal.h"
#include "platform/dos.h"
#include "platform/ledger_file.h"
#include "records/log_record.h"
#include "tallylog/ledger.h"

namespace tallylog {

inline constexpr int kOk = 0, kFailed = 1, kBadArguments = 2;

// One line "tallylog: ..." on standard error; returns code.
int fail(int code, const std::string& message);
// Text on standard output; kFailed when it cannot be written.
int putOut(const std::string& text);

// The ledger and the files beside it.
struct Paths {
  std::string ledger, directory, journal, lock, openLog;
  std::string ledgerName, journalName;  // as messages name them
};
// logOption: a host path, or empty for the suite directory's LOGS.PRM.
bool resolvePaths(const std::string& logOption, Paths& paths, std::string& error);

// A run under the lock, with the journal read and settled.
class Session {
 public:
  explicit Session(const Paths& paths) : paths_(paths) {}
  // Takes the lock (saying once on standard error that it waits), refuses
  // while LOGS.TMP holds an entry being logged off (forChange), and settles
  // what a run that ended early left: a torn last line is cut off, a last
  // change whose ledger is not in place is journaled as not made, work files
  // are removed. The exit code to end with, 0 to go on.
  int begin(bool forChange);
  const Paths& paths() const { return paths_; }
  const logs::Journal& journal() const { return journal_; }
  bool hasJournal() const { return file_.isOpen(); }
  const std::string& text() const { return text_; }
  // The entry with the time, the user and the chain filled in, appended and
  // synced; the journal is created with its start entry (the state given)
  // first when it holds nothing yet. 0 or the DOS error (the journal is cut
  // back to what it was).
  [[nodiscard]] int append(logs::JournalEntry entry, const logs::LedgerState& startState,
                           const platform::FileIdentity& startFile);
  // A change: the edit written beside the ledger, journaled, put in place.
  // Prints before/after lines through show. The exit code.
  int change(logs::EntryKind kind, const Edit& edit, long long entryNumber,
             const std::optional<records::LogRecordBytes>& oldRecord,
             const std::optional<records::LogRecordBytes>& newRecord, long long undoes);

 private:
  int openJournal(bool create, bool readOnly = false);
  int settle();
  Paths paths_;
  platform::FileLock lock_;
  platform::JournalFile file_;
  std::string text_;
  logs::Journal journal_;
  bool forChange_ = false;
};

// The clock's now as the journal writes it, 2026-12-20T09:00:00.
std::string journalTime();

// The subcommands.
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
};
std::span<const Subcommand> subcommands();
const char* usageText();

int runList(int argc, char** argv);
int runAdd(int argc, char** argv);
int runAmend(int argc, char** argv);
int runDelete(int argc, char** argv);
int runUndo(int argc, char** argv);
int runJournal(int argc, char** argv);
int runSeal(int argc, char** argv);
int runVerify(int argc, char** argv);

// An entry as list shows it (text; without its number).
std::string entryLine(const records::LogRecordBytes& bytes);

}  // namespace tallylog
