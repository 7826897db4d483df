// The ledger's bytes as tallylog reads and writes them: hashed in one pass,
// rewritten with one edit by streaming (runs copied by the kernel), and
// rebuilt as it was at an earlier state of the journal, as pieces of
// today's file, never as a whole in memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "digest/sha256.h"
#include "logs/journal.h"
#include "platform/ledger_file.h"
#include "records/log_record.h"

namespace tallylog {

inline constexpr long long kRecordBytes = static_cast<long long>(records::kLogRecordSize);

// The ledger as a row of pieces: runs of today's records and records that
// the journal holds (those a later change removed or replaced).
class Rebuild {
 public:
  explicit Rebuild(long long todaysRecords);
  long long records() const { return records_; }
  // Undoes one change made after the wanted state; false when the change
  // does not fit (its entry lies outside the ledger as rebuilt so far).
  bool revert(const logs::JournalEntry& change);
  // Today's index (from 0) of the rebuilt record at index, or -1 when the
  // journal holds it.
  long long todaysIndex(long long index) const;

  struct Piece {
    long long from = 0, count = 0;                  // today's records [from, from + count)
    std::optional<records::LogRecordBytes> record;  // else this one record
  };
  const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  void split(long long index);  // a piece boundary before index
  size_t pieceAt(long long index) const;
  std::vector<Piece> pieces_;
  long long records_ = 0;
};

// The hash of the first `records` records of a rebuilt ledger (all of them
// when -1) and, when runs is given, of each run of 1,024 of them. 0 or the
// DOS error of a read.
// With checkpoint, the state of its first `checkpoint` records too, from the
// same pass (none when there are fewer).
struct HashResult {
  logs::LedgerState state;
  std::vector<uint64_t> runs;
  std::optional<logs::LedgerState> atCheckpoint;
};
[[nodiscard]] int hashRebuilt(const platform::LedgerFile& ledger, const Rebuild& rebuild,
                              long long records, bool withRuns, HashResult& result,
                              long long checkpoint = -1);

// One edit of the ledger: at index (from 0), remove the record there and/or
// insert one.
struct Edit {
  long long index = 0;
  bool remove = false;
  std::optional<records::LogRecordBytes> insert;
};
// The new ledger written into rewrite: the whole records of the old with the
// edit, a torn tail dropped. before and after are the two states; with
// checkpoint, the old ledger's state at its first `checkpoint` records too,
// from the same pass (none when it has fewer).
[[nodiscard]] int writeEdited(const platform::LedgerFile& old, const Edit& edit,
                              platform::LedgerRewrite& rewrite, logs::LedgerState& before,
                              logs::LedgerState& after, long long checkpoint = -1,
                              std::optional<logs::LedgerState>* atCheckpoint = nullptr);

// The entries after the journal's state at index last (-1: the whole
// ledger) that no append line made since attests, as "entries 4, 7-9";
// empty when every one is attested.
std::string appendedUnattested(const platform::LedgerFile& ledger, const logs::Journal& journal,
                               const std::vector<bool>& made, long long last);

}  // namespace tallylog
