// log-off --at TIME: the entry closed at a time given instead of the
// clock's, for the person who forgot to log off.
#include <cstring>
#include <string>

#include "logoff/logoff.h"
#include "platform/ledger_file.h"
#include "platform/report_file.h"
#include "platform/shared_suite.h"
#include "platform/text_parts.h"
#include "records/stamp_text.h"
#include "screens/log_files.h"

namespace logoff {

namespace {

// "09:30": hours and minutes of a day.
bool parseTimeOfDay(const std::string& t, int& hour, int& minute) {
  // Exactly five characters: "9:30" is refused here, and the caller then tries it as a full stamp.
  if (t.size() != 5 || t[2] != ':') return false;
  const std::optional<long long> h = platform::parseDecimal(t.substr(0, 2), 0, 23),
                                 m = platform::parseDecimal(t.substr(3, 2), 0, 59);
  if (!h || !m) return false;
  // Set after both halves have parsed, so a refused text leaves the caller's values alone.
  hour = static_cast<int>(*h);
  minute = static_cast<int>(*m);
  return true;
}

}  // namespace

// Takes the --at option out of the arguments and leaves the program name and the other words in
// rest. The entries of rest are argv's own pointers, so those strings must outlive it. When false
// is returned, error says why, and at and rest may be half changed.
bool takeAtOption(int argc, char** argv, std::vector<char*>& rest, AtRequest& at,
                  std::string& error) {
  at = AtRequest{};
  rest.assign(argv, argv + argc);
  for (size_t i = 1; i < rest.size(); ++i) {
    const std::string word = rest[i];
    std::string value;
    size_t words = 1;
    if (word == "--at") {
      if (i + 1 >= rest.size()) return error = "--at needs a time", false;
      value = rest[i + 1];
      words = 2;
    } else if (word.rfind("--at=", 0) == 0) {
      value = word.substr(5);
    } else {
      continue;
    }
    // Words already handled are gone from rest, so a second --at in either spelling is found here.
    if (at.given) return error = "--at given twice", false;
    at.given = true;
    at.text = value;
    if (parseTimeOfDay(value, at.hour, at.minute)) {
      at.timeOfDay = true;
    } else if (!records::parseStampText(value, at.stamp)) {
      return error =
                 "--at takes a date and time as 2026-12-20 17:30:00, or HH:MM of the log-on's "
                 "day, not '" +
                 value + "'",
             false;
    }
    rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i + words));
    // The next word has moved to position i, and stepping back cancels the loop's ++i. With --at
    // 09:30 x at positions 1 to 3, x lands on 1 and is looked at next. As i is at least 1, it
    // cannot go below zero.
    --i;
  }
  return true;
}

bool atStampFor(const AtRequest& at, const records::LogRecord& record, platform::Stamp& stamp,
                std::string& error) {
  const platform::Stamp on = record.logOn;
  // A time of day takes the log-on's date. For a log-on at 22:00, 00:30 means that same day and is
  // refused as too early; a log-off after midnight needs the full date. The stamp is set even when
  // false is returned.
  stamp =
      at.timeOfDay ? platform::Stamp{on.year, on.month, on.day, at.hour, at.minute, 0} : at.stamp;
  if (stamp < on)
    return error = "--at " + records::stampText(stamp) + " is before the log-on " +
                   records::stampText(on) + ": nothing changed",
           false;
  if (stamp > platform::readClock())
    return error = "--at " + records::stampText(stamp) + " is after now: nothing changed", false;
  return true;
}

// True means that no objection was found at this stage, including when there is no entry that
// could be judged.
bool checkAtBeforeScreen(const AtRequest& at, std::string& error) {
  if (!at.given) return true;
  // Only an open entry in the program's own directory can be judged now;
  // one found elsewhere through the drive prompt is judged on the screen.
  platform::LedgerFile open;
  platform::LedgerRefusal refusal;
  const std::string path =
      platform::sharedSuite().shared
          ? screens::logFileHost(platform::SuiteRole::openEntry)
          : platform::entryIn(platform::suiteHostDirectory(), screens::kOpenLogFile);
  records::LogRecordBytes bytes{};
  // The order of the tests matters: the size is checked before the read, and the bytes are filled
  // before they are examined.
  if (open.open(path, false, refusal) != 0 || !open.exists() ||
      open.size() < static_cast<long long>(bytes.size()) ||
      open.readAt(0, bytes.data(), bytes.size()) != 0 ||
      records::logRecordFault(bytes.data()) != records::LogRecordFault::none)
    return true;
  const records::LogRecord record = records::decodeLogRecord(bytes.data());
  if (records::hasLogOffStamp(record)) return true;
  platform::Stamp stamp;
  // The stamp is dropped here; the call serves for its answer and its error text.
  return atStampFor(at, record, stamp, error);
}

}  // namespace logoff
