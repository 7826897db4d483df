#include <string>
#include <vector>

#include "tallylog/tallylog.h"

namespace tallylog {

int standing(const platform::LedgerFile& ledger, const logs::Journal& journal, bool withRuns,
             Standing& s) {
  s = Standing{};
  const std::vector<bool> made = logs::madeChanges(journal);
  s.stateIndex = logs::lastStateIndex(journal, made);
  if (s.stateIndex >= 0) s.state = journal.entries[static_cast<size_t>(s.stateIndex)].after;
  s.whole = ledger.exists() ? ledger.size() / kRecordBytes : 0;
  s.tail = ledger.exists() ? ledger.size() % kRecordBytes : 0;
  HashResult hash;
  if (const int error = hashRebuilt(ledger, Rebuild(s.whole), -1, withRuns, hash,
                                    s.stateIndex >= 0 ? s.state.records : -1))
    return error;
  s.now = hash.state;
  s.runs = std::move(hash.runs);
  s.prefixHolds = s.stateIndex < 0 || hash.atCheckpoint == s.state;
  // No journal yet: its start will hold every record.
  if (!s.prefixHolds || s.stateIndex < 0) return 0;
  // Each record after the state: the latest append line made for its place
  // attests it, or none does.
  for (long long entry = s.state.records + 1; entry <= s.whole; ++entry) {
    const logs::JournalEntry* line = nullptr;
    for (size_t i = journal.entries.size(); i-- > static_cast<size_t>(s.stateIndex + 1) && !line;)
      if (made[i] && journal.entries[i].isAppend() && journal.entries[i].entry == entry)
        line = &journal.entries[i];
    if (line == nullptr)
      s.byHand.push_back(entry);
    else if (!logs::holdsAttested(ledger, *line))
      s.replaced.push_back(entry);
  }
  return 0;
}

}  // namespace tallylog
