// The journal as the programs write it: read whole (tallylog) or only its
// last entry (an append, whose cost must not grow with the journal), each
// new line chained to the one before it and synced before the step it
// journals.
#pragma once
#include <string>

#include "logs/journal.h"
#include "platform/ledger_file.h"

namespace logs {

class JournalWriter {
 public:
  // 0 and isOpen false when there is none and create is false. whole: all
  // of it read, else only from its last entry on.
  [[nodiscard]] int open(const std::string& hostPath, bool create, bool whole,
                         bool readOnly = false);
  bool isOpen() const { return file_.isOpen(); }
  // What was read, from offset() of the file on, and its entries.
  const std::string& text() const { return text_; }
  long long offset() const { return offset_; }
  const Journal& journal() const { return journal_; }
  // With the time, the user and the chain filled in; synced. Nothing of it
  // stays when the write fails.
  [[nodiscard]] int append(JournalEntry entry);
  // A torn last line cut off, and journaled as cut.
  [[nodiscard]] int cutTornLine();
  // The last line an append whose record is not in its place in the ledger
  // (a run ended between the two): journaled as not made.
  [[nodiscard]] int settleLastAppend(const platform::LedgerFile& ledger);

 private:
  platform::JournalFile file_;
  std::string text_;
  long long offset_ = 0;
  Journal journal_;
};

// Whether the record at place entry (from 1) of the ledger is the one an
// append line attests.
bool holdsAttested(const platform::LedgerFile& ledger, const JournalEntry& append);

// An append of the suite to its ledger, journaled when the ledger has a
// journal: the line (the record's place and hash, the user) is written and
// synced before the record, under the suite's lock, which the caller holds.
// A line whose record a run that ended never wrote is settled as not made by
// the next writer of the journal. 0, or the DOS error of the journal.
[[nodiscard]] int journalAppend(const std::string& ledgerHostPath, long long entry,
                                const records::LogRecordBytes& record);

// The journal of a ledger: LOGS.PRM gives LOGS.AUD, logs.prm logs.aud, a
// name without an extension NAME.AUD.
std::string journalNameOf(const std::string& ledgerName);
// The ledger's whole records, counted and hashed in large blocks: the
// state a journal starts from.
[[nodiscard]] int ledgerState(const platform::LedgerFile& ledger, LedgerState& state);

}  // namespace logs
