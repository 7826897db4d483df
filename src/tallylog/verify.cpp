#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/stamp_text.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

enum { kLogOption = 1, kSealOption, kHelpOption };

std::string dayOf(const logs::JournalEntry& e) {
  return e.time.substr(0, 10);
}

std::string whenOf(const logs::JournalEntry& e) {
  std::string t = e.time;
  if (t.size() > 10) t[10] = ' ';
  return t;
}

// The ledger as it was right after entry index (from 0) of the journal:
// every change made after it undone, the last first. false when a change
// does not fit (the ledger was cut or grown outside).
bool rebuildAt(const logs::Journal& journal, const std::vector<bool>& made, size_t index,
               long long todaysRecords, Rebuild& rebuild, size_t& misfit) {
  rebuild = Rebuild(todaysRecords);
  for (size_t i = journal.entries.size(); i-- > index + 1;) {
    if (!made[i]) continue;
    if (!rebuild.revert(journal.entries[i])) {
      misfit = i + 1;
      return false;
    }
  }
  return true;
}

// "A-B" or "A".
std::string rangeText(long long first, long long last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string changeText(size_t number, const logs::JournalEntry& e) {
  std::string t = "#" + std::to_string(number) + " " + whenOf(e) + " " + e.user + ": " +
                  logs::entryKindWord(e.kind);
  if (e.kind == logs::EntryKind::undo) t += " of #" + std::to_string(e.target);
  return t + " entry " + std::to_string(e.entry);
}

// The changes journaled after index, and what the ledger holds beyond the
// state: appended entries and an interrupted append's tail.
std::string journaledSince(const logs::Journal& journal, const std::vector<bool>& made,
                           size_t index) {
  std::string out;
  for (size_t i = index + 1; i < journal.entries.size(); ++i)
    if (made[i]) out += "journaled: " + changeText(i + 1, journal.entries[i]) + "\n";
  return out;
}

std::string beyondState(long long rebuilt, long long stateRecords, long long whole,
                        long long tail) {
  std::string out;
  if (rebuilt > stateRecords)
    out += std::to_string(rebuilt - stateRecords) + " entries appended since then\n";
  if (tail > 0)
    out += "an interrupted append left " + std::to_string(tail) + " bytes after entry " +
           std::to_string(whole) + "\n";
  return out;
}

bool parseSealText(const std::string& text, long long& records, std::string& prefix) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 18) return false;
  records = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    records = records * 10 + (text[i] - '0');
  }
  prefix = text.substr(colon + 1);
  if (prefix.empty() || prefix.size() > 64) return false;
  for (char& c : prefix) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

int runVerify(int argc, char** argv) {
  const option options[] = {{"log", required_argument, nullptr, kLogOption},
                            {"seal", required_argument, nullptr, kSealOption},
                            {"help", no_argument, nullptr, kHelpOption},
                            {nullptr, 0, nullptr, 0}};
  std::string log, sealOption;
  bool sealGiven = false;
  opterr = 0;
  optind = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, "+:", options, nullptr);
    if (c == -1) break;
    if (c == kLogOption)
      log = optarg;
    else if (c == kSealOption)
      sealOption = optarg, sealGiven = true;
    else if (c == kHelpOption)
      return putOut(usageText());
    else if (c == ':')
      return fail(kBadArguments,
                  "verify: option '" + std::string(argv[optind - 1]) + "' needs a value");
    else
      return fail(kBadArguments, "verify: unknown option '" + std::string(argv[optind - 1]) + "'");
  }
  if (optind < argc)
    return fail(kBadArguments, "verify: unexpected argument '" + std::string(argv[optind]) + "'");
  long long sealRecords = 0;
  std::string sealPrefix;
  if (sealGiven && !parseSealText(sealOption, sealRecords, sealPrefix))
    return fail(
        kBadArguments,
        "verify: --seal takes the text seal printed, as 1000:3f9a..., not '" + sealOption + "'");
  Paths paths;
  std::string error;
  if (!resolvePaths(log, paths, error)) return fail(kBadArguments, "verify: " + error);

  Session session(paths);
  if (const int code = session.begin(false)) return code;
  const logs::Journal& journal = session.journal();
  const std::string& text = session.text();
  const std::string& aud = paths.journalName;
  if (!session.hasJournal())
    return fail(kFailed, aud + " is missing: there is no journal of " + paths.ledgerName +
                             " to verify it by (tallylog seal starts one)");
  if (journal.brokenLine)
    return fail(kFailed, aud + " line " + std::to_string(journal.brokenLine) + " is damaged (" +
                             journal.brokenReason + ")");
  if (const size_t link = logs::brokenLink(text, journal))
    return fail(kFailed, aud + " line " + std::to_string(journal.entries[link - 1].firstLine) +
                             ": the chain is broken (the entry before it is not the one it names)");
  if (journal.entries.empty())
    return fail(kFailed, aud + " holds no entry to verify " + paths.ledgerName + " by");

  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int e = ledger.open(paths.ledger, false, refusal))
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(e));
  const long long whole = ledger.exists() ? ledger.size() / kRecordBytes : 0;
  const long long tail = ledger.exists() ? ledger.size() % kRecordBytes : 0;
  const std::vector<bool> made = logs::madeChanges(journal);
  auto holdsState = [&](size_t i) {
    const logs::JournalEntry& e = journal.entries[i];
    return e.kind == logs::EntryKind::start || e.kind == logs::EntryKind::seal ||
           (e.isChange() && made[i]);
  };
  auto readFailed = [&](int e) {
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(e));
  };

  // The state to compare with: a seal (the last, or the one given), else
  // every state of the journal from the last back.
  long long reference = -1;
  bool found = false;
  if (sealGiven) {
    for (size_t i = journal.entries.size(); i-- > 0 && reference < 0;) {
      const logs::JournalEntry& e = journal.entries[i];
      if (e.kind == logs::EntryKind::seal && e.after.records == sealRecords &&
          digest::hexOf(e.after.hash).compare(0, sealPrefix.size(), sealPrefix) == 0)
        reference = static_cast<long long>(i);
    }
    // A seal not journaled as one: the state whose first COUNT records hash to it.
    for (size_t i = journal.entries.size(); reference < 0 && i-- > 0;) {
      if (!holdsState(i)) continue;
      Rebuild rebuild(0);
      size_t misfit = 0;
      if (!rebuildAt(journal, made, i, whole, rebuild, misfit) || rebuild.records() < sealRecords)
        continue;
      HashResult hash;
      if (const int e = hashRebuilt(ledger, rebuild, sealRecords, false, hash))
        return readFailed(e);
      if (hash.state.records == sealRecords &&
          digest::hexOf(hash.state.hash).compare(0, sealPrefix.size(), sealPrefix) == 0) {
        reference = static_cast<long long>(i);
        found = true;
      }
    }
    if (reference < 0) return fail(kFailed, "no state of the journal matches this seal");
  } else {
    for (size_t i = journal.entries.size(); i-- > 0 && reference < 0;)
      if (journal.entries[i].kind == logs::EntryKind::seal) reference = static_cast<long long>(i);
  }

  std::string out;
  if (reference >= 0) {
    const size_t r = static_cast<size_t>(reference);
    const logs::JournalEntry& seal = journal.entries[r];
    const long long count = sealGiven ? sealRecords : seal.after.records;
    const std::string sealName = "the seal of " + dayOf(seal);
    Rebuild rebuild(0);
    size_t misfit = 0;
    if (!rebuildAt(journal, made, r, whole, rebuild, misfit))
      return fail(kFailed, paths.ledgerName + " does not fit journal entry #" +
                               std::to_string(misfit) + ": it was cut or changed outside tallylog");
    HashResult hash;
    const bool withRuns = seal.kind == logs::EntryKind::seal && !seal.runs.empty();
    if (const int e = hashRebuilt(ledger, rebuild, count, withRuns, hash)) return readFailed(e);
    const bool same = found || (hash.state.records == count && hash.state.hash == seal.after.hash &&
                                seal.after.records == count);
    if (same) {
      out += paths.ledgerName + " holds what " + sealName + " sealed (" + std::to_string(count) +
             " entries)\n";
      out += journaledSince(journal, made, r);
      out += beyondState(rebuild.records(), count, whole, tail);
      return putOut(out);
    }
    // Locate: each run of 1,024 sealed entries whose hash differs.
    std::string report;
    for (size_t run = 0; withRuns && run < seal.runs.size(); ++run) {
      const long long first = static_cast<long long>(run) * logs::kRunRecords;
      const long long last = std::min(first + logs::kRunRecords, count) - 1;
      if (first >= hash.state.records) {
        report +=
            "entries " + rangeText(first + 1, last + 1) + " of " + sealName + " are missing\n";
        break;
      }
      if (run < hash.runs.size() && hash.runs[run] == seal.runs[run] && last < hash.state.records)
        continue;
      const long long nowFirst = rebuild.todaysIndex(first);
      const long long nowLast = rebuild.todaysIndex(std::min(last, hash.state.records - 1));
      report += "entries " + rangeText(first + 1, last + 1) + " of " + sealName;
      if (nowFirst >= 0 && nowLast >= 0)
        report += " (now " + rangeText(nowFirst + 1, nowLast + 1) + ")";
      report += " differ\n";
    }
    if (report.empty())
      report = paths.ledgerName + " differs from " + sealName + " (" + std::to_string(count) +
               " entries)\n";
    std::fputs(("tallylog: edited outside the suite: " + report).c_str(), stderr);
    (void)putOut(journaledSince(journal, made, r));
    return kFailed;
  }

  // No seal: the ledger rebuilt at each state of the journal, from the last.
  size_t later = journal.entries.size();
  for (size_t i = journal.entries.size(); i-- > 0;) {
    if (!holdsState(i)) continue;
    const logs::JournalEntry& e = journal.entries[i];
    Rebuild rebuild(0);
    size_t misfit = 0;
    bool same = false;
    if (rebuildAt(journal, made, i, whole, rebuild, misfit) &&
        rebuild.records() >= e.after.records) {
      HashResult hash;
      if (const int err = hashRebuilt(ledger, rebuild, e.after.records, false, hash))
        return readFailed(err);
      same = hash.state == e.after;
    }
    if (same && later == journal.entries.size()) {
      out += paths.ledgerName + " is as the journal's last state left it (#" +
             std::to_string(i + 1) + ", " + whenOf(e) + ")\n";
      out += beyondState(rebuild.records(), e.after.records, whole, tail);
      out += "no seal: seal the ledger before billing (tallylog seal)\n";
      return putOut(out);
    }
    if (same) {
      const logs::JournalEntry& next = journal.entries[later];
      return fail(kFailed, paths.ledgerName + " was edited outside the suite after " +
                               changeText(i + 1, e).substr(0, changeText(i + 1, e).find(':')) +
                               ": it differs from the state of #" + std::to_string(later + 1) +
                               " (" + whenOf(next) + ")");
    }
    later = i;
  }
  return fail(kFailed,
              paths.ledgerName + " matches no state of its journal: edited outside the suite");
}

}  // namespace tallylog
