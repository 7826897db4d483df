/*
 * Prints the journal as one line of text per entry, numbered from 1 as undo counts them.
 * runJournal begins a session, walks its parsed entries and lets describe turn each kind into
 * words, with records shown either whole or as the fields that differ. The listing is written
 * before damage is reported, so the readable part is seen even when the command then fails.
 */
#include <cstdio>
#include <string>

#include "platform/output_terminal.h"
#include "records/stamp_text.h"
#include "reports/figures.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

std::string shownText(const std::string& cp437) {
  static const bool utf8 = platform::standardOutputTerminal().utf8;
  std::string out;
  reports::appendCp437ForTerminal(out, cp437, utf8);
  return out;
}

// To the minute: the line of a change fits the terminal's 80 columns
// more often (the journal keeps the seconds).
std::string whenOf(const logs::JournalEntry& e) {
  // Sixteen characters reach to the minute, and the one at index 10 is the separator between date
  // and time. A shorter text is taken as it is, and the size check keeps the write inside it.
  std::string t = e.time.substr(0, 16);
  if (t.size() > 10) t[10] = ' ';
  return t;
}

// What an amend changed, field by field.
std::string amendedFields(const records::LogRecordBytes& before,
                          const records::LogRecordBytes& after) {
  // Both records are decoded, so the comparison is between field values as a reader would see
  // them, not between raw bytes.
  const records::LogRecord a = records::decodeLogRecord(before.data()),
                           b = records::decodeLogRecord(after.data());
  std::string t;
  auto field = [&](const char* name, const std::string& from, const std::string& to) {
    if (from == to) return;
    t += std::string(t.empty() ? "" : "; ") + name + " " + from + " -> " + to;
  };
  // Takes a copy, which it may trim. The blanks at the end go before the comparison, so they don't
  // count as a difference.
  auto text = [](std::string cp437) {
    while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
    return "'" + shownText(cp437) + "'";
  };
  field("name", text(a.name.str()), text(b.name.str()));
  field("use", text(a.use.str()), text(b.use.str()));
  field("log-on", records::stampText(a.logOn), records::stampText(b.logOn));
  field("log-off", records::stampText(a.logOff), records::stampText(b.logOff));
  field("comment", text(a.comment.str()), text(b.comment.str()));
  // A record has bytes that belong to no field's text, so two records can differ while their
  // fields read the same. The line then still says something.
  if (t.empty()) t = "bytes past the fields' lengths";
  return t;
}

// An entry in few words: name, use, the period (its day once when both
// stamps share it) and the comment.
std::string entryWords(const records::LogRecordBytes& bytes) {
  const records::LogRecord r = records::decodeLogRecord(bytes.data());
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return shownText(text);
  };
  // A stamp's text opens with a date of 10 characters and a separator. If both dates are equal,
  // the log-off is shown from character 11 on, which leaves its time alone.
  const std::string on = records::stampText(r.logOn), off = records::stampText(r.logOff);
  std::string t = trimmed(r.name.str()) + " " + trimmed(r.use.str()) + " " + on + " - " +
                  (off.compare(0, 10, on, 0, 10) == 0 ? off.substr(11) : off);
  if (r.comment.length > 0) t += " '" + trimmed(r.comment.str()) + "'";
  return t;
}

// Puts an entry into words by its kind. The records are used without a check, so they must be
// present: both for an amend, the new one for an add, the old one for a delete.
std::string describe(const logs::JournalEntry& e) {
  const std::string entry = " entry " + std::to_string(e.entry);
  switch (e.kind) {
    case logs::EntryKind::start:
      return "journal started: " + reports::entriesText(e.after.records);
    case logs::EntryKind::amend:
      return "amend" + entry + ": " + amendedFields(*e.oldRecord, *e.newRecord);
    case logs::EntryKind::add:
      return "add" + entry + ": " + entryWords(*e.newRecord);
    case logs::EntryKind::append:
      // The line of an append has a hash to show instead of the record, and 16 hex digits stand
      // for its first 8 bytes.
      return "append" + entry + " (log-off) " + digest::hexOf(e.recordHash).substr(0, 16);
    case logs::EntryKind::remove:
      return "delete" + entry + ": " + entryWords(*e.oldRecord);
    // Which records are present tells what was undone. Both mean an amend turned back, the new one
    // alone a deleted entry put back, and the old one alone an added entry taken out. At least one
    // must be there.
    case logs::EntryKind::undo: {
      std::string t = "undo of #" + std::to_string(e.target) + ":" + entry;
      if (e.oldRecord && e.newRecord) return t + " " + amendedFields(*e.oldRecord, *e.newRecord);
      if (e.newRecord) return t + " back: " + entryWords(*e.newRecord);
      return t + " taken out: " + entryWords(*e.oldRecord);
    }
    case logs::EntryKind::notMade:
      return "change #" + std::to_string(e.target) + " was not made (the run ended before it)";
    case logs::EntryKind::cut:
      return "a torn last line of " + std::to_string(e.cutBytes) +
             " bytes was cut off (its change was not made)";
    case logs::EntryKind::seal:
      return "seal " + digest::sealText(e.after.records, e.after.hash) + " (" +
             std::to_string(e.runs.size()) + " run hashes)";
  }
  return "";
}

}  // namespace

Outcome runJournal(const Options& o, Output& out) {
  if (!o.operands.empty())
    return fail(kBadArguments, "journal: unexpected argument '" + o.operands[0] + "'");
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed())
    return fail(kBadArguments, "journal: " + p.message);
  Session session(paths, out);
  if (Outcome b = session.begin(false); b.failed()) return b;
  // A ledger without a journal is no failure, so this ends as the output does.
  if (!session.hasJournal()) return out.put(paths.journalName + ": no change journaled yet\n");
  const logs::Journal& journal = session.journal();
  std::string text;
  for (size_t i = 0; i < journal.entries.size(); ++i) {
    const logs::JournalEntry& e = journal.entries[i];
    char head[32];
    std::snprintf(head, sizeof head, "#%zu ", i + 1);
    // A copy, so that the target can be filled in for display while the session's journal stays as
    // it was read.
    logs::JournalEntry shown = e;
    // Without a target of its own, the line speaks of the entry just before it. Since i counts
    // from 0, it equals that entry's number: at i = 4 the line is #5 and the target becomes 4.
    if (e.kind == logs::EntryKind::notMade && e.target == 0)
      shown.target = static_cast<long long>(i);
    text += head + whenOf(e) + " " + e.user + " " + describe(shown);
    // The tail is kept as hex, two digits for a byte, so 12 characters are reported as 6 bytes.
    if (!e.tail.empty())
      text += "; an interrupted append's " + std::to_string(e.tail.size() / 2) +
              " bytes after the last whole entry went (" + e.tail + ")";
    text += "\n";
  }
  // What a reader that could not settle it sees at the end.
  if (journal.torn)
    text += "(a torn last line of " + std::to_string(session.text().size() - journal.wholeBytes) +
            " bytes, not yet cut off: its change was not made)\n";
  if (Outcome r = out.put(text); r.failed()) return r;
  if (journal.brokenLine)
    return fail(kFailed, paths.journalName + " line " + std::to_string(journal.brokenLine) +
                             " is damaged (" + journal.brokenReason + ")");
  // Zero means the chain holds. Otherwise the result is an entry's number from 1, hence the
  // subtraction to find its line.
  if (const size_t link = logs::brokenLink(session.text(), journal))
    return fail(kFailed, paths.journalName + " line " +
                             std::to_string(journal.entries[link - 1].firstLine) +
                             ": the chain is broken (the entry before it is not the one it names)");
  return done();
}

}  // namespace tallylog
