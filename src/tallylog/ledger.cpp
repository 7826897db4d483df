/*
 * Computes the hashes that tie the ledger to its journal and writes the edited ledger. Rebuild
 * describes an earlier ledger as runs of today's records mixed with records kept in the journal,
 * and hashRebuilt hashes that description without writing it out. writeEdited makes the new file
 * while hashing the old and the new contents in parallel, and appendedUnattested names added
 * entries that no journal line vouches for. Both hashing paths can also give the state after a
 * chosen number of records, called the checkpoint.
 */
#include "tallylog/ledger.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "logs/journal_writer.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

constexpr long long kBlockRecords = 14364;  // about 1 MiB

// Whole records into a hash, and per run of 1,024 into another.
class RecordHasher {
 public:
  explicit RecordHasher(bool withRuns) : withRuns_(withRuns) {}
  void add(const uint8_t* bytes, long long count) {
    all_.add(bytes, static_cast<size_t>(count * kRecordBytes));
    records_ += count;
    if (!withRuns_) return;
    while (count > 0) {
      // Takes no more than the current run still lacks. With 1,000 records in the run and 100 to
      // add, 24 complete it and the other 76 begin the next.
      const long long take = std::min(count, logs::kRunRecords - inRun_);
      run_.add(bytes, static_cast<size_t>(take * kRecordBytes));
      bytes += take * kRecordBytes;
      count -= take;
      if ((inRun_ += take) == logs::kRunRecords) endRun();
    }
  }
  // Copies the overall hash and the count but not the runs, so the copy suits a hasher made
  // without runs.
  void copyFrom(const RecordHasher& other) {
    all_.copyFrom(other.all_);
    records_ = other.records_;
  }
  // Ends a last run that is not full. A count that is a multiple of 1,024 leaves none open, so no
  // empty run is hashed. The runs are moved out, so the hasher is used up afterwards.
  HashResult finish() {
    if (withRuns_ && inRun_ > 0) endRun();
    HashResult r;
    r.state = {records_, all_.finish()};
    r.runs = std::move(runs_);
    return r;
  }

 private:
  void endRun() {
    const digest::Sha256 h = run_.finish();
    uint64_t head = 0;
    // Packs the first 8 bytes of the hash, most significant first: bytes 01 02 and so on give a
    // number starting 0x0102.
    for (int i = 0; i < 8; ++i) head = head << 8 | h[static_cast<size_t>(i)];
    runs_.push_back(head);
    inRun_ = 0;
  }
  bool withRuns_;
  digest::Sha256Stream all_, run_;
  long long records_ = 0, inRun_ = 0;
  std::vector<uint64_t> runs_;
};

}  // namespace

// Starts as a single run covering all of today's records, or with no piece at all for an empty
// ledger.
Rebuild::Rebuild(long long todaysRecords) : records_(todaysRecords) {
  if (todaysRecords > 0) pieces_.push_back({0, todaysRecords, std::nullopt});
}

// Finds the piece that holds the record at index. A kept record counts as one. With a run of 5, a
// kept record and a run of 3, index 5 gives piece 1 and index 6 piece 2. Past the end it returns
// the number of pieces, which is the place to insert at the end.
size_t Rebuild::pieceAt(long long index) const {
  long long at = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const long long n = pieces_[i].record ? 1 : pieces_[i].count;
    if (index < at + n) return i;
    at += n;
  }
  return pieces_.size();
}

// Makes a piece begin at index, unless one already does. A run from 0 with 10 records, split at 4,
// becomes 4 records from 0 and 6 from 4. A kept record has length 1, so no index falls inside it.
void Rebuild::split(long long index) {
  long long at = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece& p = pieces_[i];
    const long long n = p.record ? 1 : p.count;
    if (index == at) return;
    if (index < at + n) {
      Piece second{p.from + (index - at), n - (index - at), std::nullopt};
      // Shortened before the insert, because inserting may move the pieces and leave p dangling.
      p.count = index - at;
      pieces_.insert(pieces_.begin() + static_cast<long>(i) + 1, second);
      return;
    }
    at += n;
  }
}

// Takes one change back. Its entry number is valid in the ledger as that change left it, so
// changes have to be reverted from the newest to the oldest. False means the position does not
// exist, and the pieces are then unchanged.
bool Rebuild::revert(const logs::JournalEntry& change) {
  const long long index = change.entry - 1;
  // The change put newRecord at index (or removed oldRecord from there).
  if (change.newRecord) {
    if (index >= records_) return false;
    // The two splits isolate the record in a piece of its own. Reverting an amend of entry 4 in a
    // ledger of 10 gives runs of 3, 1 and 6; the middle one goes and the old record takes its
    // place.
    split(index);
    split(index + 1);
    const size_t i = pieceAt(index);
    pieces_.erase(pieces_.begin() + static_cast<long>(i));
    --records_;
  }
  if (change.oldRecord) {
    if (index > records_) return false;
    split(index);
    const size_t i = pieceAt(index);
    pieces_.insert(pieces_.begin() + static_cast<long>(i), Piece{0, 1, change.oldRecord});
    ++records_;
  }
  // Empty runs left by a split are dropped.
  std::erase_if(pieces_, [](const Piece& p) { return !p.record && p.count == 0; });
  return true;
}

// Translates a position in the rebuilt ledger into one in today's file, or -1 if the record is
// kept only in the journal or lies past the end. After a deleted entry 4 is put back, index 5 is
// found at 4 today.
long long Rebuild::todaysIndex(long long index) const {
  long long at = 0;
  for (const Piece& p : pieces_) {
    const long long n = p.record ? 1 : p.count;
    if (index < at + n) return p.record ? -1 : p.from + (index - at);
    at += n;
  }
  return -1;
}

int hashRebuilt(const platform::LedgerFile& ledger, const Rebuild& rebuild, long long records,
                bool withRuns, HashResult& result, long long checkpoint) {
  // A negative or too large count means the whole rebuilt ledger.
  if (records < 0 || records > rebuild.records()) records = rebuild.records();
  RecordHasher hasher(withRuns);
  std::optional<logs::LedgerState> atCheckpoint;
  long long hashed = 0;
  // Records into the hash, split where the checkpoint falls.
  const auto feed = [&](const uint8_t* bytes, long long n) {
    // Splits the block where the checkpoint falls. With 14,364 records hashed and a checkpoint of
    // 20,000, the next 5,636 go in, the state is taken, and the rest of the block follows. A
    // negative checkpoint never matches, nor does one beyond the records hashed.
    if (checkpoint >= hashed && checkpoint <= hashed + n && !atCheckpoint) {
      const long long before = checkpoint - hashed;
      hasher.add(bytes, before);
      // Finishing ends a hash, so a copy is finished and the main one goes on.
      RecordHasher snapshot(false);
      snapshot.copyFrom(hasher);
      atCheckpoint = snapshot.finish().state;
      bytes += before * kRecordBytes;
      hashed += before;
      n -= before;
    }
    hasher.add(bytes, n);
    hashed += n;
  };
  // An empty ledger would bring no call of feed, and the state at 0 would be missing.
  if (checkpoint == 0) feed(nullptr, 0);
  const std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockRecords * kRecordBytes]);
  long long left = records;
  for (const Rebuild::Piece& p : rebuild.pieces()) {
    if (left == 0) break;
    if (p.record) {
      feed(p.record->data(), 1);
      --left;
      continue;
    }
    long long from = p.from, count = std::min(p.count, left);
    left -= count;
    while (count > 0) {
      const long long n = std::min(count, kBlockRecords);
      if (const int error = ledger.readAt(from * kRecordBytes, block.get(),
                                          static_cast<size_t>(n * kRecordBytes)))
        return error;
      feed(block.get(), n);
      from += n;
      count -= n;
    }
  }
  result = hasher.finish();
  result.atCheckpoint = atCheckpoint;
  return 0;
}

int writeEdited(const platform::LedgerFile& old, const Edit& edit, platform::LedgerRewrite& rewrite,
                logs::LedgerState& before, logs::LedgerState& after, long long checkpoint,
                std::optional<logs::LedgerState>* atCheckpoint) {
  const long long whole = old.exists() ? old.size() / kRecordBytes : 0;
  RecordHasher oldHash(false), newHash(false);
  long long oldHashed = 0;
  if (atCheckpoint != nullptr) atCheckpoint->reset();
  // Old records into their hash, its state taken where the checkpoint falls.
  const auto addOld = [&](const uint8_t* bytes, long long n) {
    if (atCheckpoint != nullptr && checkpoint >= oldHashed && checkpoint <= oldHashed + n &&
        !*atCheckpoint) {
      const long long first = checkpoint - oldHashed;
      oldHash.add(bytes, first);
      RecordHasher snapshot(false);
      snapshot.copyFrom(oldHash);
      *atCheckpoint = snapshot.finish().state;
      bytes += first * kRecordBytes;
      oldHashed += first;
      n -= first;
    }
    oldHash.add(bytes, n);
    oldHashed += n;
  };
  if (checkpoint == 0) addOld(nullptr, 0);
  // The first old record after the edit. A pure insertion skips nothing, so next equals the index.
  long long next = edit.index + (edit.remove ? 1 : 0);
  // The new ledger written by the kernel while the hashes are taken: the
  // runs before and after the edit copied, the inserted record between.
  int copyError = 0;
  // Its error is read only after the join below. From here on each path has to reach that join,
  // since destroying a thread that is still joinable ends the program.
  std::thread copier([&] {
    copyError = rewrite.copyFrom(old, 0, edit.index * kRecordBytes);
    if (!copyError && edit.insert)
      copyError = rewrite.write(edit.insert->data(), edit.insert->size());
    if (!copyError && whole > next)
      copyError = rewrite.copyFrom(old, next * kRecordBytes, (whole - next) * kRecordBytes);
  });
  // Records [from, to) of the old file into a hash, read in blocks of one's own.
  const auto hashRun = [&](long long from, long long to,
                           const std::function<void(const uint8_t*, long long)>& add) -> int {
    const std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockRecords * kRecordBytes]);
    for (long long at = from; at < to;) {
      const long long n = std::min(to - at, kBlockRecords);
      if (const int error =
              old.readAt(at * kRecordBytes, block.get(), static_cast<size_t>(n * kRecordBytes)))
        return error;
      add(block.get(), n);
      at += n;
    }
    return 0;
  };
  // The two ledgers are one up to the edit: hashed once, then each goes on
  // in a thread of its own, so that the records after it cost one pass.
  int error = hashRun(0, edit.index, addOld);
  int newError = 0;
  if (!error) {
    // Has to come before either hash goes on, while both ledgers are still the same.
    newHash.copyFrom(oldHash);
    std::thread second([&] {
      if (edit.insert) newHash.add(edit.insert->data(), 1);
      newError = hashRun(next, whole, [&](const uint8_t* b, long long n) { newHash.add(b, n); });
    });
    // The removed record belongs to the old ledger's hash alone, just as the inserted one goes
    // into the new hash alone.
    if (edit.remove) {
      records::LogRecordBytes removed{};
      error = old.readAt(edit.index * kRecordBytes, removed.data(), removed.size());
      if (!error) addOld(removed.data(), 1);
    }
    if (!error) error = hashRun(next, whole, addOld);
    second.join();
  }
  copier.join();
  // On an error before and after are left unset, and what was written so far must not be taken for
  // a complete ledger.
  if (error || newError || copyError) return error ? error : newError ? newError : copyError;
  before = oldHash.finish().state;
  after = newHash.finish().state;
  return 0;
}

}  // namespace tallylog

namespace tallylog {

std::string appendedUnattested(const platform::LedgerFile& ledger, const logs::Journal& journal,
                               const std::vector<bool>& made, long long last) {
  const long long whole = ledger.exists() ? ledger.size() / kRecordBytes : 0;
  // The state after the entry at index last covers this many records. With last at -1 there is no
  // such state, and every entry is examined.
  const long long from = last >= 0 ? journal.entries[static_cast<size_t>(last)].after.records : 0;
  std::vector<long long> unattested;
  for (long long entry = from + 1; entry <= whole; ++entry) {
    const logs::JournalEntry* line = nullptr;
    // Searches back from the newest line and stops at the first append made for this entry,
    // without going to last or before it.
    for (size_t i = journal.entries.size(); i-- > static_cast<size_t>(last + 1) && !line;)
      if (made[i] && journal.entries[i].isAppend() && journal.entries[i].entry == entry)
        line = &journal.entries[i];
    // A line alone is not enough: the ledger must also still hold the record it attests. The
    // numbers are gathered in ascending order, as entryList needs.
    if (line == nullptr || !logs::holdsAttested(ledger, *line)) unattested.push_back(entry);
  }
  if (unattested.empty()) return {};
  return (unattested.size() == 1 ? "entry " : "entries ") + entryList(unattested);
}

}  // namespace tallylog
