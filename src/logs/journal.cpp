/*
 * Reads the journal's text into entries, writes entries back as text, and checks that they follow
 * from one another. parseJournal takes the text line by line, and parseFields decides whether a
 * line has what its kind needs; formatEntry writes the same form. The hash functions work on
 * offsets into the text, so they need the very text that was parsed. madeChanges comes before
 * lastStateIndex and checkContinuity, which take its result to tell the changes that took effect
 * from those that did not.
 */
#include "logs/journal.h"

#include <charconv>
#include <cstdio>

namespace logs {

namespace {

constexpr size_t kRunsPerLine = 8;

struct KindWord {
  EntryKind kind;
  const char* word;
};
// Both directions use this one table: parseJournal looks a word up in it, and entryKindWord a
// kind. A new kind needs a row here as well as a case in parseFields and formatEntry.
constexpr KindWord kKinds[] = {
    {EntryKind::start, "start"},      {EntryKind::amend, "amend"}, {EntryKind::add, "add"},
    {EntryKind::remove, "delete"},    {EntryKind::undo, "undo"},   {EntryKind::append, "append"},
    {EntryKind::notMade, "not-made"}, {EntryKind::cut, "cut"},     {EntryKind::seal, "seal"},
};

// The whole text must be a number: from_chars stops quietly at the first other character, so "12x"
// is caught by comparing the end. A negative number is refused as well.
bool parseNumber(std::string_view text, long long& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Two digits make a byte, so an odd length is refused. An empty text gives no bytes and succeeds;
// callers that need a certain size check it themselves.
bool parseHex(std::string_view text, std::string& bytes) {
  if (text.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (error != std::errc() || end != text.data() + i + 2) return false;
    // from_chars takes capitals too; refusing them leaves one accepted spelling for each byte.
    if (text[i] >= 'A' && text[i] <= 'F') return false;
    if (text[i + 1] >= 'A' && text[i + 1] <= 'F') return false;
    bytes += static_cast<char>(value);
  }
  return true;
}

// A lone "-" is a valid value and means no record, which is different from a failure. Anything
// else must decode to exactly one record's size.
bool parseRecord(std::string_view text, std::optional<records::LogRecordBytes>& record) {
  if (text == "-") return record.reset(), true;
  std::string bytes;
  if (!parseHex(text, bytes) || bytes.size() != records::kLogRecordSize) return false;
  records::LogRecordBytes r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(bytes[i]);
  record = r;
  return true;
}

// Reads the form stateText writes: the number of records, a colon, then the hash.
bool parseState(std::string_view text, LedgerState& state) {
  const size_t colon = text.find(':');
  return colon != std::string_view::npos && parseNumber(text.substr(0, colon), state.records) &&
         digest::parseSha256(text.substr(colon + 1), state.hash);
}

bool parseIdentity(std::string_view text, platform::FileIdentity& id) {
  const size_t colon = text.find(':');
  long long device = 0, inode = 0;
  if (colon == std::string_view::npos || !parseNumber(text.substr(0, colon), device) ||
      !parseNumber(text.substr(colon + 1), inode))
    return false;
  id = {static_cast<uint64_t>(device), static_cast<uint64_t>(inode)};
  return true;
}

// Tests the shape only, as in "1990-03-05T09:07:03": 19 characters with the separators in place
// and digits elsewhere. Whether the month or hour is in range is not looked at.
bool validTime(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
    return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

std::string recordHex(const std::optional<records::LogRecordBytes>& record) {
  return record ? digest::hexOf(record->data(), record->size()) : "-";
}

// Padded with zeros to 16 digits, because parseJournal accepts no shorter hash; the 17th character
// is the closing null.
std::string runHex(uint64_t run) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(run));
  return text;
}

// One line's words after the time and the kind, into the entry; the
// reason when they do not make one.
bool parseFields(std::string_view rest, JournalEntry& e, std::string& reason) {
  // Each flag records that a word was present, since the values alone cannot tell a missing word
  // from a zero or a "-". The words may come in any order, and the kind's demands are checked
  // after the loop.
  bool hasUser = false, hasPrev = false, hasEntry = false, hasOld = false, hasNew = false,
       hasBefore = false, hasAfter = false, hasFile = false, hasTarget = false, hasBytes = false,
       hasRecords = false, hasHash = false, hasRuns = false, hasRecord = false;
  long long runCount = 0;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    // Only the first '=' divides the word, so a value may contain more of them. Two blanks in a
    // row make an empty word, which fails here.
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos) return reason = "a word without '='", false;
    const std::string_view key = word.substr(0, equals), value = word.substr(equals + 1);
    bool ok = true;
    if (key == "user") {
      e.user = std::string(value);
      ok = !value.empty();
      hasUser = true;
    } else if (key == "entry") {
      ok = parseNumber(value, e.entry) && e.entry > 0;
      hasEntry = true;
    } else if (key == "old") {
      ok = parseRecord(value, e.oldRecord);
      hasOld = true;
    } else if (key == "new") {
      ok = parseRecord(value, e.newRecord);
      hasNew = true;
    } else if (key == "before") {
      ok = parseState(value, e.before);
      hasBefore = true;
    } else if (key == "after") {
      ok = parseState(value, e.after);
      hasAfter = true;
    } else if (key == "file") {
      ok = parseIdentity(value, e.file);
      hasFile = true;
    } else if (key == "tail") {
      // The tail is optional and so has no flag. It must be shorter than a record, and it is kept
      // as the hexadecimal text, which formatEntry writes back unchanged.
      std::string bytes;
      ok = parseHex(value, bytes) && bytes.size() < records::kLogRecordSize;
      e.tail = std::string(value);
    } else if (key == "undoes" || key == "change") {
      ok = parseNumber(value, e.target) && e.target > 0;
      hasTarget = true;
    } else if (key == "bytes") {
      ok = parseNumber(value, e.cutBytes);
      hasBytes = true;
    } else if (key == "records") {
      // A start and a seal give their state as two separate words. Both go into after, so that
      // later checks can read it as the state such an entry leaves.
      ok = parseNumber(value, e.after.records);
      hasRecords = true;
    } else if (key == "sha256") {
      ok = digest::parseSha256(value, e.after.hash);
      hasHash = true;
    } else if (key == "record") {
      ok = digest::parseSha256(value, e.recordHash);
      hasRecord = true;
    } else if (key == "runs") {
      ok = parseNumber(value, runCount);
      hasRuns = true;
    } else if (key == "prev") {
      if (value != "-") {
        digest::Sha256 h{};
        ok = digest::parseSha256(value, h);
        e.prev = h;
      }
      hasPrev = true;
    } else {
      return reason = "an unknown word '" + std::string(key) + "'", false;
    }
    if (!ok) return reason = "a bad value of " + std::string(key), false;
  }
  if (!hasUser || !hasPrev) return reason = "no user or prev", false;
  bool complete = true;
  switch (e.kind) {
    case EntryKind::start:
      complete = hasRecords && hasHash && hasFile;
      break;
    case EntryKind::add:
      // An add has two forms. With none of before, after and file it is append-only and needs just
      // its entry number and new record; with even one of them it must meet the full rules below.
      if (!hasBefore && !hasAfter && !hasFile) {
        e.appendOnly = true;
        complete = hasEntry && hasNew && e.newRecord && !hasOld;
        break;
      }
      [[fallthrough]];
    case EntryKind::amend:
    case EntryKind::remove:
    case EntryKind::undo:
      // At least one of the two records must be present. An undo may lack either one, but an amend
      // needs both, an add must have no old record, and a remove no new one.
      complete = hasEntry && hasOld && hasNew && hasBefore && hasAfter && hasFile &&
                 (e.kind != EntryKind::undo || hasTarget) && (e.oldRecord || e.newRecord);
      if (e.kind == EntryKind::amend) complete = complete && e.oldRecord && e.newRecord;
      if (e.kind == EntryKind::add) complete = complete && !e.oldRecord;
      if (e.kind == EntryKind::remove) complete = complete && !e.newRecord;
      break;
    case EntryKind::append:
      complete = hasEntry && hasRecord;
      break;
    case EntryKind::notMade:
      // change=N names the change; entry=N the append on the line before.
      complete = hasTarget != hasEntry;
      break;
    case EntryKind::cut:
      complete = hasBytes;
      break;
    case EntryKind::seal:
      // The number of runs is the number of records divided by kRunRecords, rounded up: no records
      // need no run, and one record past a full run needs one more.
      complete = hasRecords && hasHash && hasRuns &&
                 runCount == (e.after.records + kRunRecords - 1) / kRunRecords;
      break;
  }
  if (!complete) return reason = "fields missing for its kind", false;
  // The hashes stand on the lines that follow. The size set here tells parseJournal how many to
  // expect.
  if (e.kind == EntryKind::seal) e.runs.resize(static_cast<size_t>(runCount));
  return true;
}

}  // namespace

const char* entryKindWord(EntryKind kind) {
  for (const KindWord& k : kKinds)
    if (k.kind == kind) return k.word;
  return "?";
}

std::string stateText(const LedgerState& state) {
  return std::to_string(state.records) + ":" + digest::hexOf(state.hash);
}

Journal parseJournal(std::string_view text) {
  Journal journal;
  // Only text up to the last line end is read. For "abc\nde" wholeBytes is 4 and torn is true: an
  // unfinished last line is reported apart and does not count as broken.
  const size_t lastEnd = text.rfind('\n');
  journal.wholeBytes = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
  journal.torn = journal.wholeBytes < text.size();
  size_t at = 0;
  int line = 0;
  size_t runsWanted = 0, runsHad = 0;  // of the seal being read
  // Stops the reading but keeps the entries completed so far, with the line number and the reason.
  auto broken = [&](const std::string& reason) {
    journal.brokenLine = line;
    journal.brokenReason = reason;
    return journal;
  };
  while (at < journal.wholeBytes) {
    const size_t end = text.find('\n', at);
    const std::string_view physical = text.substr(at, end - at);
    ++line;
    // Two blanks at the start mark a line of run hashes, which belongs to the seal before it.
    if (physical.substr(0, 2) == "  ") {
      // Both counts start at 0, so this also stops a continuation line at the top of the text,
      // before entries.back() would be called on an empty list.
      if (runsHad >= runsWanted) return broken("a continuation line without a seal");
      std::string_view rest = physical.substr(2);
      JournalEntry& seal = journal.entries.back();
      size_t onLine = 0;
      while (!rest.empty() && runsHad < runsWanted) {
        const std::string_view word = rest.substr(0, 16);
        unsigned long long run = 0;
        const auto [p, error] = std::from_chars(word.data(), word.data() + word.size(), run, 16);
        if (word.size() != 16 || error != std::errc() || p != word.data() + 16)
          return broken("a run hash that is not 16 hexadecimal digits");
        seal.runs[runsHad++] = run;
        ++onLine;
        rest.remove_prefix(16);
        if (!rest.empty()) {
          if (rest[0] != ' ') return broken("run hashes not apart");
          rest.remove_prefix(1);
        }
      }
      // Text left over means the seal already had all its hashes; none read means the line held
      // only its two blanks.
      if (!rest.empty() || onLine == 0) return broken("more run hashes than the seal has");
      // The seal's length grows to take in this line, so that entryHash covers the run hashes too.
      seal.length = end + 1 - seal.offset;
      at = end + 1;
      continue;
    }
    if (runsHad < runsWanted) return broken("a seal without all its run hashes");
    JournalEntry e;
    e.offset = at;
    e.length = end + 1 - at;
    e.firstLine = line;
    const size_t b1 = physical.find(' ');
    // A line needs a blank after its kind as well, so one that ends with the kind is refused.
    const size_t b2 = b1 == std::string_view::npos ? b1 : physical.find(' ', b1 + 1);
    if (b2 == std::string_view::npos) return broken("no time and kind");
    const std::string_view time = physical.substr(0, b1),
                           kind = physical.substr(b1 + 1, b2 - b1 - 1);
    if (!validTime(time)) return broken("no time at its start");
    e.time = std::string(time);
    bool known = false;
    for (const KindWord& k : kKinds)
      if (kind == k.word) e.kind = k.kind, known = true;
    if (!known) return broken("an unknown kind '" + std::string(kind) + "'");
    std::string reason;
    if (!parseFields(physical.substr(b2 + 1), e, reason)) return broken(reason);
    // Taken before the entry is moved into the list. It is 0 for entries other than seals, so no
    // continuation line may follow them.
    runsWanted = e.runs.size();
    runsHad = 0;
    journal.entries.push_back(std::move(e));
    at = end + 1;
  }
  // The text ended while a seal still wanted hashes; the line reported is the one where the next
  // of them should have stood.
  if (runsHad < runsWanted) {
    ++line;
    return broken("a seal without all its run hashes");
  }
  return journal;
}

// Writes the words parseFields requires for each kind. The user must hold no blank or line end,
// because the reader splits the text there.
std::string formatEntry(const JournalEntry& e) {
  std::string t = e.time + " " + entryKindWord(e.kind) + " user=" + e.user;
  auto identity = [](const platform::FileIdentity& id) {
    return std::to_string(id.device) + ":" + std::to_string(id.inode);
  };
  switch (e.kind) {
    case EntryKind::start:
      t += " records=" + std::to_string(e.after.records) +
           " sha256=" + digest::hexOf(e.after.hash) + " file=" + identity(e.file);
      break;
    case EntryKind::add:
      if (e.appendOnly) {
        t += " entry=" + std::to_string(e.entry) + " new=" + recordHex(e.newRecord);
        if (!e.tail.empty()) t += " tail=" + e.tail;
        break;
      }
      [[fallthrough]];
    case EntryKind::amend:
    case EntryKind::remove:
    case EntryKind::undo:
      if (e.kind == EntryKind::undo) t += " undoes=" + std::to_string(e.target);
      t += " entry=" + std::to_string(e.entry) + " old=" + recordHex(e.oldRecord) +
           " new=" + recordHex(e.newRecord) + " before=" + stateText(e.before) +
           " after=" + stateText(e.after) + " file=" + identity(e.file);
      if (!e.tail.empty()) t += " tail=" + e.tail;
      break;
    case EntryKind::append:
      t += " entry=" + std::to_string(e.entry) + " record=" + digest::hexOf(e.recordHash);
      break;
    case EntryKind::notMade:
      // parseFields wants exactly one of the two words, so a target above 0 chooses "change" and
      // otherwise the entry number is written.
      t += e.target > 0 ? " change=" + std::to_string(e.target)
                        : " entry=" + std::to_string(e.entry);
      break;
    case EntryKind::cut:
      t += " bytes=" + std::to_string(e.cutBytes);
      break;
    case EntryKind::seal:
      t += " records=" + std::to_string(e.after.records) +
           " sha256=" + digest::hexOf(e.after.hash) + " runs=" + std::to_string(e.runs.size());
      break;
  }
  t += " prev=" + (e.prev ? digest::hexOf(*e.prev) : std::string("-")) + "\n";
  // Ten runs, for example, give a line of eight and a line of two. Each line starts with one
  // blank, and each hash brings its own, which makes the two blanks that mark a continuation.
  for (size_t i = 0; i < e.runs.size(); i += kRunsPerLine) {
    t += " ";
    for (size_t j = i; j < e.runs.size() && j < i + kRunsPerLine; ++j) t += " " + runHex(e.runs[j]);
    t += "\n";
  }
  // "  " then the hashes, one blank apart.
  return t;
}

// Hashes the entry's bytes as they stand in the text, line ends included, and not a newly
// formatted copy.
digest::Sha256 entryHash(std::string_view text, const JournalEntry& entry) {
  return digest::sha256Of(text.substr(entry.offset, entry.length));
}

// Gives the number, counted from 1, of the first entry whose prev does not fit, or 0 when all fit.
// The first entry must have no prev; each later one must hold the hash of the entry before it.
size_t brokenLink(std::string_view text, const Journal& journal) {
  for (size_t i = 0; i < journal.entries.size(); ++i) {
    const JournalEntry& e = journal.entries[i];
    if (i == 0 ? e.prev.has_value() : !e.prev || *e.prev != entryHash(text, journal.entries[i - 1]))
      return i + 1;
  }
  return 0;
}

// An append carries only the hash of its record, so that is returned as read. Where the new record
// itself is held, the hash is made from its bytes.
digest::Sha256 JournalEntry::attestedHash() const {
  if (kind == EntryKind::append || !newRecord) return recordHash;
  return digest::sha256Of(
      std::string_view(reinterpret_cast<const char*>(newRecord->data()), newRecord->size()));
}

std::vector<bool> madeChanges(const Journal& journal) {
  std::vector<bool> made(journal.entries.size(), false);
  for (size_t i = 0; i < journal.entries.size(); ++i)
    made[i] = journal.entries[i].isChange() || journal.entries[i].isAppend();
  // A change is named by its entry's number in the journal, counted from 1: change=3 clears
  // made[2]. A number outside the journal clears nothing. Without a target, only the entry
  // directly before is cleared, and only if it is an append with the same entry number.
  for (size_t i = 0; i < journal.entries.size(); ++i) {
    const JournalEntry& e = journal.entries[i];
    if (e.kind != EntryKind::notMade) continue;
    if (e.target >= 1 && e.target <= static_cast<long long>(made.size()))
      made[static_cast<size_t>(e.target - 1)] = false;
    else if (e.target == 0 && i > 0 && journal.entries[i - 1].isAppend() &&
             journal.entries[i - 1].entry == e.entry)
      made[i - 1] = false;
  }
  return made;
}

// Searches from the end for the last entry that fixes a whole ledger state, and gives its index
// from 0, or -1 if there is none. The made list must come from the same journal, since both are
// read by the same index.
long long lastStateIndex(const Journal& journal, const std::vector<bool>& made) {
  for (size_t i = journal.entries.size(); i-- > 0;) {
    const JournalEntry& e = journal.entries[i];
    if (e.kind == EntryKind::start || e.kind == EntryKind::seal || (e.isChange() && made[i]))
      return static_cast<long long>(i);
  }
  return -1;
}

Continuity checkContinuity(const Journal& journal, const std::vector<bool>& made) {
  Continuity c;
  std::optional<LedgerState> left;  // the state the lines so far left
  for (size_t i = 0; i < journal.entries.size(); ++i) {
    const JournalEntry& e = journal.entries[i];
    // Only these entries carry a whole state; the others are passed over and leave the remembered
    // one as it was.
    const bool holds = e.kind == EntryKind::start || e.kind == EntryKind::seal || e.isChange();
    if (!holds) continue;
    if (e.kind == EntryKind::start && i > 0 && !c.brokenAt) {
      c.brokenAt = i + 1;
      c.reason = "a second start";
      return c;
    }
    if (left) {
      // A change not made begins from the state too, but leaves it as it was.
      const LedgerState& from = e.kind == EntryKind::seal ? e.after : e.before;
      if (from.records < left->records) {
        c.brokenAt = i + 1;
        c.reason = "it begins from " + std::to_string(from.records) +
                   " entries, the line before left " + std::to_string(left->records);
        return c;
      }
      if (from.records == left->records && from.hash != left->hash) {
        c.brokenAt = i + 1;
        c.reason = "it begins from another state than the line before left";
        return c;
      }
      // More records than were left is not a break. If 10 were left and this entry begins from 12,
      // its index goes into grown for the caller to judge; unlike brokenAt, that index counts from
      // 0.
      if (from.records > left->records) c.grown.push_back(i);
    }
    if (e.kind != EntryKind::start && e.isChange() && !made[i]) {
      // Not made: the ledger stayed at the state it began from (with what
      // was appended before it).
      left = e.before;
      continue;
    }
    left = e.after;
  }
  return c;
}

// Gives the present time in the form validTime accepts, with zeros before short numbers so that
// the separators stay in their places.
std::string journalTime() {
  const platform::Stamp now = platform::readClock();
  char t[32];
  std::snprintf(t, sizeof t, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return t;
}

}  // namespace logs
