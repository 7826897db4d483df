/*
 * Shares a suite in two steps: the platform layer sets up the shared directory, then the journal
 * in it gets its first entry. That entry records the time, the user and the ledger's present
 * state. Failures return at once with the error text set, while done keeps the lines for steps
 * already finished.
 */
#include <string>

#include "digest/sha256.h"
#include "logs/journal.h"
#include "logs/journal_writer.h"
#include "platform/dos.h"
#include "platform/ledger_file.h"
#include "platform/shared_suite.h"
#include "platform/suite_table.h"
#include "records/log_record.h"
#include "tallycfg/tallycfg.h"

namespace tallycfg {

namespace {

// The journal's first entry, the ledger as it is now, so that every later
// change and append is told from what was there before the suite was shared.
bool startJournal(const std::string& data, std::string& done, std::string& error) {
  const std::string journalPath =
      platform::entryIn(data, platform::suiteFileName(platform::SuiteRole::journal));
  const std::string ledgerPath =
      platform::entryIn(data, platform::suiteFileName(platform::SuiteRole::ledger));
  platform::JournalFile journal;
  if (const int code = journal.open(journalPath, false))
    return error = journalPath + ": " + platform::dosErrorText(code), false;
  std::string text;
  if (const int code = journal.readAll(text))
    return error = journalPath + ": " + platform::dosErrorText(code), false;
  // A journal with any content stays as it is, so sharing again adds no second start entry; an
  // empty one is still started.
  if (!text.empty()) {
    done += "kept the journal " + journalPath + "\n";
    return true;
  }
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  // A refusal has a text of its own, which says more than the general error for the code.
  if (const int code = ledger.open(ledgerPath, false, refusal))
    return error = ledgerPath + ": " +
                   (refusal != platform::LedgerRefusal::none
                        ? std::string(platform::ledgerRefusalText(refusal))
                        : std::string(platform::dosErrorText(code))),
           false;
  logs::JournalEntry start;
  start.kind = logs::EntryKind::start;
  start.time = logs::journalTime();
  start.user = platform::realUserName();
  std::string why;
  if (!digest::sha256Available(why)) return error = why, false;
  if (const int code = logs::ledgerState(ledger, start.after))
    return error = ledgerPath + ": " + platform::dosErrorText(code), false;
  // The file's identity is recorded only for a ledger that exists; otherwise the entry keeps its
  // default.
  if (ledger.exists()) start.file = ledger.identity();
  if (const int code = journal.append(logs::formatEntry(start)))
    return error = journalPath + ": " + platform::dosErrorText(code), false;
  // Told only once the entry has been appended.
  done += "started the journal " + journalPath + "\n";
  return true;
}

}  // namespace

// The order matters: the data directory is looked up after the platform step has succeeded. If the
// journal then fails, that step is not undone.
bool shareSuite(const Options& options, std::string& done, std::string& error) {
  if (!platform::shareSuite(options.file, options.shareGroup, done, error)) return false;
  const std::string data =
      platform::entryIn(options.file, platform::suiteFileName(platform::SuiteRole::sharedData));
  return startJournal(data, done, error);
}

}  // namespace tallycfg
