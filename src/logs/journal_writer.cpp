#include "logs/journal_writer.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/shared_suite.h"
#include "platform/text_parts.h"

namespace logs {

namespace {

// Enough of the end to hold the last entry: a seal of a large ledger goes
// on for many continuation lines.
constexpr long long kTailStart = 4096;

}  // namespace

int ledgerState(const platform::LedgerFile& ledger, LedgerState& state) {
  constexpr long long kRecord = static_cast<long long>(records::kLogRecordSize);
  constexpr long long kBlock = 14364 * kRecord;  // about 1 MiB
  const long long whole = ledger.exists() ? ledger.size() / kRecord : 0;
  digest::Sha256Stream hash;
  std::string block(static_cast<size_t>(kBlock), '\0');
  for (long long at = 0; at < whole * kRecord;) {
    const long long n = std::min(kBlock, whole * kRecord - at);
    if (const int error = ledger.readAt(at, block.data(), static_cast<size_t>(n))) return error;
    hash.add(block.data(), static_cast<size_t>(n));
    at += n;
  }
  state = {whole, hash.finish()};
  return 0;
}

int JournalWriter::open(const std::string& hostPath, bool create, bool whole, bool readOnly) {
  if (const int error = file_.open(hostPath, create, readOnly)) return error;
  text_.clear();
  offset_ = 0;
  journal_ = {};
  if (!file_.isOpen()) return 0;
  if (whole) {
    if (const int error = file_.readAll(text_)) return error;
    journal_ = parseJournal(text_);
    return 0;
  }
  long long size = 0;
  if (const int error = file_.size(size)) return error;
  for (long long want = kTailStart;; want *= 4) {
    const long long from = size > want ? size - want : 0;
    std::string tail;
    if (const int error = file_.readFrom(from, tail)) return error;
    // From the first line that begins an entry (not a continuation).
    size_t at = 0;
    bool found = from == 0;
    if (!found) {
      for (size_t nl = tail.find('\n'); nl != std::string::npos; nl = tail.find('\n', nl + 1)) {
        if (nl + 1 < tail.size() && tail[nl + 1] != ' ') {
          at = nl + 1;
          found = true;
          break;
        }
      }
    }
    if (found) {
      // The last entry: from the last line start that is no continuation.
      size_t last = at;
      for (size_t nl = tail.find('\n', at); nl != std::string::npos && nl + 1 < tail.size();
           nl = tail.find('\n', nl + 1))
        if (tail[nl + 1] != ' ') last = nl + 1;
      text_ = tail.substr(last);
      offset_ = from + static_cast<long long>(last);
      journal_ = parseJournal(text_);
      return 0;
    }
    if (from == 0) break;
  }
  return 0;
}

int JournalWriter::append(JournalEntry entry) {
  entry.time = journalTime();
  entry.user = platform::realUserName();
  entry.prev.reset();
  if (!journal_.entries.empty()) entry.prev = entryHash(text_, journal_.entries.back());
  const std::string line = formatEntry(entry);
  const size_t before = text_.size();
  if (const int error = file_.append(line)) {
    // Nothing of it stays: a partial line would be a change never made.
    (void)file_.truncateTo(offset_ + static_cast<long long>(before));
    return error;
  }
  text_ += line;
  journal_ = parseJournal(text_);
  return 0;
}

int JournalWriter::cutTornLine() {
  if (!journal_.torn) return 0;
  const long long cut = static_cast<long long>(text_.size() - journal_.wholeBytes);
  if (const int error = file_.truncateTo(offset_ + static_cast<long long>(journal_.wholeBytes)))
    return error;
  text_.resize(journal_.wholeBytes);
  journal_ = parseJournal(text_);
  JournalEntry e;
  e.kind = EntryKind::cut;
  e.cutBytes = cut;
  return append(e);
}

bool holdsAttested(const platform::LedgerFile& ledger, const JournalEntry& append) {
  const long long at = (append.entry - 1) * static_cast<long long>(records::kLogRecordSize);
  records::LogRecordBytes bytes{};
  if (!ledger.exists() || ledger.size() < at + static_cast<long long>(bytes.size()) ||
      ledger.readAt(at, bytes.data(), bytes.size()) != 0)
    return false;
  return digest::sha256Of(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                           bytes.size())) == append.attestedHash();
}

int JournalWriter::settleLastAppend(const platform::LedgerFile& ledger) {
  if (journal_.entries.empty() || !journal_.entries.back().isAppend()) return 0;
  const JournalEntry& last = journal_.entries.back();
  // Only a record that never came is a run ended between the two; another
  // record in its place is for verify to name.
  const long long whole =
      ledger.exists() ? ledger.size() / static_cast<long long>(records::kLogRecordSize) : 0;
  if (whole >= last.entry) return 0;
  JournalEntry e;
  e.kind = EntryKind::notMade;
  e.entry = last.entry;
  return append(e);
}

std::string journalNameOf(const std::string& ledgerName) {
  const size_t dot = ledgerName.rfind('.');
  if (dot == std::string::npos || dot == 0) return ledgerName + ".AUD";
  bool lower = false;
  for (size_t i = dot; i < ledgerName.size(); ++i)
    if (ledgerName[i] >= 'a' && ledgerName[i] <= 'z') lower = true;
  return ledgerName.substr(0, dot) + (lower ? ".aud" : ".AUD");
}

int journalAppend(const std::string& ledgerHostPath, long long entry,
                  const records::LogRecordBytes& record) {
  const std::string journal =
      platform::entryIn(std::string(platform::directoryName(ledgerHostPath)),
                        journalNameOf(std::string(platform::baseName(ledgerHostPath))));
  JournalWriter writer;
  if (const int error = writer.open(journal, false, false)) return error;
  if (!writer.isOpen()) return 0;  // a suite without a journal appends as it always has
  if (const int error = writer.cutTornLine()) return error;
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int error = ledger.open(ledgerHostPath, false, refusal)) return error;
  if (const int error = writer.settleLastAppend(ledger)) return error;
  if (writer.journal().entries.empty() && !writer.journal().brokenLine) {
    // A journal just started (a suite made shared) begins with the ledger
    // as it is: the one append that reads the ledger whole.
    JournalEntry start;
    start.kind = EntryKind::start;
    start.file = ledger.identity();
    if (const int error = ledgerState(ledger, start.after)) return error;
    if (const int error = writer.append(start)) return error;
  }
  JournalEntry e;
  e.kind = EntryKind::append;
  e.entry = entry;
  e.recordHash = digest::sha256Of(
      std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
  return writer.append(e);
}

}  // namespace logs
