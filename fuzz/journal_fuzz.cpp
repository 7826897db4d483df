// The journal LOGS.AUD as tallylog reads it: any bytes give entries that lie
// within the text, and an entry written again reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "logs/journal.h"

// Parses the input once and puts that one journal through every later step: the walk over its
// entries, then the link, change and continuity passes, where the flags from madeChanges feed both
// lastStateIndex and checkContinuity.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const logs::Journal journal = logs::parseJournal(text);
  FUZZ_CHECK(journal.wholeBytes <= size);
  FUZZ_CHECK(journal.torn == (journal.wholeBytes < size));
  size_t end = 0;
  for (const logs::JournalEntry& e : journal.entries) {
    // Entries must tile the text from offset 0 without gaps: after lengths 40 and 50, a third
    // starts at 90.
    FUZZ_CHECK(e.offset == end && e.length > 0);
    end = e.offset + e.length;
    FUZZ_CHECK(end <= journal.wholeBytes);
    const std::string again = logs::formatEntry(e);
    const logs::Journal reread = logs::parseJournal(again);
    FUZZ_CHECK(reread.brokenLine == 0 && reread.entries.size() == 1);
    // Compared with the first rewriting, not the input's bytes, so a spelling that formatEntry
    // changes still passes.
    FUZZ_CHECK(logs::formatEntry(reread.entries[0]) == again);
  }
  (void)logs::brokenLink(text, journal);
  const std::vector<bool> made = logs::madeChanges(journal);
  FUZZ_CHECK(made.size() == journal.entries.size());
  const long long last = logs::lastStateIndex(journal, made);
  // Signed comparison, so a negative index passes; unsigned, -1 would become huge and fail.
  FUZZ_CHECK(last < static_cast<long long>(journal.entries.size()));
  const logs::Continuity c = logs::checkContinuity(journal, made);
  // May equal the entry count, unlike the indexes in grown.
  FUZZ_CHECK(c.brokenAt <= journal.entries.size());
  for (const size_t i : c.grown) FUZZ_CHECK(i < journal.entries.size());
  return 0;
}
