#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "platform/report_file.h"
#include "platform/shared_suite.h"
#include "records/stamp_text.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

constexpr std::chrono::milliseconds kLockPoll{100};

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// LOGS.PRM gives LOGS.AUD, logs.prm logs.aud: one journal per ledger.
std::string journalNameOf(const std::string& ledgerName) {
  const size_t dot = ledgerName.rfind('.');
  const std::string stem =
      dot == std::string::npos || dot == 0 ? ledgerName : ledgerName.substr(0, dot);
  bool lower = false;
  for (size_t i = dot == std::string::npos ? 0 : dot; i < ledgerName.size(); ++i)
    if (ledgerName[i] >= 'a' && ledgerName[i] <= 'z') lower = true;
  return stem + (lower ? ".aud" : ".AUD");
}

std::string dosText(int error) {
  return platform::dosErrorText(error);
}

// Whether LOGS.TMP allows a rewrite: nothing there, or an open entry not
// yet stamped. LOG-OFF counts the ledger's records at its stamp to know
// whether its append was made; a rewrite between the two would mislead it.
std::string openLogProblem(const Paths& paths) {
  platform::LedgerFile open;
  platform::LedgerRefusal refusal;
  const std::string name = baseName(paths.openLog);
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

}  // namespace

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "tallylog: %s\n", message.c_str());
  return code;
}

int putOut(const std::string& text) {
  if (platform::writeStandardOutput(text.data(), text.size()) != 0)
    return fail(kFailed, "cannot write to standard output");
  return kOk;
}

std::string journalTime() {
  std::string t = records::stampText(platform::readClock());
  t[10] = 'T';
  return t;
}

bool resolvePaths(const std::string& logOption, Paths& paths, std::string& error) {
  std::string ledger;
  if (logOption.empty()) {
    const std::string suite = platform::suiteHostDirectory();
    if (suite.empty()) return error = "the suite directory cannot be found", false;
    ledger = platform::sharedSuite().shared
                 ? platform::suiteFileHostPath(platform::SuiteRole::ledger)
                 : platform::entryIn(suite, "LOGS.PRM");
  } else {
    ledger = platform::hostPathInResolvedDirectory(logOption);
    if (ledger.empty()) return error = logOption + ": its directory does not exist", false;
  }
  paths.ledger = ledger;
  const size_t slash = ledger.rfind('/');
  paths.directory = slash == 0 ? "/" : ledger.substr(0, slash);
  paths.ledgerName = baseName(ledger);
  paths.journal = platform::entryIn(paths.directory, journalNameOf(paths.ledgerName));
  paths.journalName = baseName(paths.journal);
  paths.lock = platform::entryIn(paths.directory, "logs.lck");
  // In a shared suite the entry this user may be logging off is their own.
  paths.openLog = platform::sharedSuite().shared && logOption.empty()
                      ? platform::suiteFileHostPath(platform::SuiteRole::openEntry)
                      : platform::entryIn(paths.directory, "logs.tmp");
  return true;
}

int Session::openJournal(bool create, bool readOnly) {
  if (const int error = file_.open(paths_.journal, create, readOnly))
    return fail(kFailed, paths_.journalName + ": " + dosText(error));
  text_.clear();
  if (file_.isOpen())
    if (const int error = file_.readAll(text_))
      return fail(kFailed, paths_.journalName + ": " + dosText(error));
  journal_ = logs::parseJournal(text_);
  return kOk;
}

int Session::begin(bool forChange) {
  forChange_ = forChange;
  int error = platform::lockHostFile(lock_, paths_.lock);
  if (error == platform::dosError::kLockViolation) {
    std::fprintf(stderr, "tallylog: waiting for another program to finish with the log files\n");
    while ((error = platform::lockHostFile(lock_, paths_.lock)) ==
           platform::dosError::kLockViolation)
      std::this_thread::sleep_for(kLockPoll);
  }
  if (error && !forChange &&
      (error == platform::dosError::kWriteProtected ||
       error == platform::dosError::kAccessDenied)) {
    // A reader on a suite it may not write (a read-only disk) reads the
    // journal as it is: nothing can be settled there, nor changed.
    return openJournal(false, true);
  }
  if (error) {
    const std::string mode = error == platform::dosError::kAccessDenied
                                 ? platform::modeRefusal(paths_.lock)
                                 : std::string();
    return fail(kFailed, "cannot lock the log files (" + baseName(paths_.lock) + ": " +
                             dosText(error) + (mode.empty() ? "" : ", " + mode) +
                             "): nothing changed");
  }
  if (forChange)
    if (const std::string problem = openLogProblem(paths_); !problem.empty())
      return fail(kFailed, problem);
  if (const int code = openJournal(false)) return code;
  return settle();
}

int Session::settle() {
  if (!file_.isOpen()) {
    platform::removeLedgerWorkFiles(paths_.ledger);
    return kOk;
  }
  if (journal_.brokenLine) {
    if (!forChange_) return kOk;  // verify and journal say what is wrong
    return fail(kFailed, paths_.journalName + " line " + std::to_string(journal_.brokenLine) +
                             " is damaged (" + journal_.brokenReason + "): nothing changed");
  }
  // A line cut off by a run that ended while it was written: its change was
  // not made, as the ledger is put in place only after the line is whole.
  if (journal_.torn) {
    const long long cut = static_cast<long long>(text_.size() - journal_.wholeBytes);
    if (const int error = file_.truncateTo(static_cast<long long>(journal_.wholeBytes)))
      return fail(kFailed, paths_.journalName + ": " + dosText(error));
    text_.resize(journal_.wholeBytes);
    journal_ = logs::parseJournal(text_);
    logs::JournalEntry e;
    e.kind = logs::EntryKind::cut;
    e.cutBytes = cut;
    if (const int error = append(e, {}, {}))
      return fail(kFailed, paths_.journalName + ": " + dosText(error));
  }
  if (!journal_.entries.empty()) {
    const logs::JournalEntry& last = journal_.entries.back();
    platform::FileIdentity now;
    const bool inPlace = platform::entryIdentity(paths_.ledger, now) && now == last.file;
    if (last.isChange() && !inPlace) {
      logs::JournalEntry e;
      e.kind = logs::EntryKind::notMade;
      e.target = static_cast<long long>(journal_.entries.size());
      if (const int error = append(e, {}, {}))
        return fail(kFailed, paths_.journalName + ": " + dosText(error));
    }
  }
  platform::removeLedgerWorkFiles(paths_.ledger);
  return kOk;
}

int Session::append(logs::JournalEntry entry, const logs::LedgerState& startState,
                    const platform::FileIdentity& startFile) {
  if (!file_.isOpen())
    if (const int error = file_.open(paths_.journal, true)) return error;
  const std::string user = platform::realUserName();
  const std::string time = journalTime();
  std::string added;
  std::optional<digest::Sha256> prev;
  if (!journal_.entries.empty()) prev = logs::entryHash(text_, journal_.entries.back());
  if (journal_.entries.empty() && entry.kind != logs::EntryKind::cut) {
    logs::JournalEntry start;
    start.kind = logs::EntryKind::start;
    start.time = time;
    start.user = user;
    start.after = startState;
    start.file = startFile;
    const std::string line = logs::formatEntry(start);
    added += line;
    prev = digest::sha256Of(line);
  }
  entry.time = time;
  entry.user = user;
  entry.prev = prev;
  added += logs::formatEntry(entry);
  const size_t before = text_.size();
  if (const int error = file_.append(added)) {
    // Nothing of it stays: a partial line would be a change never made.
    (void)file_.truncateTo(static_cast<long long>(before));
    return error;
  }
  text_ += added;
  journal_ = logs::parseJournal(text_);
  return 0;
}

int Session::change(logs::EntryKind kind, const Edit& edit, long long entryNumber,
                    const std::optional<records::LogRecordBytes>& oldRecord,
                    const std::optional<records::LogRecordBytes>& newRecord, long long undoes) {
  const std::string& name = paths_.ledgerName;
  platform::LedgerFile old;
  platform::LedgerRefusal refusal;
  if (const int error = old.open(paths_.ledger, true, refusal)) {
    if (refusal == platform::LedgerRefusal::notWritable)
      return fail(kFailed, name + " cannot be changed: " + platform::ledgerRefusalText(refusal) +
                               " (" + platform::modeRefusal(paths_.ledger) + "): nothing changed");
    if (refusal != platform::LedgerRefusal::none)
      return fail(kFailed, name + " cannot be changed: " + platform::ledgerRefusalAdvice(refusal) +
                               ": nothing changed");
    return fail(kFailed, name + ": " + dosText(error) + ": nothing changed");
  }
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
  int error = writeEdited(old, edit, rewrite, before, after);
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
  if (tail > 0) {
    records::LogRecordBytes bytes{};
    if (old.readAt(old.size() - tail, bytes.data(), static_cast<size_t>(tail)) == 0)
      e.tail = digest::hexOf(bytes.data(), static_cast<size_t>(tail));
  }
  if (const int jerror = append(e, before, old.identity())) {
    rewrite.discard();
    return fail(kFailed, paths_.journalName + ": " + dosText(jerror) + ": nothing changed");
  }
  if (const int cerror = rewrite.commit()) {
    rewrite.discard();
    logs::JournalEntry notMade;
    notMade.kind = logs::EntryKind::notMade;
    notMade.target = static_cast<long long>(journal_.entries.size());
    (void)append(notMade, {}, {});
    return fail(kFailed, name + ": " + dosText(cerror) + ": nothing changed");
  }
  std::string shown;
  if (oldRecord) shown += "before: " + entryLine(*oldRecord) + "\n";
  if (newRecord) shown += "after:  " + entryLine(*newRecord) + "\n";
  if (tail > 0)
    shown += "an interrupted append's " + std::to_string(tail) +
             " bytes after the last whole entry were dropped (kept in " + paths_.journalName +
             ")\n";
  return putOut(logs::entryKindWord(kind) + std::string(" entry ") + std::to_string(entryNumber) +
                "\n" + shown);
}

}  // namespace tallylog
