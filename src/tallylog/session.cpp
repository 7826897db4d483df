#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/report_file.h"
#include "platform/shared_suite.h"
#include "platform/suite_table.h"
#include "platform/text_parts.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

// The bytes after the last whole record, in hex for the journal; empty
// when there are none.
std::string tailHex(const platform::LedgerFile& ledger, long long tail) {
  records::LogRecordBytes bytes{};
  if (tail <= 0 ||
      ledger.readAt(ledger.size() - tail, bytes.data(), static_cast<size_t>(tail)) != 0)
    return {};
  return digest::hexOf(bytes.data(), static_cast<size_t>(tail));
}

std::string dosText(int error) {
  return platform::dosErrorText(error);
}

bool sameNameAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Whether LOGS.TMP allows a rewrite: nothing there, or an open entry not
// yet stamped. LOG-OFF counts the ledger's records at its stamp to know
// whether its append was made; a rewrite between the two would mislead it.
std::string openLogProblem(const Paths& paths) {
  platform::LedgerFile open;
  platform::LedgerRefusal refusal;
  const std::string name(platform::baseName(paths.openLog));
  const int error = open.open(paths.openLog, false, refusal);
  if (error == 0 && !open.exists()) return {};
  // Out of files or memory, the entry may not even be there.
  if (error == platform::dosError::kTooManyFiles || error == platform::dosError::kNoMemory)
    return name + " cannot be opened: " + dosText(error);
  records::LogRecordBytes bytes{};
  if (error != 0 || open.size() < kRecordBytes || open.readAt(0, bytes.data(), bytes.size()) != 0)
    return name + " cannot be read: finish the log-off first";
  if (const records::LogRecordFault fault = records::logRecordFault(bytes.data());
      fault != records::LogRecordFault::none)
    return name + " is damaged (" + records::logRecordFaultText(fault) +
           "): finish the log-off first";
  if (records::hasLogOffStamp(records::decodeLogRecord(bytes.data())))
    return name + " holds an entry being logged off: finish the log-off first";
  return {};
}

std::string refusalText(const std::string& name, platform::LedgerRefusal refusal, int error) {
  if (refusal == platform::LedgerRefusal::link || refusal == platform::LedgerRefusal::hardLinks)
    return name + ": " + platform::ledgerRefusalText(refusal) +
           ": the suite's files are never written through a link";
  if (refusal != platform::LedgerRefusal::none)
    return name + ": " + platform::ledgerRefusalText(refusal);
  return name + ": " + dosText(error);
}

// A ledger that may not be rewritten or appended to, and why.
Outcome unchangeable(const Paths& paths, platform::LedgerRefusal refusal, int error) {
  const std::string& name = paths.ledgerName;
  if (refusal == platform::LedgerRefusal::notWritable)
    return fail(kFailed, name + " cannot be changed: " + platform::ledgerRefusalText(refusal) +
                             " (" + platform::modeRefusal(paths.ledger) + "): nothing changed");
  if (refusal != platform::LedgerRefusal::none)
    return fail(kFailed, name + " cannot be changed: " + platform::ledgerRefusalAdvice(refusal) +
                             ": nothing changed");
  return fail(kFailed, name + ": " + dosText(error) + ": nothing changed");
}

}  // namespace

Outcome fail(int code, std::string message) {
  return {code, std::move(message)};
}

Outcome Output::put(std::string_view text) {
  if (capture_ != nullptr) {
    capture_->append(text);
    return done();
  }
  if (platform::writeStandardOutput(text.data(), text.size()) != 0)
    return fail(kFailed, "cannot write to standard output");
  return done();
}

void Output::note(std::string_view text) {
  if (capture_ != nullptr) return;
  std::fprintf(stderr, "tallylog: %.*s\n", static_cast<int>(text.size()), text.data());
}

Outcome resolvePaths(const std::string& logOption, Paths& paths) {
  std::string ledger;
  if (logOption.empty()) {
    const std::string suite = platform::suiteHostDirectory();
    if (suite.empty()) return fail(kBadArguments, "the suite directory cannot be found");
    ledger = platform::sharedSuite().shared
                 ? platform::suiteFileHostPath(platform::SuiteRole::ledger)
                 : platform::entryIn(suite, platform::suiteFileName(platform::SuiteRole::ledger));
  } else {
    ledger = platform::hostPathInResolvedDirectory(logOption);
    if (ledger.empty()) return fail(kBadArguments, logOption + ": its directory does not exist");
  }
  paths.ledger = ledger;
  paths.directory = platform::directoryName(ledger);
  const std::string ledgerBase(platform::baseName(ledger));
  // Messages name a ledger given with --log as it was given.
  paths.ledgerName = logOption.empty() ? ledgerBase : logOption;
  const std::string journalName = logs::journalNameOf(ledgerBase);
  // A journal, the rates or another file of the suite taken for a ledger
  // would be cut into records and rewritten.
  if (sameNameAnyCase(journalName, ledgerBase))
    return fail(kBadArguments, paths.ledgerName + " is a journal, not a ledger");
  if (const platform::SuiteFile* f = platform::suiteFileNamed(ledgerBase);
      f != nullptr && f->role != platform::SuiteRole::ledger)
    return fail(kBadArguments, paths.ledgerName + " is a file of the suite, not a ledger");
  paths.journal = platform::entryIn(paths.directory, journalName);
  paths.journalName = logOption.empty() || logOption.find('/') == std::string::npos
                          ? std::string(platform::baseName(paths.journal))
                          : logOption.substr(0, logOption.rfind('/') + 1) +
                                std::string(platform::baseName(paths.journal));
  paths.lock =
      platform::entryIn(paths.directory, platform::suiteFileName(platform::SuiteRole::lock));
  // In a shared suite the entry this user may be logging off is their own.
  paths.openLog = platform::sharedSuite().shared && logOption.empty()
                      ? platform::suiteFileHostPath(platform::SuiteRole::openEntry)
                      : platform::entryIn(paths.directory,
                                          platform::suiteFileName(platform::SuiteRole::openEntry));
  return done();
}

Outcome Session::begin(bool forChange, bool whole, bool sealing) {
  forChange_ = forChange;
  sealing_ = sealing;
  const int error = platform::waitForHostLock(lock_, paths_.lock, [&](bool first) {
    if (first) out_.note("waiting for another program to finish with the log files");
    return true;
  });
  if (error && !forChange &&
      (error == platform::dosError::kWriteProtected ||
       error == platform::dosError::kAccessDenied)) {
    // A reader on a suite it may not write (a read-only disk) reads the
    // journal as it is: nothing can be settled there, nor changed.
    if (const int e = writer_.open(paths_.journal, false, true, true))
      return fail(kFailed, refusalText(paths_.journalName, platform::LedgerRefusal::none, e));
    return done();
  }
  if (error) {
    const std::string mode = error == platform::dosError::kAccessDenied
                                 ? platform::modeRefusal(paths_.lock)
                                 : std::string();
    return fail(kFailed, "cannot lock the log files (" +
                             std::string(platform::baseName(paths_.lock)) + ": " + dosText(error) +
                             (mode.empty() ? "" : ", " + mode) + "): nothing changed");
  }
  if (const int e = writer_.open(paths_.journal, false, whole)) {
    platform::JournalFile probe;
    (void)probe.open(paths_.journal, false);
    return fail(kFailed, refusalText(paths_.journalName, probe.refusal(), e));
  }
  if (const Outcome o = settle(); o.failed()) return o;
  if (forChange)
    if (const std::string problem = openLogProblem(paths_); !problem.empty())
      return fail(kFailed, problem);
  return done();
}

Outcome Session::settle() {
  if (!writer_.isOpen()) {
    platform::removeLedgerWorkFiles(paths_.ledger);
    return done();
  }
  const logs::Journal& journal = writer_.journal();
  if (journal.brokenLine) {
    if (!forChange_) return done();  // verify and journal say what is wrong
    return fail(kFailed, paths_.journalName + " line " + std::to_string(journal.brokenLine) +
                             " is damaged (" + journal.brokenReason + "): nothing changed");
  }
  // A change or a seal on a journal whose lines do not follow from each
  // other would bless what was done to it.
  if (forChange_ || sealing_) {
    const char* what = forChange_ ? "nothing changed" : "not sealed";
    if (const size_t link = logs::brokenLink(writer_.text(), journal);
        link && writer_.offset() == 0)
      return fail(kFailed, paths_.journalName + " line " +
                               std::to_string(journal.entries[link - 1].firstLine) +
                               ": the chain is broken (see tallylog verify): " + what);
    if (writer_.offset() == 0 && !journal.entries.empty() &&
        journal.entries.front().kind != logs::EntryKind::start)
      return fail(kFailed, paths_.journalName +
                               " does not begin with its start (see tallylog verify): " + what);
    const logs::Continuity c = logs::checkContinuity(journal, logs::madeChanges(journal));
    if (c.brokenAt)
      return fail(kFailed,
                  paths_.journalName + " line " +
                      std::to_string(journal.entries[c.brokenAt - 1].firstLine) +
                      " does not follow from the line before (see tallylog verify): " + what);
  }
  // A line cut off by a run that ended while it was written: its change was
  // not made, as the ledger is put in place only after the line is whole.
  if (const int error = writer_.cutTornLine())
    return fail(kFailed, paths_.journalName + ": " + dosText(error));
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int error = ledger.open(paths_.ledger, false, refusal))
    return fail(kFailed, refusalText(paths_.ledgerName, refusal, error));
  if (const int error = writer_.settleLastAppend(ledger))
    return fail(kFailed, paths_.journalName + ": " + dosText(error));
  // The last change: made when the ledger holds the state it left, by its
  // content (a copy or a move of the suite keeps its journal true); the
  // identity the line names only spares the hash.
  const std::vector<bool> made = logs::madeChanges(journal);
  const long long last = logs::lastStateIndex(journal, made);
  if (last >= 0 && journal.entries[static_cast<size_t>(last)].isChange()) {
    const logs::JournalEntry e = journal.entries[static_cast<size_t>(last)];
    platform::FileIdentity now;
    const bool inPlace = platform::entryIdentity(paths_.ledger, now) && now == e.file;
    if (!inPlace) {
      const Rebuild whole(ledger.exists() ? ledger.size() / kRecordBytes : 0);
      HashResult hash;
      const long long shorter = std::min(e.before.records, e.after.records);
      if (const int error = hashRebuilt(ledger, whole, std::max(e.before.records, e.after.records),
                                        false, hash, shorter))
        return fail(kFailed, paths_.ledgerName + ": " + dosText(error));
      // Both states are prefixes of what the ledger holds when it holds them.
      const logs::LedgerState& atLonger = hash.state;
      const std::optional<logs::LedgerState>& atShorter = hash.atCheckpoint;
      const auto holds = [&](const logs::LedgerState& s) {
        return s.records == atLonger.records ? s == atLonger : atShorter && s == *atShorter;
      };
      if (!holds(e.after) && holds(e.before)) {
        logs::JournalEntry notMade;
        notMade.kind = logs::EntryKind::notMade;
        notMade.target = last + 1;
        if (const int error = writer_.append(notMade))
          return fail(kFailed, paths_.journalName + ": " + dosText(error));
      }
    }
  }
  platform::removeLedgerWorkFiles(paths_.ledger);
  return done();
}

int Session::append(logs::JournalEntry entry, const logs::LedgerState& startState,
                    const platform::FileIdentity& startFile) {
  if (!writer_.isOpen())
    if (const int error = writer_.open(paths_.journal, true, true)) return error;
  if (writer_.journal().entries.empty() && entry.kind != logs::EntryKind::cut) {
    logs::JournalEntry start;
    start.kind = logs::EntryKind::start;
    start.after = startState;
    start.file = startFile;
    if (const int error = writer_.append(start)) return error;
  }
  return writer_.append(std::move(entry));
}

Outcome Session::change(logs::EntryKind kind, const Edit& edit, long long entryNumber,
                        const std::optional<records::LogRecordBytes>& oldRecord,
                        const std::optional<records::LogRecordBytes>& newRecord, long long undoes) {
  const std::string& name = paths_.ledgerName;
  platform::LedgerFile old;
  platform::LedgerRefusal refusal;
  if (const int error = old.open(paths_.ledger, true, refusal))
    return unchangeable(paths_, refusal, error);
  // The records the journal's last state holds, and each one appended since
  // with its own line: anything else was edited outside the suite, and a
  // change on top of it would pass the edit off as journaled.
  const logs::Journal& journal = writer_.journal();
  const std::vector<bool> made = logs::madeChanges(journal);
  const long long last = logs::lastStateIndex(journal, made);
  std::optional<logs::LedgerState> expected;
  if (last >= 0) expected = journal.entries[static_cast<size_t>(last)].after;
  platform::LedgerRewrite rewrite;
  bool modeKept = true;
  if (const int error = rewrite.begin(paths_.ledger, old, modeKept)) {
    if (!modeKept)
      return fail(kFailed, name + " cannot be changed: its mode and group cannot be kept (" +
                               dosText(error) + "): nothing changed");
    return fail(kFailed, name + ": the new ledger cannot be written beside it (" + dosText(error) +
                             "): nothing changed");
  }
  logs::LedgerState before, after;
  std::optional<logs::LedgerState> atExpected;
  int error = writeEdited(old, edit, rewrite, before, after, expected ? expected->records : -1,
                          &atExpected);
  if (!error && expected) {
    std::string problem;
    if (atExpected != *expected)
      problem = name + " is not as " + paths_.journalName +
                " last left it (see tallylog verify): nothing changed";
    else if (const std::string byHand = appendedUnattested(old, journal, made, last);
             !byHand.empty())
      problem = name + ": " + byHand +
                " appended without a journal line (see tallylog verify; tallylog seal takes "
                "them in): nothing changed";
    if (!problem.empty()) {
      rewrite.discard();
      return fail(kFailed, problem);
    }
  }
  if (!error) error = rewrite.sync();
  platform::FileIdentity identity;
  if (!error) error = rewrite.identity(identity);
  if (error) {
    rewrite.discard();
    return fail(kFailed,
                name + ": writing the new ledger: " + dosText(error) + ": nothing changed");
  }
  logs::JournalEntry e;
  e.kind = kind;
  e.entry = entryNumber;
  e.oldRecord = oldRecord;
  e.newRecord = newRecord;
  e.before = before;
  e.after = after;
  e.file = identity;
  e.target = undoes;
  // Only whole records count: a torn tail goes, its bytes kept here.
  const long long tail = old.exists() ? old.size() % kRecordBytes : 0;
  e.tail = tailHex(old, tail);
  if (const int jerror = append(e, before, old.identity())) {
    rewrite.discard();
    return fail(kFailed, paths_.journalName + ": " + dosText(jerror) + ": nothing changed");
  }
  if (const int cerror = rewrite.commit()) {
    rewrite.discard();
    logs::JournalEntry notMade;
    notMade.kind = logs::EntryKind::notMade;
    notMade.target = static_cast<long long>(writer_.journal().entries.size());
    if (writer_.offset() == 0) (void)writer_.append(notMade);
    return fail(kFailed, name + ": " + dosText(cerror) + ": nothing changed");
  }
  std::string shown;
  if (oldRecord) shown += "before: " + entryLine(*oldRecord) + "\n";
  if (newRecord) shown += "after:  " + entryLine(*newRecord) + "\n";
  if (tail > 0)
    shown += "an interrupted append's " + std::to_string(tail) +
             " bytes after the last whole entry were dropped (kept in " + paths_.journalName +
             ")\n";
  return out_.put(logs::entryKindWord(kind) + std::string(" entry ") + std::to_string(entryNumber) +
                  "\n" + shown);
}

Outcome Session::appendRecord(const records::LogRecordBytes& record) {
  const std::string& name = paths_.ledgerName;
  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int error = ledger.open(paths_.ledger, true, refusal))
    return unchangeable(paths_, refusal, error);
  const long long whole = ledger.exists() ? ledger.size() / kRecordBytes : 0;
  const long long tail = ledger.exists() ? ledger.size() % kRecordBytes : 0;
  logs::JournalEntry e;
  e.kind = logs::EntryKind::add;
  e.appendOnly = true;
  e.entry = whole + 1;
  e.newRecord = record;
  // As LOG-OFF appends: over an interrupted append's tail, kept here.
  e.tail = tailHex(ledger, tail);
  logs::LedgerState startState;
  if (!writer_.isOpen() || writer_.journal().entries.empty()) {
    // A new or empty journal starts from the ledger as it is: the one time
    // an add reads it whole.
    if (const int error = logs::ledgerState(ledger, startState))
      return fail(kFailed, name + ": " + dosText(error) + ": nothing changed");
  }
  // The line first: a record the suite appended always has its line; a
  // line whose record a crash stopped is settled as not made.
  if (const int error = append(e, startState, ledger.identity()))
    return fail(kFailed, paths_.journalName + ": " + dosText(error) + ": nothing changed");
  if (const int error = platform::writeLedgerAt(paths_.ledger, whole * kRecordBytes, record.data(),
                                                record.size()))
    return fail(kFailed, name + ": " + dosText(error) + ": the entry was not added");
  std::string shown = "add entry " + std::to_string(whole + 1) + "\n";
  shown += "after:  " + entryLine(record) + "\n";
  if (tail > 0)
    shown += "an interrupted append's " + std::to_string(tail) +
             " bytes after the last whole entry were written over (kept in " + paths_.journalName +
             ")\n";
  return out_.put(shown);
}

}  // namespace tallylog
