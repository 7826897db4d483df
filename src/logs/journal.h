// The journal of a ledger (LOGS.AUD beside LOGS.PRM): UTF-8 text, one entry
// a line, each ending with the SHA-256 of the entry before it, so that the
// entries form a chain. A seal's entry goes on in continuation lines, which
// begin with two blanks and which the chain covers with it.
//
//   TIME KIND user=NAME FIELD=VALUE... prev=SHA256|-
//
// KIND is start (the state before the first change), amend, add, delete,
// undo, append (a record the suite appended at the end: its place and the
// hash of its bytes), not-made (the change of entry N, or the append just
// before it, was not made), cut (a torn last line was cut off) or seal.
//
// An amend, delete, undo and an add of an older form rewrote the ledger and
// hold its state before and after (count and hash). An add of today and an
// append hold no state: each attests the one record it appended and nothing
// about the records before it, so that an append costs one record.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digest/sha256.h"
#include "platform/dos.h"
#include "records/log_record.h"

namespace logs {

enum class EntryKind { start, amend, add, remove, undo, append, notMade, cut, seal };
const char* entryKindWord(EntryKind kind);  // as the journal spells it

// Records of a ledger that a seal hashes one run at a time, to locate.
inline constexpr long long kRunRecords = 1024;

struct LedgerState {
  long long records = 0;  // whole records
  digest::Sha256 hash{};  // of those records' bytes
  bool operator==(const LedgerState&) const = default;
};

struct JournalEntry {
  EntryKind kind = EntryKind::start;
  std::string time;  // 2026-12-20T09:00:00
  std::string user;
  // A change (amend, add, delete, undo): the entry's number at the time,
  // the record before (none for an add) and after (none for a delete).
  long long entry = 0;
  std::optional<records::LogRecordBytes> oldRecord, newRecord;
  LedgerState before, after;  // start and seal: after is the state
  platform::FileIdentity file;
  std::string tail;             // hexadecimal bytes of a torn tail it dropped
  long long target = 0;         // undo: the entry it reverts; not-made: the entry not made
  bool appendOnly = false;      // add: the record appended, no state (today's form)
  digest::Sha256 recordHash{};  // append: the hash of the record's 73 bytes
  long long cutBytes = 0;       // cut
  std::vector<uint64_t> runs;   // seal: the first 8 bytes of each run's hash
  std::optional<digest::Sha256> prev;

  // Where it lies in the journal's text.
  size_t offset = 0, length = 0;
  int firstLine = 0;  // physical line number, from 1

  // A rewrite of the ledger, with the states before and after.
  bool isChange() const {
    return (kind == EntryKind::amend || kind == EntryKind::add || kind == EntryKind::remove ||
            kind == EntryKind::undo) &&
           !appendOnly;
  }
  // One record appended at the end, attested by its hash.
  bool isAppend() const {
    return kind == EntryKind::append || (kind == EntryKind::add && appendOnly);
  }
  digest::Sha256 attestedHash() const;
  bool holdsState() const {
    return isChange() || kind == EntryKind::start || kind == EntryKind::seal;
  }
};

struct Journal {
  std::vector<JournalEntry> entries;
  size_t wholeBytes = 0;  // the text up to its last line end
  bool torn = false;      // bytes after the last line end: a line cut off
  int brokenLine = 0;     // the first physical line that is no entry; 0 none
  std::string brokenReason;
};
Journal parseJournal(std::string_view text);

// The entry's text with its line ends; prev is the hash of the entry
// before it (none for the first).
std::string formatEntry(const JournalEntry& entry);
// The hash that the next entry names.
digest::Sha256 entryHash(std::string_view text, const JournalEntry& entry);

// 0 when every entry names the hash of the one before; else the index + 1
// of the first that does not.
size_t brokenLink(std::string_view text, const Journal& journal);

// The changes and appends made: those not followed by a not-made entry
// naming them.
std::vector<bool> madeChanges(const Journal& journal);

// The index of the last entry that holds a state (start, seal, a change
// made), or -1.
long long lastStateIndex(const Journal& journal, const std::vector<bool>& made);

// A line that does not follow from the one before: the state a change or
// seal began from is not the state the journal last left (a line removed,
// moved or re-chained). gapFrom: the ledger grew between the two (entries
// appended), which only the ledger's bytes can settle.
struct Continuity {
  size_t brokenAt = 0;  // index + 1 of the first line that does not follow; 0 none
  std::string reason;
  std::vector<size_t> grown;  // indexes of changes and seals after a growth
};
Continuity checkContinuity(const Journal& journal, const std::vector<bool>& made);

// The clock's now as the journal writes it, 2026-12-20T09:00:00.
std::string journalTime();

std::string stateText(const LedgerState& state);  // "N:SHA256"

}  // namespace logs
