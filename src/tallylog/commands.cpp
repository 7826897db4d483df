#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logs/record_view.h"
#include "logs/scan.h"
#include "platform/cli.h"
#include "platform/output_terminal.h"
#include "platform/program.h"
#include "records/counted_string.h"
#include "records/stamp_text.h"
#include "reports/csv_report.h"
#include "reports/figures.h"
#include "tallylog/tallylog.h"
#include "tallysum/batch.h"

namespace tallylog {

namespace {

constexpr size_t kNameCapacity = 8, kCommentCapacity = 40;
constexpr std::string_view kPlaceholder = "Other1";
constexpr platform::Stamp kEarliest = {1980, 1, 1, 0, 0, 0};
constexpr platform::Stamp kLatest = {2099, 12, 31, 23, 59, 59};

bool utf8Out() {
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
  for (size_t i = cp437.size(); i < width; ++i) out += ' ';
  return out;
}

std::string elapsedText(const logs::RecordView view) {
  const int64_t seconds = logs::elapsedSeconds(view);
  if (seconds == logs::kNoTime) return "** No Times **";
  if (seconds < 0) return "-" + reports::formatHms(-seconds);
  return reports::formatHms(seconds);
}

std::string recordStamp(const platform::Stamp& s) {
  return records::stampText({s.year, s.month, s.day, s.hour, s.minute, s.second});
}

// What the options of a change asked for.
struct ChangeOptions {
  std::string log;
  std::optional<std::string> name, use, comment;
  std::optional<platform::Stamp> on, off, expectOn;
  bool force = false;
  std::vector<std::string> operands;
};

enum OptionId { kLog = 1, kName, kUse, kOn, kOff, kComment, kForce, kExpectOn, kHelp, kSeal };

// A name, use or comment of the command line as the record stores it.
bool textField(const char* option, const std::string& value, size_t capacity, bool entryLike,
               std::string& stored, std::string& error) {
  std::string cp437, bad;
  if (!platform::commandLineToCp437(value, cp437, &bad))
    return error = std::string("--") + option + " '" + value + "': '" + bad +
                   "' is no character of code page 437, which the log holds",
           false;
  if (cp437.size() > capacity)
    return error = std::string("--") + option + " '" + value + "' is longer than " +
                   std::to_string(capacity) + " characters",
           false;
  if (entryLike) {
    // As LOG-IN takes a typed entry: blanks alone are none, the lists'
    // placeholder is no value, and the entry is padded to 8.
    if (cp437.find_first_not_of(' ') == std::string::npos)
      return error = std::string("--") + option + " needs a " + option + ", not blanks", false;
    if (cp437.find(kPlaceholder) != std::string::npos)
      return error = std::string("--") + option + " may not hold Other1, the lists' placeholder",
             false;
    cp437 = records::padTo(cp437, kNameCapacity);
  }
  stored = cp437;
  return true;
}

bool parseChangeOptions(int argc, char** argv, bool withFields, ChangeOptions& o,
                        std::string& error, bool& help) {
  std::vector<option> options = {{"log", required_argument, nullptr, kLog},
                                 {"help", no_argument, nullptr, kHelp}};
  if (withFields) {
    options.push_back({"name", required_argument, nullptr, kName});
    options.push_back({"use", required_argument, nullptr, kUse});
    options.push_back({"on", required_argument, nullptr, kOn});
    options.push_back({"off", required_argument, nullptr, kOff});
    options.push_back({"comment", required_argument, nullptr, kComment});
    options.push_back({"force", no_argument, nullptr, kForce});
  }
  if (withFields || std::strcmp(argv[0], "delete") == 0)
    options.push_back({"expect-on", required_argument, nullptr, kExpectOn});
  options.push_back({nullptr, 0, nullptr, 0});
  help = false;
  opterr = 0;
  optind = 0;
  for (;;) {
    int index = -1;
    const int c = getopt_long(argc, argv, ":", options.data(), &index);
    if (c == -1) break;
    const std::string value = optarg ? optarg : "";
    std::string stored;
    switch (c) {
      case kLog:
        o.log = value;
        break;
      case kName:
      case kUse:
        if (!textField(c == kName ? "name" : "use", value, kNameCapacity, true, stored, error))
          return false;
        (c == kName ? o.name : o.use) = stored;
        break;
      case kComment:
        if (!textField("comment", value, kCommentCapacity, false, stored, error)) return false;
        o.comment = stored;
        break;
      case kOn:
      case kOff:
      case kExpectOn: {
        platform::Stamp stamp;
        const char* name = c == kOn ? "on" : c == kOff ? "off" : "expect-on";
        if (!records::parseStampText(value, stamp))
          return error = std::string("--") + name +
                         " takes a real date and time as 2026-12-20 09:00:00, not '" + value + "'",
                 false;
        (c == kOn ? o.on : c == kOff ? o.off : o.expectOn) = stamp;
        break;
      }
      case kForce:
        o.force = true;
        break;
      case kHelp:
        help = true;
        return true;
      case ':':
        return error = "option '" + std::string(argv[optind - 1]) + "' needs a value", false;
      default:
        return error = "unknown option '" + std::string(argv[optind - 1]) + "'", false;
    }
  }
  for (int i = optind; i < argc; ++i) o.operands.emplace_back(argv[i]);
  return true;
}

// "7" as 7; false for zero, a sign, or anything but digits.
bool parseEntryNumber(const std::string& text, long long& number) {
  if (text.empty() || text.size() > 18) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return number > 0;
}

// The stamps of a record an add or amend makes, as LOG-OFF would stamp.
bool stampsAllowed(const records::LogRecord& r, bool force, std::string& error) {
  if (force) return true;
  const platform::Stamp on = r.logOn, off = r.logOff;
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
  if (off < on)
    return error = "the log-off " + records::stampText(off) + " is before the log-on " +
                   records::stampText(on) + " (--force takes it)",
           false;
  return true;
}

int badArguments(const char* command, const std::string& error) {
  return fail(kBadArguments, std::string(command) + ": " + error);
}

int usage() {
  return putOut(usageText());
}

// The ledger's record at number (from 1), read under the lock.
struct Entry {
  long long whole = 0;
  records::LogRecordBytes bytes{};
};
int readEntry(const Paths& paths, const char* command, long long number, Entry& entry,
              bool mustExist) {
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int error = ledger.open(paths.ledger, true, refusal)) {
    if (refusal != platform::LedgerRefusal::none)
      return fail(kFailed, paths.ledgerName + " cannot be changed: " +
                               platform::ledgerRefusalText(refusal) + ": nothing changed");
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(error));
  }
  entry.whole = ledger.exists() ? ledger.size() / kRecordBytes : 0;
  if (!mustExist) return kOk;
  if (number > entry.whole)
    return badArguments(command, "no entry " + std::to_string(number) + ": " + paths.ledgerName +
                                     " holds " + std::to_string(entry.whole) + " entries");
  if (const int error =
          ledger.readAt((number - 1) * kRecordBytes, entry.bytes.data(), entry.bytes.size()))
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(error));
  return kOk;
}

bool expectedEntry(const ChangeOptions& o, const records::LogRecordBytes& bytes, long long number,
                   std::string& error) {
  if (!o.expectOn) return true;
  const platform::Stamp on = records::decodeLogRecord(bytes.data()).logOn;
  if (on == *o.expectOn) return true;
  error = "entry " + std::to_string(number) + " was logged on at " + records::stampText(on) +
          ", not " + records::stampText(*o.expectOn) + ": nothing changed";
  return false;
}

int startChange(const char* command, int argc, char** argv, bool withFields, ChangeOptions& o,
                Paths& paths) {
  std::string error;
  bool help = false;
  if (!parseChangeOptions(argc, argv, withFields, o, error, help))
    return badArguments(command, error);
  if (help) return usage() == kOk ? -1 : kFailed;
  if (const std::string problem = platform::settingsProblem(); !problem.empty())
    return badArguments(command, problem);
  if (!resolvePaths(o.log, paths, error)) return badArguments(command, error);
  return kOk;
}

// One entry's number from the operands of amend and delete.
bool entryOperand(const ChangeOptions& o, long long& number, std::string& error) {
  if (o.operands.size() != 1)
    return error = o.operands.empty() ? "the entry's NUMBER is needed"
                                      : "unexpected argument '" + o.operands[1] + "'",
           false;
  if (!parseEntryNumber(o.operands[0], number))
    return error = "NUMBER is an entry's number from 1 on, not '" + o.operands[0] + "'", false;
  return true;
}

}  // namespace

std::string entryLine(const records::LogRecordBytes& bytes) {
  const logs::RecordView view{bytes.data()};
  std::string line = recordStamp(view.logOn()) + "  " + recordStamp(view.logOff()) + "  ";
  std::string elapsed = elapsedText(view);
  line += std::string(elapsed.size() < 10 ? 10 - elapsed.size() : 0, ' ') + elapsed + "  ";
  line += paddedText(view.name(), kNameCapacity) + "  " + paddedText(view.use(), kNameCapacity);
  line += "  " + shownText(view.comment());
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (const records::LogRecordFault fault = records::logRecordFault(bytes.data());
      fault != records::LogRecordFault::none)
    line += std::string("  (damaged: ") + records::logRecordFaultText(fault) + ")";
  return line;
}

int runList(int argc, char** argv) {
  static constexpr tallysum::batch::ExtraOption kNone[] = {{"", false}};
  tallysum::batch::Request request;
  std::string error;
  if (!tallysum::batch::parseRequest(argc, argv, std::span(kNone, 0), request, error))
    return badArguments("list", error);
  if (request.help) return usage();
  if (request.logs.size() > 1) return badArguments("list", "one --log at most");
  if (!request.output.empty()) return badArguments("list", "the list goes to standard output");
  const bool csv = request.format == "csv";
  if (!request.format.empty() && !csv && request.format != "text")
    return badArguments("list", "--format is text or csv, not '" + request.format + "'");
  Paths paths;
  if (!resolvePaths(request.logs.empty() ? "" : request.logs[0], paths, error))
    return badArguments("list", error);
  platform::RecordReader reader;
  if (const int e = reader.openHost(paths.ledger, records::kLogRecordSize))
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(e));
  const logs::SearchWords search = logs::prepareSearch(request.settings);
  std::string out;
  if (csv) out += std::string("entry,") + reports::kCsvReportHeader;
  std::vector<uint8_t> block(records::kLogRecordSize * 4096);
  long long number = 0;
  for (;;) {
    size_t got = 0;
    if (const int e = reader.readRecords(block.data(), block.size(), got))
      return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(e));
    if (got == 0) break;
    for (size_t at = 0; at < got; at += records::kLogRecordSize) {
      ++number;
      const logs::RecordView view{block.data() + at};
      if (!logs::inDateRange(request.settings, view, logs::DateRule::bothStamps) ||
          !logs::selects(search, view))
        continue;
      if (csv) {
        // The row of tallysum report --format csv, after the entry's number.
        char row[320];
        char* end = row + std::snprintf(row, 24, "%lld,", number);
        end = reports::putCsvReportRow(end, view, logs::elapsedSeconds(view));
        out.append(row, static_cast<size_t>(end - row));
      } else {
        char head[24];
        std::snprintf(head, sizeof head, "%7lld  ", number);
        records::LogRecordBytes bytes{};
        std::copy_n(view.bytes, bytes.size(), bytes.begin());
        out += head + entryLine(bytes) + "\n";
      }
    }
    if (out.size() > (1 << 20)) {
      if (const int code = putOut(out)) return code;
      out.clear();
    }
  }
  if (reader.tailBytes() > 0 && !csv)
    out += "(" + std::to_string(reader.tailBytes()) +
           " bytes after the last whole entry: an interrupted append)\n";
  return putOut(out);
}

int runAdd(int argc, char** argv) {
  ChangeOptions o;
  Paths paths;
  if (const int code = startChange("add", argc, argv, true, o, paths)) return code < 0 ? 0 : code;
  if (!o.operands.empty())
    return badArguments("add", "unexpected argument '" + o.operands[0] + "'");
  if (o.expectOn) return badArguments("add", "--expect-on is for amend and delete");
  if (!o.name || !o.use || !o.on || !o.off)
    return badArguments("add", "--name, --use, --on and --off are needed");
  records::LogRecord r;
  r.name.assign(*o.name);
  r.use.assign(*o.use);
  r.comment.assign(o.comment.value_or(""));
  r.logOn = *o.on;
  r.logOff = *o.off;
  std::string error;
  if (!stampsAllowed(r, o.force, error)) return badArguments("add", error);
  Session session(paths);
  if (const int code = session.begin(true)) return code;
  Entry entry;
  if (const int code = readEntry(paths, "add", 0, entry, false)) return code;
  const records::LogRecordBytes bytes = records::encodeLogRecord(r);
  return session.change(logs::EntryKind::add, {entry.whole, false, bytes}, entry.whole + 1,
                        std::nullopt, bytes, 0);
}

int runAmend(int argc, char** argv) {
  ChangeOptions o;
  Paths paths;
  if (const int code = startChange("amend", argc, argv, true, o, paths)) return code < 0 ? 0 : code;
  long long number = 0;
  std::string error;
  if (!entryOperand(o, number, error)) return badArguments("amend", error);
  if (!o.name && !o.use && !o.on && !o.off && !o.comment)
    return badArguments("amend", "nothing to change: give --name, --use, --on, --off or --comment");
  Session session(paths);
  if (const int code = session.begin(true)) return code;
  Entry entry;
  if (const int code = readEntry(paths, "amend", number, entry, true)) return code;
  if (!expectedEntry(o, entry.bytes, number, error)) return fail(kFailed, "amend: " + error);
  const records::LogRecordFault fault = records::logRecordFault(entry.bytes.data());
  const bool full = o.name && o.use && o.on && o.off && o.comment;
  if (fault != records::LogRecordFault::none && !full)
    return fail(kFailed, "amend: entry " + std::to_string(number) + " is damaged (" +
                             records::logRecordFaultText(fault) +
                             "): only delete or an amend of all five fields changes it");
  // The named fields replaced; every other byte kept as it is.
  records::LogRecordBytes bytes = entry.bytes;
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
    std::copy(stamped.begin() + 9, stamped.begin() + 23, bytes.begin() + 9);
  }
  if (bytes == entry.bytes)
    return badArguments("amend",
                        "entry " + std::to_string(number) + " holds this already: nothing changed");
  if ((o.on || o.off) && !stampsAllowed(records::decodeLogRecord(bytes.data()), o.force, error))
    return badArguments("amend", error);
  return session.change(logs::EntryKind::amend, {number - 1, true, bytes}, number, entry.bytes,
                        bytes, 0);
}

int runDelete(int argc, char** argv) {
  ChangeOptions o;
  Paths paths;
  if (const int code = startChange("delete", argc, argv, false, o, paths))
    return code < 0 ? 0 : code;
  long long number = 0;
  std::string error;
  if (!entryOperand(o, number, error)) return badArguments("delete", error);
  Session session(paths);
  if (const int code = session.begin(true)) return code;
  Entry entry;
  if (const int code = readEntry(paths, "delete", number, entry, true)) return code;
  if (!expectedEntry(o, entry.bytes, number, error)) return fail(kFailed, "delete: " + error);
  return session.change(logs::EntryKind::remove, {number - 1, true, std::nullopt}, number,
                        entry.bytes, std::nullopt, 0);
}

int runUndo(int argc, char** argv) {
  ChangeOptions o;
  Paths paths;
  if (const int code = startChange("undo", argc, argv, false, o, paths)) return code < 0 ? 0 : code;
  if (!o.operands.empty())
    return badArguments("undo", "unexpected argument '" + o.operands[0] + "'");
  Session session(paths);
  if (const int code = session.begin(true)) return code;
  const logs::Journal& journal = session.journal();
  const std::vector<bool> made = logs::madeChanges(journal);
  std::set<long long> undone;
  for (size_t i = 0; i < journal.entries.size(); ++i)
    if (made[i] && journal.entries[i].kind == logs::EntryKind::undo)
      undone.insert(journal.entries[i].target);
  long long target = 0;
  for (size_t i = journal.entries.size(); i-- > 0;) {
    const logs::JournalEntry& e = journal.entries[i];
    if (made[i] && e.kind != logs::EntryKind::undo &&
        !undone.count(static_cast<long long>(i + 1))) {
      target = static_cast<long long>(i + 1);
      break;
    }
  }
  if (target == 0) return fail(kFailed, "undo: no change of the journal is left to undo");
  // A copy: the journal grows under the reference with the change.
  const logs::JournalEntry t = journal.entries[static_cast<size_t>(target - 1)];
  Entry entry;
  const bool mustExist = t.newRecord.has_value();
  if (const int code = readEntry(paths, "undo", t.entry, entry, false)) return code;
  const std::string changed = "entry " + std::to_string(t.entry) + " is no longer as change #" +
                              std::to_string(target) + " left it: nothing changed";
  if (mustExist) {
    if (t.entry > entry.whole || readEntry(paths, "undo", t.entry, entry, true) != kOk ||
        entry.bytes != *t.newRecord)
      return fail(kFailed, "undo: " + changed);
  } else if (t.entry > entry.whole + 1) {
    return fail(kFailed, "undo: " + changed);
  }
  const Edit edit{t.entry - 1, t.newRecord.has_value(), t.oldRecord};
  return session.change(logs::EntryKind::undo, edit, t.entry, t.newRecord, t.oldRecord, target);
}

int runSeal(int argc, char** argv) {
  ChangeOptions o;
  Paths paths;
  if (const int code = startChange("seal", argc, argv, false, o, paths)) return code < 0 ? 0 : code;
  if (!o.operands.empty())
    return badArguments("seal", "unexpected argument '" + o.operands[0] + "'");
  Session session(paths);
  if (const int code = session.begin(false)) return code;
  if (session.journal().brokenLine)
    return fail(kFailed, paths.journalName + " line " +
                             std::to_string(session.journal().brokenLine) + " is damaged (" +
                             session.journal().brokenReason + "): not sealed");
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int error = ledger.open(paths.ledger, false, refusal))
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(error));
  const Rebuild whole(ledger.exists() ? ledger.size() / kRecordBytes : 0);
  // Sealing a ledger edited outside since the journal's last state would
  // bless the edit: its first records must still be that state.
  const logs::Journal& journal = session.journal();
  const std::vector<bool> made = logs::madeChanges(journal);
  const logs::JournalEntry* last = nullptr;
  for (size_t i = journal.entries.size(); i-- > 0 && last == nullptr;) {
    const logs::JournalEntry& e = journal.entries[i];
    if (e.kind == logs::EntryKind::start || e.kind == logs::EntryKind::seal || made[i]) last = &e;
  }
  HashResult hash;
  if (const int error = hashRebuilt(ledger, whole, -1, true, hash, last ? last->after.records : -1))
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(error));
  if (last != nullptr && hash.atCheckpoint != last->after)
    return fail(kFailed, paths.ledgerName + " is not as " + paths.journalName +
                             " last left it (see tallylog verify): not sealed");
  logs::JournalEntry e;
  e.kind = logs::EntryKind::seal;
  e.after = hash.state;
  e.runs = hash.runs;
  if (const int error = session.append(e, hash.state, ledger.identity()))
    return fail(kFailed, paths.journalName + ": " + platform::dosErrorText(error) + ": not sealed");
  return putOut(digest::sealText(hash.state.records, hash.state.hash) + "\n");
}

namespace {

constexpr Subcommand kSubcommands[] = {
    {"list", runList}, {"add", runAdd},         {"amend", runAmend}, {"delete", runDelete},
    {"undo", runUndo}, {"journal", runJournal}, {"seal", runSeal},   {"verify", runVerify},
};

}  // namespace

std::span<const Subcommand> subcommands() {
  return kSubcommands;
}

}  // namespace tallylog
