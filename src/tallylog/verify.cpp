/*
 * Checks the ledger against its journal and says after which journaled change the two part.
 * runVerify first tests the journal by itself (undamaged lines, a start at the head, the chain,
 * continuity) and only then compares the ledger; with a seal given, verifySeal takes over at that
 * point. Both reach past states the same way: rebuildAt takes today's ledger and undoes the
 * changes made since, and the hash of the result is compared with the state wanted. Verifier
 * carries what these steps share. Journal positions count from 0 in the code and from 1 in the
 * messages.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "reports/figures.h"
#include "tallylog/tallylog.h"

namespace tallylog {

namespace {

// The first ten characters are the date: 2026-12-20T09:00:00 gives 2026-12-20. A shorter time
// comes back whole, since substr stops at the end of the string.
std::string dayOf(const logs::JournalEntry& e) {
  return e.time.substr(0, 10);
}

// Puts a blank in the place of the eleventh character, so 2026-12-20T09:00:00 reads 2026-12-20
// 09:00:00. The length is tested first because a time of ten characters or fewer has nothing there
// to replace.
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
  // Starts again from today's number of records, so whatever the caller's Rebuild held before is
  // dropped.
  rebuild = Rebuild(todaysRecords);
  // The decrement sits in the test, so i runs from the last entry down to index + 1: with 5
  // entries and index 2 it takes 4, then 3. Newest first, because a change names its entry by the
  // place it had at that time, and later deletions move the places.
  for (size_t i = journal.entries.size(); i-- > index + 1;) {
    // Appends are not undone here: their records stay at the end of the rebuilt ledger, which is
    // why the callers hash only as many records as the state they look for has.
    if (!made[i] || !journal.entries[i].isChange()) continue;
    if (!rebuild.revert(journal.entries[i])) {
      // Counted from 1, so locate can print it as the journal entry's number without adding to it.
      misfit = i + 1;
      return false;
    }
  }
  return true;
}

// The wording of a journal entry that the messages share. The number counts from 1, so callers
// pass their index + 1. runVerify cuts this text at the first colon followed by a blank to keep
// only number, time and user, so that pair of characters must stay right behind the user.
std::string changeText(size_t number, const logs::JournalEntry& e) {
  std::string t = "#" + std::to_string(number) + " " + whenOf(e) + " " + e.user + ": " +
                  logs::entryKindWord(e.kind);
  // An undo names the change it reverts and still goes on to the entry number at the end, as in
  // "of #2 entry 5".
  if (e.kind == logs::EntryKind::undo) t += " of #" + std::to_string(e.target);
  // A seal and a start concern the whole ledger, so they show its number of entries and leave
  // before the single entry is added.
  if (e.kind == logs::EntryKind::seal || e.kind == logs::EntryKind::start)
    return t + " (" + reports::entriesText(e.after.records) + ")";
  return t + " entry " + std::to_string(e.entry);
}

// The changes journaled after index.
std::string journaledSince(const logs::Journal& journal, const std::vector<bool>& made,
                           size_t index) {
  std::string out;
  // Begins one past index, since the entry at index is itself the state compared with. Log-offs
  // are passed over here; appendedText names those that follow the last state.
  for (size_t i = index + 1; i < journal.entries.size(); ++i)
    if (made[i] &&
        (journal.entries[i].isChange() || journal.entries[i].kind == logs::EntryKind::add))
      out += "journaled: " + changeText(i + 1, journal.entries[i]) + "\n";
  return out;
}

// Who appended what after the journal's last state, and a torn tail.
std::string appendedText(const Standing& st, const logs::Journal& journal,
                         const std::vector<bool>& made) {
  std::string out;
  std::vector<long long> bySuite;
  // Entry numbers count from 1, so the first one past the state is records + 1. With a state of
  // 120 records, 123 whole records today and entry 122 in byHand, bySuite gets 121 and 123.
  for (long long entry = st.state.records + 1; entry <= st.whole; ++entry)
    if (std::find(st.byHand.begin(), st.byHand.end(), entry) == st.byHand.end())
      bySuite.push_back(entry);
  for (const long long entry : bySuite) {
    // Searches the newest line first and stops at the first match, so an entry gets one line of
    // text. The lower bound keeps to lines after the last state, because in an older line the same
    // number may have meant another record.
    for (size_t i = journal.entries.size(); i-- > static_cast<size_t>(st.stateIndex + 1);) {
      const logs::JournalEntry& e = journal.entries[i];
      if (made[i] && e.isAppend() && e.entry == entry) {
        out += "entry " + std::to_string(entry) + " appended by " + e.user + " at " + whenOf(e) +
               (e.kind == logs::EntryKind::add ? " (tallylog add)" : " (log-off)") + "\n";
        break;
      }
    }
  }
  if (!st.byHand.empty())
    out += std::string(st.byHand.size() == 1 ? "entry " : "entries ") + entryList(st.byHand) +
           " appended without a journal line (by hand, or by a program before the journal)\n";
  // The tail is what lies past the last whole record; it is reported in bytes because it does not
  // make an entry.
  if (st.tail > 0)
    out += "an interrupted append left " + std::to_string(st.tail) + " bytes after entry " +
           std::to_string(st.whole) + "\n";
  return out;
}

// COUNT:HASH as seal prints it (32 hexadecimal digits) or journal shows it
// (64), in either case; nothing shorter, which a forger could match.
bool parseSealText(const std::string& text, long long& records, std::string& digits) {
  const size_t colon = text.find(':');
  // At most 18 digits may stand before the colon: even 999999999999999999 fits a long long, so the
  // sum below cannot overflow. A text with no colon, or with nothing before it, is refused as
  // well.
  if (colon == std::string::npos || colon == 0 || colon > 18) return false;
  records = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    records = records * 10 + (text[i] - '0');
  }
  digits = text.substr(colon + 1);
  if (digits.size() < 32 || digits.size() > 64) return false;
  // Capitals are made small in place, so both spellings of a seal end as the same digits for the
  // text comparison in matchesSeal. After a refusal the two results may be half filled and mean
  // nothing.
  for (char& c : digits) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Compares only as many digits of the hash as were given, so the 32 digits that seal prints match
// the front of the full 64. The record count has to agree too.
bool matchesSeal(const logs::LedgerState& state, long long records, const std::string& digits) {
  return state.records == records &&
         digest::hexOf(state.hash).compare(0, digits.size(), digits) == 0;
}

// What the checks of one run share. It refers to the paths, the journal and the ledger without
// owning them, so it must not outlive them. made runs parallel to journal.entries, one flag for
// each entry, and whole is the number of complete records in today's ledger, from which the
// rebuilds start.
struct Verifier {
  const Paths& paths;
  const logs::Journal& journal;
  const platform::LedgerFile& ledger;
  std::vector<bool> made;
  long long whole = 0;

  Outcome readFailed(int e) const {
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(e));
  }
  // Picks the entries whose after state can be compared with a rebuilt ledger. A change that was
  // not made is left out because its after never came about; the last check in runVerify uses its
  // before instead.
  bool holdsState(size_t i) const {
    const logs::JournalEntry& e = journal.entries[i];
    return e.kind == logs::EntryKind::start || e.kind == logs::EntryKind::seal ||
           (e.isChange() && made[i]);
  }
  // Whether the ledger rebuilt right after entry index begins with state.
  int rebuiltHolds(size_t index, const logs::LedgerState& state, bool& holds,
                   Rebuild* rebuilt = nullptr) const {
    // The return value speaks only of reading. 0 with holds false covers a ledger that cannot be
    // rebuilt, is too short or hashes differently; a nonzero value is a read error and gives no
    // verdict.
    Rebuild rebuild(0);
    size_t misfit = 0;
    holds = false;
    if (!rebuildAt(journal, made, index, whole, rebuild, misfit) ||
        rebuild.records() < state.records)
      return 0;
    HashResult hash;
    // Hashes just the first state.records records, since entries appended later still sit behind
    // them: for a state of 120 in a rebuilt ledger of 123, the last three stay out.
    if (const int e = hashRebuilt(ledger, rebuild, state.records, false, hash)) return e;
    holds = hash.state == state;
    if (rebuilt) *rebuilt = rebuild;
    return 0;
  }
  // Each run of 1,024 entries of the seal at index that differs, as lines.
  int locate(size_t index, long long count, std::string& report) const {
    const logs::JournalEntry& seal = journal.entries[index];
    const std::string sealName = "the seal of " + dayOf(seal);
    Rebuild rebuild(0);
    size_t misfit = 0;
    // When a journaled change does not fit, there is no ledger of that time to compare run by run.
    // That is a finding and not a read error, so the report is filled and 0 returned.
    if (!rebuildAt(journal, made, index, whole, rebuild, misfit)) {
      report = paths.ledgerName + " does not fit journal entry #" + std::to_string(misfit) +
               ": it was cut or changed outside tallylog\n";
      return 0;
    }
    HashResult hash;
    // The flag is true here, unlike in the other calls, because the loop below needs hash.runs.
    if (const int e = hashRebuilt(ledger, rebuild, count, true, hash)) return e;
    for (size_t run = 0; run < seal.runs.size(); ++run) {
      // Both ends are indexes from 0, and the last run may be short: with a count of 1500, run 1
      // goes from 1024 to 1499 and is printed as entries 1025 to 1500.
      const long long first = static_cast<long long>(run) * logs::kRunRecords;
      const long long last = std::min(first + logs::kRunRecords, count) - 1;
      // An index equal to the number of records hashed is already past the end. The runs after it
      // would be missing too, so the loop stops.
      if (first >= hash.state.records) {
        report +=
            "entries " + rangeText(first + 1, last + 1) + " of " + sealName + " are missing\n";
        break;
      }
      // An equal hash is not enough to pass a run: its last entry must also lie within the records
      // that were hashed.
      if (run < hash.runs.size() && hash.runs[run] == seal.runs[run] && last < hash.state.records)
        continue;
      // Changes since the seal may have moved the entries, so their numbers at the seal are
      // translated into today's places. These are printed only when both ends of the run still
      // have one.
      const long long nowFirst = rebuild.todaysIndex(first);
      const long long nowLast = rebuild.todaysIndex(std::min(last, hash.state.records - 1));
      report += "entries " + rangeText(first + 1, last + 1) + " of " + sealName;
      if (nowFirst >= 0 && nowLast >= 0)
        report += " (now " + rangeText(nowFirst + 1, nowLast + 1) + ")";
      report += " differ\n";
    }
    // No single run stood out, as when the seal carries no run hashes; the difference is then
    // reported for the seal as a whole.
    if (report.empty())
      report = paths.ledgerName + " differs from " + sealName + " (" + reports::entriesText(count) +
               ")\n";
    return 0;
  }
  // Works with signed numbers so that the count can pass below 0 and end the loop; -1 means that
  // there is no seal up to that point.
  long long lastSealAtOrBefore(long long index) const {
    for (long long i = index; i >= 0; --i)
      if (journal.entries[static_cast<size_t>(i)].kind == logs::EntryKind::seal) return i;
    return -1;
  }
};

// Finds the journal entry whose state the seal names, then tells what the journal holds since.
// Finding no such entry is a failure, as is a ledger that no longer holds a journaled seal's
// state.
Outcome verifySeal(const Verifier& v, long long sealRecords, const std::string& sealDigits,
                   Output& out) {
  const logs::Journal& journal = v.journal;
  const platform::LedgerFile& ledger = v.ledger;
  const std::string& aud = v.paths.journalName;
  const Paths& paths = v.paths;
  std::string shown;
  // A seal given: journaled as a seal, else a state of the journal whose
  // first COUNT records hash to it (tallysum's seal of what it totalled).
  long long reference = -1;
  // Newest first: if the same state was sealed twice, the later seal becomes the reference and
  // fewer changes are listed after it.
  for (size_t i = journal.entries.size(); i-- > 0 && reference < 0;) {
    const logs::JournalEntry& e = journal.entries[i];
    if (e.kind == logs::EntryKind::seal && matchesSeal(e.after, sealRecords, sealDigits))
      reference = static_cast<long long>(i);
  }
  bool journaledSeal = reference >= 0;
  // Does not run when a journaled seal was found, since reference is tested before i is touched.
  // Otherwise the kept states are rebuilt and hashed one by one, so a seal that matches nothing
  // costs a hash for each state long enough.
  for (size_t i = journal.entries.size(); reference < 0 && i-- > 0;) {
    if (!v.holdsState(i)) continue;
    Rebuild rebuild(0);
    size_t misfit = 0;
    // A state shorter than the seal cannot match, but an older one may be longer, from before a
    // deletion, so the search goes on.
    if (!rebuildAt(journal, v.made, i, v.whole, rebuild, misfit) || rebuild.records() < sealRecords)
      continue;
    HashResult hash;
    if (const int e = hashRebuilt(ledger, rebuild, sealRecords, false, hash))
      return v.readFailed(e);
    if (matchesSeal(hash.state, sealRecords, sealDigits)) reference = static_cast<long long>(i);
  }
  if (reference < 0) {
    // The seal's state is in no line: the journal is older than the seal,
    // or the ledger was edited since.
    return fail(kFailed, "no state of the journal matches this seal (an older " + aud + ", or " +
                             paths.ledgerName + " edited since it was sealed)");
  }
  const size_t r = static_cast<size_t>(reference);
  const logs::JournalEntry& sealed = journal.entries[r];
  // Only a seal found by its journal line still needs this test, because the ledger has not been
  // looked at yet. In the other case the match came from hashing the rebuilt ledger itself.
  if (journaledSeal) {
    bool holds = false;
    Rebuild rebuilt(0);
    if (const int e = v.rebuiltHolds(r, sealed.after, holds, &rebuilt)) return v.readFailed(e);
    if (!holds) {
      // The place of the difference goes into the failure message, and the changes since the seal
      // are printed before it. The result of that print is dropped, so the finding is what the
      // caller gets.
      std::string located;
      if (const int e = v.locate(r, sealed.after.records, located)) return v.readFailed(e);
      (void)out.put(journaledSince(journal, v.made, r));
      if (!located.empty() && located.back() == '\n') located.pop_back();
      return fail(kFailed, "edited outside the suite: " + located);
    }
  }
  shown += paths.ledgerName + " holds what the seal of " + dayOf(sealed) + " sealed (" +
           reports::entriesText(sealRecords) + ")\n";
  if (!journaledSeal)
    shown += "this seal is not journaled in " + aud + " as a seal: it is the state of #" +
             std::to_string(r + 1) + " (" + whenOf(sealed) + ")\n";
  shown += journaledSince(journal, v.made, r);
  Standing st;
  if (const int e = standing(ledger, journal, false, st)) return v.readFailed(e);
  // Appended entries are counted from the end of the journal's last state, so the list makes sense
  // only while the ledger still begins with that state.
  if (st.prefixHolds) shown += appendedText(st, journal, v.made);
  return out.put(shown);
}

}  // namespace

Outcome runVerify(const Options& o, Output& out) {
  if (!o.operands.empty())
    return fail(kBadArguments, "verify: unexpected argument '" + o.operands[0] + "'");
  long long sealRecords = 0;
  std::string sealDigits;
  // The seal is parsed before the ledger or journal is opened, so a mistyped one is answered as a
  // bad argument whatever state the files are in.
  if (o.seal && !parseSealText(*o.seal, sealRecords, sealDigits))
    return fail(kBadArguments,
                "verify: --seal takes the whole text seal printed, COUNT:HASH with at least 32 "
                "hexadecimal digits, not '" +
                    *o.seal + "'");
  Paths paths;
  if (Outcome p = resolvePaths(o.log, paths); p.failed())
    return fail(kBadArguments, "verify: " + p.message);

  // The journal and its text are used by reference from here on, so the session has to live until
  // the function returns.
  Session session(paths, out);
  if (Outcome b = session.begin(false); b.failed()) return b;
  const logs::Journal& journal = session.journal();
  const std::string& text = session.text();
  const std::string& aud = paths.journalName;
  if (!session.hasJournal())
    return fail(kFailed, aud + " is missing: there is no journal of " + paths.ledgerName +
                             " to verify it by (tallylog seal starts one)");
  if (journal.brokenLine)
    return fail(kFailed, aud + " line " + std::to_string(journal.brokenLine) + " is damaged (" +
                             journal.brokenReason + ")");
  // Must stand before the look at front() below, which is undefined on an empty list.
  if (journal.entries.empty())
    return fail(kFailed, aud + " holds no entry to verify " + paths.ledgerName + " by");
  if (journal.entries.front().kind != logs::EntryKind::start)
    return fail(kFailed, aud +
                             " line 1: the journal does not begin with its start (its head "
                             "was cut off)");
  // The result counts from 1 and 0 means an unbroken chain, hence link - 1 as the index.
  if (const size_t link = logs::brokenLink(text, journal))
    return fail(kFailed, aud + " line " + std::to_string(journal.entries[link - 1].firstLine) +
                             ": the chain is broken (the entry before it is not the one it names)");

  platform::LedgerFile ledger;
  platform::LedgerRefusal refusal;
  if (const int e = ledger.open(paths.ledger, false, refusal))
    return fail(kFailed, paths.ledgerName + ": " + platform::dosErrorText(e));
  // The integer division leaves out a tail shorter than one record. A ledger that does not exist
  // counts as 0 records.
  Verifier v{paths, journal, ledger, logs::madeChanges(journal),
             ledger.exists() ? ledger.size() / kRecordBytes : 0};

  // Each line follows from the one before: a line removed, moved or
  // re-chained leaves a change that begins from another state.
  const logs::Continuity c = logs::checkContinuity(journal, v.made);
  if (c.brokenAt) {
    const logs::JournalEntry& e = journal.entries[c.brokenAt - 1];
    return fail(kFailed, aud + " line " + std::to_string(e.firstLine) + " (" +
                             changeText(c.brokenAt, e) + ") does not follow from the line " +
                             "before: " + c.reason + "; a line was removed, moved or rewritten");
  }
  // Stands after the chain and continuity checks, so a seal is looked up only in a journal that
  // passed them.
  if (o.seal) return verifySeal(v, sealRecords, sealDigits, out);

  // The ledger against the journal's last state: one pass.
  Standing st;
  if (const int e = standing(ledger, journal, false, st)) return v.readFailed(e);
  const size_t last = static_cast<size_t>(st.stateIndex);
  std::string report;
  // Two findings share this branch: the ledger no longer begins with the last state, or it does
  // but entries appended since differ from their journal lines.
  if (!st.prefixHolds || !st.replaced.empty()) {
    // The latest state the ledger still holds names the change after which
    // it was edited; a seal's run hashes name the entries.
    long long good = -1, later = static_cast<long long>(last);
    // Walks back to the newest state the ledger still holds, while later keeps the oldest state
    // seen to fail. With states at 0, 2 and 5, the last being 5: 2 fails and becomes later, 0
    // holds and becomes good, so the message says edited after #1 and differing from the state of
    // #3.
    for (long long i = static_cast<long long>(last) - 1; i >= 0 && good < 0; --i) {
      if (!v.holdsState(static_cast<size_t>(i))) continue;
      bool holds = false;
      if (const int e = v.rebuiltHolds(static_cast<size_t>(i),
                                       journal.entries[static_cast<size_t>(i)].after, holds))
        return v.readFailed(e);
      if (holds)
        good = i;
      else
        later = i;
    }
    if (!st.replaced.empty() && st.prefixHolds)
      report = (st.replaced.size() == 1 ? "entry " : "entries ") + entryList(st.replaced) +
               " are not what their append lines attest\n";
    else if (good >= 0) {
      const std::string after =
          changeText(static_cast<size_t>(good + 1), journal.entries[static_cast<size_t>(good)]);
      // Keeps the part before the first colon followed by a blank, that is number, time and user.
      // The colons inside the time are followed by digits and do not cut it short.
      report = paths.ledgerName + " was edited outside the suite after " +
               after.substr(0, after.find(": ")) + ": it differs from the state of #" +
               std::to_string(later + 1) + " (" +
               whenOf(journal.entries[static_cast<size_t>(later)]) + ")\n";
    } else {
      report = paths.ledgerName + " differs from the journal's last state (#" +
               std::to_string(last + 1) + ", " + whenOf(journal.entries[last]) +
               ") and matches no earlier one: edited outside the suite\n";
    }
    const long long seal = v.lastSealAtOrBefore(static_cast<long long>(last));
    // A seal older than the last state can still name the entries, because locate rebuilds the
    // ledger as it was at that seal before comparing the runs.
    if (seal >= 0 && st.prefixHolds == false) {
      std::string located;
      const logs::JournalEntry& s = journal.entries[static_cast<size_t>(seal)];
      if (const int e = v.locate(static_cast<size_t>(seal), s.after.records, located))
        return v.readFailed(e);
      report += located;
    } else if (!st.prefixHolds) {
      report += "(no seal with run hashes to name the entries by: tallylog seal keeps them)\n";
    }
    (void)out.put(journaledSince(journal, v.made, good >= 0 ? static_cast<size_t>(good) : 0));
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return fail(kFailed, report);
  }

  // Where entries were appended between two lines, the ledger as it was
  // then must still begin with the earlier state.
  for (const size_t i : c.grown) {
    // Looks for the nearest earlier entry that tells how it left the ledger. A change not made
    // counts here too, although holdsState refuses it. If there is none, there is nothing to
    // compare and the entry is passed over.
    long long prior = -1;
    for (size_t j = i; j-- > 0 && prior < 0;)
      if (v.holdsState(j) || (journal.entries[j].isChange() && !v.made[j]))
        prior = static_cast<long long>(j);
    if (prior < 0) continue;
    const logs::JournalEntry& p = journal.entries[static_cast<size_t>(prior)];
    // A change that was not made left the ledger in the state it began from, so its before is what
    // the following entry had to start with.
    const logs::LedgerState left =
        p.isChange() && !v.made[static_cast<size_t>(prior)] ? p.before : p.after;
    bool holds = false;
    // Rebuilding at i - 1 undoes entry i and the made changes after it. The ledger had grown by
    // then, so only its first left.records records are compared.
    if (const int e = v.rebuiltHolds(i - 1, left, holds)) return v.readFailed(e);
    if (!holds) {
      const logs::JournalEntry& e = journal.entries[i];
      return fail(kFailed, aud + " line " + std::to_string(e.firstLine) + " (" +
                               changeText(i + 1, e) + ") does not follow from #" +
                               std::to_string(prior + 1) + ": the entries it began from are not " +
                               "those #" + std::to_string(prior + 1) +
                               " left; a line was removed, moved or rewritten");
    }
  }

  std::string shown;
  if (!o.seal) {
    const logs::JournalEntry& e = journal.entries[last];
    if (e.kind == logs::EntryKind::seal)
      shown += paths.ledgerName + " holds what the seal of " + dayOf(e) + " sealed (" +
               reports::entriesText(e.after.records) + ")\n";
    else
      shown += paths.ledgerName + " is as the journal's last state left it (#" +
               std::to_string(last + 1) + ", " + whenOf(e) + ")\n";
    shown += appendedText(st, journal, v.made);
    // Searched from the end of the journal. If this seal is itself the last state, the first line
    // of the text has already named it and nothing is added.
    const long long seal = v.lastSealAtOrBefore(static_cast<long long>(journal.entries.size()) - 1);
    if (seal < 0)
      shown += "no seal: seal the ledger before billing (tallylog seal)\n";
    else if (static_cast<size_t>(seal) != last)
      shown += "the latest seal, #" + std::to_string(seal + 1) + " of " +
               dayOf(journal.entries[static_cast<size_t>(seal)]) +
               ", is checked against the seal kept outside with --seal\n";
    return out.put(shown);
  }

  return done();
}

}  // namespace tallylog
