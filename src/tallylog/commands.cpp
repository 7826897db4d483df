/*
 * Carries out the subcommands that list, add, amend, delete, undo and seal ledger entries, and
 * maps subcommand names to handlers and accepted options. Amend, delete and undo share one path:
 * check the arguments, resolve the paths, begin a Session, read the entry back and compare it with
 * what is expected, then hand the session one edit with the record before and after. Entry numbers
 * count from 1 but an edit's index from 0, so the handlers subtract one. Listing reads the ledger
 * in blocks without a session, and sealing adds a journal line only if the ledger still agrees
 * with the journal.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logs/record_view.h"
#include "logs/scan.h"
#include "platform/cli.h"
#include "platform/file_copy.h"
#include "platform/output_terminal.h"
#include "platform/program.h"
#include "records/counted_string.h"
#include "records/stamp_text.h"
#include "reports/csv_report.h"
#include "reports/figures.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

constexpr size_t kNameCapacity = logs::RecordView::kNameCapacity;
constexpr size_t kCommentCapacity = logs::RecordView::kCommentCapacity;
// Both bounds are inclusive, and stampsAllowed applies them only without --force.
constexpr platform::Stamp kEarliest = {1980, 1, 1, 0, 0, 0};
constexpr platform::Stamp kLatest = {2099, 12, 31, 23, 59, 59};

// A ledger that could not be read: a pipe, device or directory is said as
// what it is, not as the error its opening gave.
Outcome ledgerUnread(const Paths& paths, int error) {
  const std::string kind = platform::entryKindOf(paths.ledger);
  return fail(kFailed, paths.ledgerName + ": " +
                           (kind.empty() ? std::string(platform::dosErrorText(error))
                                         : "is " + kind + ", not a ledger file"));
}

bool utf8Out() {
  // The terminal is asked once, on the first call, and the answer holds for the rest of the run.
  static const bool utf8 = platform::standardOutputTerminal().utf8;
  return utf8;
}

std::string shownText(std::string_view cp437) {
  std::string out;
  reports::appendCp437ForTerminal(out, cp437, utf8Out());
  return out;
}

// A field of a record padded to width columns (characters, not bytes).
std::string paddedText(std::string_view cp437, size_t width) {
  std::string out = shownText(cp437);
  // CP437 has one byte per character, so the size of the input is the number of columns. The size
  // of out would be wrong here, because a converted character can take several bytes in UTF-8.
  // Text longer than width is not cut.
  for (size_t i = cp437.size(); i < width; ++i) out += ' ';
  return out;
}

std::string elapsedText(const logs::RecordView view) {
  const int64_t seconds = logs::elapsedSeconds(view);
  // The marker for a missing time is no duration, so it has to be caught before the sign is looked
  // at. A negative difference is formatted from its magnitude: -90 becomes a minus sign and the
  // text for 90 seconds.
  if (seconds == logs::kNoTime) return "** No Times **";
  if (seconds < 0) return "-" + reports::formatHms(-seconds);
  return reports::formatHms(seconds);
}

std::string recordStamp(const platform::Stamp& s) {
  return records::stampText({s.year, s.month, s.day, s.hour, s.minute, s.second});
}

// Stamps a closed entry of the ledger can hold: real ones, never year 0.
bool closedStamps(const logs::RecordView view) {
  const platform::Stamp on = view.logOn(), off = view.logOff();
  return on.year != 0 && off.year != 0 && platform::realStamp(on) && platform::realStamp(off);
}

// "7" as 7; false for zero, a sign, or anything but digits.
bool parseEntryNumber(const std::string& text, long long& number) {
  // Eighteen digits stay below the limit of a signed 64-bit number, so the sum below cannot
  // overflow. Leading zeros are accepted, so "007" is 7. After a false return number is not to be
  // used: "12a" leaves 12 in it.
  if (text.empty() || text.size() > 18) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // For "42" the value goes 0, 4, 42.
    number = number * 10 + (c - '0');
  }
  return number > 0;
}

// The stamps of a record an add or amend makes, as LOG-OFF would stamp.
bool stampsAllowed(const records::LogRecord& r, bool force, std::string& error) {
  // Each refusal uses the comma operator: it fills error, then returns false. The error text is
  // left alone when the stamps pass.
  const platform::Stamp on = r.logOn, off = r.logOff;
  // Not even --force makes a stamp of year 0, the open entry's mark, or of
  // a day that does not exist: such an entry would drop out of every report.
  for (const auto& [stamp, name] : {std::pair{on, "log-on"}, std::pair{off, "log-off"}})
    if (stamp.year == 0 || !platform::realDate(stamp.year, stamp.month, stamp.day) ||
        !platform::realTime(stamp.hour, stamp.minute, stamp.second))
      return error = std::string("the ") + name + " " + records::stampText(stamp) +
                     " is no real date and time",
             false;
  // --force waives the range, the future and the order checks below, but not the check for a real
  // date above.
  if (force) return true;
  // Read once, so that both stamps are measured against the same moment.
  const platform::Stamp now = platform::readClock();
  for (const auto& [stamp, name] : {std::pair{on, "log-on"}, std::pair{off, "log-off"}}) {
    if (stamp < kEarliest || stamp > kLatest)
      return error = std::string("the ") + name + " " + records::stampText(stamp) +
                     " is not within 1980-01-01 to 2099-12-31 (--force takes it)",
             false;
    if (stamp > now)
      return error = std::string("the ") + name + " " + records::stampText(stamp) +
                     " is after now (--force takes it)",
             false;
  }
  // Equal stamps pass, which allows an entry of zero length.
  if (off < on)
    return error = "the log-off " + records::stampText(off) + " is before the log-on " +
                   records::stampText(on) + " (--force takes it)",
           false;
  return true;
}

Outcome badArguments(const std::string& command, const std::string& error) {
  return fail(kBadArguments, command + ": " + error);
}

// The ledger's record at number (from 1), read under the lock.
struct Entry {
  // Number of whole records in the ledger, which readEntry fills in even when it is not asked to
  // read a record.
  long long whole = 0;
  records::LogRecordBytes bytes{};
};
// Opens the ledger, counts its whole records and, if mustExist is set, reads the one at number.
// With mustExist false the number is not checked and bytes stays zeroed, so a caller may rely on
// whole alone. When mustExist is true, number must be at least 1, or the offset below would be
// negative.
Outcome readEntry(const Paths& paths, const std::string& command, long long number, Entry& entry,
                  bool mustExist) {
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  // Two kinds of failure arrive here: a refusal, where the ledger may not be changed and the
  // reason is named, and an ordinary error in opening it.
  if (const int error = ledger.open(paths.ledger, true, refusal)) {
    if (refusal != platform::LedgerRefusal::none)
      return fail(kFailed, paths.ledgerName + " cannot be changed: " +
                               platform::ledgerRefusalText(refusal) + ": nothing changed");
    return ledgerUnread(paths, error);
  }
  // The division drops an incomplete record at the end, and a ledger that does not exist counts as
  // holding none.
  entry.whole = ledger.exists() ? ledger.size() / kRecordBytes : 0;
  if (!mustExist) return done();
  if (number > entry.whole)
    return badArguments(command, "no entry " + std::to_string(number) + ": " + paths.ledgerName +
                                     " holds " + reports::entriesText(entry.whole));
  // Entry 1 lies at offset 0 and entry 3 at twice the record size.
  if (const int error =
          ledger.readAt((number - 1) * kRecordBytes, entry.bytes.data(), entry.bytes.size()))
    return ledgerUnread(paths, error);
  return done();
}

bool expectedEntry(const Options& o, const records::LogRecordBytes& bytes, long long number,
                   std::string& error) {
  // Without an expected log-on any entry will do. With one, it guards against hitting the wrong
  // entry after numbers have shifted, as a delete moves the later entries down by one.
  if (!o.expectOn) return true;
  const platform::Stamp on = records::decodeLogRecord(bytes.data()).logOn;
  if (on == *o.expectOn) return true;
  error = "entry " + std::to_string(number) + " was logged on at " + records::stampText(on) +
          ", not " + records::stampText(*o.expectOn) + ": nothing changed";
  return false;
}

// One entry's number from the operands of amend and delete.
bool entryOperand(const Options& o, long long& number, std::string& error) {
  // Exactly one operand is taken. With two or more, the second is the one named in the message.
  if (o.operands.size() != 1)
    return error = o.operands.empty() ? "the entry's NUMBER is needed"
                                      : "unexpected argument '" + o.operands[1] + "'",
           false;
  if (!parseEntryNumber(o.operands[0], number))
    return error = "NUMBER is an entry's number from 1 on, not '" + o.operands[0] + "'", false;
  return true;
}

}  // namespace

// Builds the line for one entry: both stamps, elapsed time, name, use and comment, with blanks at
// the end removed and a note added if the record is damaged.
std::string entryLine(const records::LogRecordBytes& bytes) {
  const logs::RecordView view{bytes.data()};
  std::string line = recordStamp(view.logOn()) + "  " + recordStamp(view.logOff()) + "  ";
  std::string elapsed = elapsedText(view);
  // Right-aligns the elapsed time in 10 columns. Eight characters get two blanks in front, while
  // "** No Times **" has 14 and gets none. The comparison keeps the unsigned subtraction from
  // wrapping round.
  line += std::string(elapsed.size() < 10 ? 10 - elapsed.size() : 0, ' ') + elapsed + "  ";
  line += paddedText(view.name(), kNameCapacity) + "  " + paddedText(view.use(), kNameCapacity);
  line += "  " + shownText(view.comment());
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // A fault of the record itself takes precedence, and the stamps are judged only when there is
  // none, so at most one note is added.
  if (const records::LogRecordFault fault = records::logRecordFault(bytes.data());
      fault != records::LogRecordFault::none)
    line += std::string("  (damaged: ") + records::logRecordFaultText(fault) + ")";
  else if (!closedStamps(view))
    line +=
        "  (damaged: a stamp of year 0, the mark of an entry not logged off, or of no real "
        "date and time)";
  return line;
}

std::string rangeText(long long first, long long last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// Joins neighbouring numbers into ranges: {2, 3, 4, 7} gives "2-4, 7". The numbers must come in
// ascending order, since a range grows only while the next number is exactly one higher.
std::string entryList(const std::vector<long long>& entries) {
  std::string t;
  for (size_t i = 0; i < entries.size();) {
    size_t j = i;
    while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1) ++j;
    t += (t.empty() ? "" : ", ") + rangeText(entries[i], entries[j]);
    i = j + 1;
  }
  return t;
}

Outcome runList(const Options& o, Output& out) {
  if (!o.operands.empty())
    return badArguments("list", "unexpected argument '" + o.operands[0] + "'");
  // An option that was not given compares unequal to "csv", so text is the default.
  const bool csv = o.format == "csv";
  if (o.format && !csv && *o.format != "text")
    return badArguments("list", "--format is text or csv, not '" + *o.format + "'");
  Paths paths;
  if (Outcome r = resolvePaths(o.log, paths); r.failed()) return badArguments("list", r.message);
  platform::RecordReader reader;
  if (const int e = reader.openHost(paths.ledger, records::kLogRecordSize))
    return ledgerUnread(paths, e);
  const logs::SearchWords search = logs::prepareSearch(o.selection);
  std::string text;
  if (csv) text += std::string("entry,") + reports::kCsvReportHeader;
  std::vector<uint8_t> block(records::kLogRecordSize * 4096);
  long long number = 0;
  // Reads up to 4,096 records at a time until a read yields nothing.
  for (;;) {
    size_t got = 0;
    if (const int e = reader.readRecords(block.data(), block.size(), got))
      return ledgerUnread(paths, e);
    if (got == 0) break;
    for (size_t at = 0; at < got; at += records::kLogRecordSize) {
      // Counted before any filter, so the number shown is the entry's place in the ledger and can
      // be passed to amend or delete even when the listing is a selection.
      ++number;
      const logs::RecordView view{block.data() + at};
      // A damaged entry is shown under its number whatever is selected: a
      // stamp no range holds must not hide it.
      const bool damaged = records::logRecordFault(view.bytes) != records::LogRecordFault::none ||
                           !closedStamps(view);
      if (!damaged && (!logs::inDateRange(o.selection, view, logs::DateRule::bothStamps) ||
                       !logs::selects(search, view)))
        continue;
      if (csv) {
        // The row of tallysum report --format csv, after the entry's number.
        char row[320];
        // The number, its comma and the closing zero need at most 22 bytes, so nothing is cut off
        // and the value snprintf returns is the true length. The report row then starts right
        // after the comma.
        char* end = row + std::snprintf(row, 24, "%lld,", number);
        end = reports::putCsvReportRow(end, view, logs::elapsedSeconds(view));
        text.append(row, static_cast<size_t>(end - row));
      } else {
        char head[24];
        std::snprintf(head, sizeof head, "%7lld  ", number);
        records::LogRecordBytes bytes{};
        std::copy_n(view.bytes, bytes.size(), bytes.begin());
        text += head + entryLine(bytes) + "\n";
      }
    }
    // Text goes out whenever more than 1 MiB has gathered, so memory use does not grow with the
    // ledger.
    if (text.size() > (1 << 20)) {
      if (Outcome r = out.put(text); r.failed()) return r;
      text.clear();
    }
  }
  // The note about leftover bytes is kept out of CSV, where it would be read as a row.
  if (reader.tailBytes() > 0 && !csv)
    text += "(" + std::to_string(reader.tailBytes()) +
            " bytes after the last whole entry: an interrupted append)\n";
  return out.put(text);
}

Outcome runAdd(const Options& o, Output& out) {
  if (!o.operands.empty())
    return badArguments("add", "unexpected argument '" + o.operands[0] + "'");
  // The comment is the one field that may be left out, and it then becomes empty text.
  if (!o.name || !o.use || !o.on || !o.off)
    return badArguments("add", "--name, --use, --on and --off are needed");
  records::LogRecord r;
  r.name.assign(*o.name);
  r.use.assign(*o.use);
  r.comment.assign(o.comment.value_or(""));
  r.logOn = *o.on;
  r.logOff = *o.off;
  std::string error;
  // Checked before the session begins, so refused stamps never get as far as the ledger or the
  // journal.
  if (!stampsAllowed(r, o.force, error)) return badArguments("add", error);
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed()) return badArguments("add", p.message);
  Session session(paths, out);
  if (Outcome b = session.begin(true, false); b.failed()) return b;
  return session.appendRecord(records::encodeLogRecord(r));
}

Outcome runAmend(const Options& o, Output& out) {
  long long number = 0;
  std::string error;
  if (!entryOperand(o, number, error)) return badArguments("amend", error);
  if (!o.name && !o.use && !o.on && !o.off && !o.comment)
    return badArguments("amend", "nothing to change: give --name, --use, --on, --off or --comment");
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed()) return badArguments("amend", p.message);
  Session session(paths, out);
  if (Outcome b = session.begin(true); b.failed()) return b;
  Entry entry;
  if (Outcome e = readEntry(paths, "amend", number, entry, true); e.failed()) return e;
  // A wrong expectation ends as a failure rather than as bad arguments, because the command was
  // well formed and the ledger differs.
  if (!expectedEntry(o, entry.bytes, number, error)) return fail(kFailed, "amend: " + error);
  const records::LogRecordFault fault = records::logRecordFault(entry.bytes.data());
  // A damaged record can't supply the fields that an amend leaves out, so it is accepted only when
  // all five are given anew.
  const bool full = o.name && o.use && o.on && o.off && o.comment;
  if (fault != records::LogRecordFault::none && !full)
    return fail(kFailed, "amend: entry " + std::to_string(number) + " is damaged (" +
                             records::logRecordFaultText(fault) +
                             "): only delete or an amend of all five fields changes it");
  // The named fields replaced; every other byte kept as it is.
  records::LogRecordBytes bytes = entry.bytes;
  // Decoded for the stamps alone: if just one of them is given, the other must keep its old value
  // when both are encoded below.
  records::LogRecord r = records::decodeLogRecord(bytes.data());
  auto putText = [&](size_t at, size_t capacity, const std::string& text) {
    records::putCounted(bytes.data() + at, capacity, static_cast<uint8_t>(text.size()),
                        reinterpret_cast<const uint8_t*>(text.data()));
  };
  if (o.name) putText(logs::RecordView::kName, kNameCapacity, *o.name);
  if (o.use) putText(logs::RecordView::kUse, kNameCapacity, *o.use);
  if (o.comment) putText(logs::RecordView::kComment, kCommentCapacity, *o.comment);
  if (o.on) r.logOn = *o.on;
  if (o.off) r.logOff = *o.off;
  if (o.on || o.off) {
    const records::LogRecordBytes stamped = records::encodeLogRecord(r);
    // Takes over the 14 bytes from offset 9 to 22, the stamps, and nothing else of the new
    // encoding. Copying the whole encoding would also replace bytes past the texts' lengths, which
    // an amend is to keep.
    std::copy(stamped.begin() + 9, stamped.begin() + 23, bytes.begin() + 9);
  }
  // A refusal, as --help says of refusals: the arguments were fine.
  if (bytes == entry.bytes)
    return fail(kFailed,
                "amend: entry " + std::to_string(number) + " holds this already: nothing changed");
  // Looks at the stamps as the record would hold them, so a new log-off is also tested against the
  // log-on that stays. An amend of texts alone skips this and works on an entry whose stamps would
  // need --force.
  if ((o.on || o.off) && !stampsAllowed(records::decodeLogRecord(bytes.data()), o.force, error))
    return badArguments("amend", error);
  // Removing and inserting at the same index replaces the record. The last argument is the number
  // of the change being undone, 0 for a change that undoes none.
  return session.change(logs::EntryKind::amend, {number - 1, true, bytes}, number, entry.bytes,
                        bytes, 0);
}

Outcome runDelete(const Options& o, Output& out) {
  long long number = 0;
  std::string error;
  if (!entryOperand(o, number, error)) return badArguments("delete", error);
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed()) return badArguments("delete", p.message);
  Session session(paths, out);
  if (Outcome b = session.begin(true); b.failed()) return b;
  Entry entry;
  if (Outcome e = readEntry(paths, "delete", number, entry, true); e.failed()) return e;
  if (!expectedEntry(o, entry.bytes, number, error)) return fail(kFailed, "delete: " + error);
  // Nothing is inserted in place of the removed record, so each later entry moves down by one
  // number.
  return session.change(logs::EntryKind::remove, {number - 1, true, std::nullopt}, number,
                        entry.bytes, std::nullopt, 0);
}

Outcome runUndo(const Options& o, Output& out) {
  if (!o.operands.empty())
    return badArguments("undo", "unexpected argument '" + o.operands[0] + "'");
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed()) return badArguments("undo", p.message);
  Session session(paths, out);
  if (Outcome b = session.begin(true); b.failed()) return b;
  const logs::Journal& journal = session.journal();
  // Tells for each journal line whether its change really took place. Lines whose change was not
  // made count neither as undone nor as something to undo.
  const std::vector<bool> made = logs::madeChanges(journal);
  std::set<long long> undone;
  for (size_t i = 0; i < journal.entries.size(); ++i)
    if (made[i] && journal.entries[i].kind == logs::EntryKind::undo)
      undone.insert(journal.entries[i].target);
  // tallylog's own changes: an add too, never LOG-OFF's appends.
  long long target = 0;
  // Goes from the newest line to the oldest. The test comes before the decrement, so the body sees
  // size - 1 down to 0 and an empty journal skips it.
  for (size_t i = journal.entries.size(); i-- > 0;) {
    const logs::JournalEntry& e = journal.entries[i];
    const bool own = e.isChange() || e.kind == logs::EntryKind::add;
    // Undo lines are passed over, so repeated undos walk further back instead of redoing. With #2
    // an amend, #3 a delete and #4 the undo of #3, the next undo picks #2.
    if (made[i] && own && e.kind != logs::EntryKind::undo &&
        !undone.count(static_cast<long long>(i + 1))) {
      target = static_cast<long long>(i + 1);
      break;
    }
  }
  if (target == 0) return fail(kFailed, "undo: no change of the journal is left to undo");
  // A copy: the journal grows under the reference with the change.
  const logs::JournalEntry t = journal.entries[static_cast<size_t>(target - 1)];
  Entry entry;
  // An add or amend left a record that must still be there, while a delete left none.
  const bool mustExist = t.newRecord.has_value();
  // Fetches only the number of whole entries, since a deleted entry can't be read back.
  if (Outcome e = readEntry(paths, "undo", t.entry, entry, false); e.failed()) return e;
  const std::string changed = "entry " + std::to_string(t.entry) + " is no longer as change #" +
                              std::to_string(target) + " left it: nothing changed";
  if (mustExist) {
    // The length is tested first, so the second read happens only for an entry that exists. The
    // bytes must match exactly, or the undo would overwrite a later change.
    if (t.entry > entry.whole || readEntry(paths, "undo", t.entry, entry, true).failed() ||
        entry.bytes != *t.newRecord)
      return fail(kFailed, "undo: " + changed);
  } else if (t.entry > entry.whole + 1) {
    // One past the end is allowed: if entry 5 of 5 was deleted, the ledger holds 4 and the record
    // goes back as number 5.
    return fail(kFailed, "undo: " + changed);
  }
  // The change turned round: an amend puts the old record in place of the new one, an add is
  // removed, and a deleted record is inserted again. The call below swaps old and new in the same
  // way.
  const Edit edit{t.entry - 1, t.newRecord.has_value(), t.oldRecord};
  return session.change(logs::EntryKind::undo, edit, t.entry, t.newRecord, t.oldRecord, target);
}

Outcome runSeal(const Options& o, Output& out) {
  if (!o.operands.empty())
    return badArguments("seal", "unexpected argument '" + o.operands[0] + "'");
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed()) return badArguments("seal", p.message);
  Session session(paths, out);
  if (Outcome b = session.begin(false, true, true); b.failed()) return b;
  const logs::Journal& journal = session.journal();
  // A seal vouches for what stands before it, so a journal with a damaged line gets none.
  if (journal.brokenLine)
    return fail(kFailed, paths.journalName + " line " + std::to_string(journal.brokenLine) +
                             " is damaged (" + journal.brokenReason + "): not sealed");
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int error = ledger.open(paths.ledger, false, refusal))
    return ledgerUnread(paths, error);
  // Sealing a ledger edited outside since the journal's last state would
  // bless the edit: its first records must still be that state.
  Standing st;
  if (const int error = standing(ledger, journal, true, st)) return ledgerUnread(paths, error);
  if (!st.prefixHolds || !st.replaced.empty())
    return fail(kFailed, paths.ledgerName + " is not as " + paths.journalName +
                             " last left it (see tallylog verify): not sealed");
  // Records the ledger as it stands now: its state and the hashes of its runs.
  logs::JournalEntry e;
  e.kind = logs::EntryKind::seal;
  e.after = st.now;
  e.runs = st.runs;
  if (const int error = session.append(e, st.now, ledger.identity()))
    return fail(kFailed, paths.journalName + ": " + platform::dosErrorText(error) + ": not sealed");
  std::string text;
  // Entries appended without a journal line do not prevent the seal, but they are named so that
  // the user knows what it covers.
  if (!st.byHand.empty())
    text += "sealed with it: " + std::string(st.byHand.size() == 1 ? "entry " : "entries ") +
            entryList(st.byHand) + ", appended without a journal line\n";
  // The seal is in the journal by now, so failing to print it does not take it back.
  return out.put(digest::sealText(st.now.records, st.now.hash) + "\n" + text);
}

namespace {

// Name, accepted option groups and handler, with 0 for none. Add and amend share the group for
// fields, so which of these are required is settled in the handlers.
constexpr Subcommand kSubcommands[] = {
    {"list", kOptSelection | kOptFormat, runList},
    {"add", kOptFields, runAdd},
    {"amend", kOptFields | kOptExpect, runAmend},
    {"delete", kOptExpect, runDelete},
    {"undo", 0, runUndo},
    {"journal", 0, runJournal},
    {"seal", 0, runSeal},
    {"verify", kOptSeal, runVerify},
};

}  // namespace

std::span<const Subcommand> subcommands() {
  return kSubcommands;
}

}  // namespace tallylog
