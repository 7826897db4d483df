/*
 * Reads the rates file into a Rates and answers lookups in it. loadRates reads the whole file into
 * memory and hands the text to parseRates, which takes it line by line, splits each line into
 * words and stores the setting; the first error ends it with file name and line number. Rate lines
 * are held back until the last line is read, because their amounts depend on the decimals setting.
 * Uses and names, whether from the file or from a log record, become a FieldKey of code page 437
 * characters, so that findRate, addressOf and customerOf only compare keys. The pointers these
 * return point into the Rates passed in.
 */
#include "billing/rates.h"

#include <cstdio>
#include <cstring>

#include "billing/summary.h"
#include "logs/scan.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/record_reader.h"
#include "platform/report_file.h"
#include "platform/text_parts.h"
#include "records/stamp_text.h"
#include "reports/csv.h"

namespace billing {

namespace {

constexpr size_t kLargestFile = 1 << 20;

FieldKey keyOfField(const uint8_t* chars8, size_t length) {
  FieldKey key;
  key.word = packField(chars8, length, key.length);
  return key;
}

// One UTF-8 character off the front of text; false for bytes that are none.
bool takeUtf8(std::string_view& text, char32_t& c) {
  const int n = platform::decodeUtf8(text, c);
  if (n <= 0) return false;
  text.remove_prefix(static_cast<size_t>(n));
  return true;
}

bool validUtf8(std::string_view text) {
  char32_t c;
  while (!text.empty())
    if (!takeUtf8(text, c)) return false;
  return true;
}

// UTF-8 to code page 437; false for a character it has not.
bool utf8ToCp437(std::string_view text, std::string& cp437) {
  cp437.clear();
  char32_t c;
  while (!text.empty()) {
    if (!takeUtf8(text, c)) return false;
    const int byte = platform::unicodeToCp437(c);
    if (byte < 0) return false;
    cp437 += static_cast<char>(byte);
  }
  return true;
}

// The words of a line: split at blanks, a word in double quotes kept whole
// (two quotes inside it stand for one), a word beginning with # and the
// rest of the line a comment. false when a quote is not closed.
bool splitWords(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  size_t at = 0;
  // A carriage return counts as a blank, so lines ending in CR LF read the same as lines ending in
  // LF.
  const auto blank = [&](size_t i) { return line[i] == ' ' || line[i] == '\t' || line[i] == '\r'; };
  while (true) {
    while (at < line.size() && blank(at)) ++at;
    // The # is tested only where a word would begin: a#b is one word, and a quoted "#1" is a word
    // too.
    if (at == line.size() || line[at] == '#') return true;
    std::string word;
    // Quotes have a meaning only at the start of a word; inside an unquoted word they are plain
    // characters. So "a ""b""" in quotes gives a "b", while 5"x stays as it is.
    if (line[at] == '"') {
      ++at;
      while (true) {
        if (at == line.size()) return false;
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            word += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        word += line[at++];
      }
    } else {
      while (at < line.size() && !blank(at)) word += line[at++];
    }
    // Pushed even when empty: a pair of quotes with nothing between them is a word, so callers
    // must expect empty words.
    words.push_back(std::move(word));
  }
}

// ISO 13616: two letters, two check digits, up to 30 letters and digits;
// moved four to the end with letters as 10 to 35, it leaves 1 over 97.
bool validIban(const std::string& iban) {
  if (iban.size() < 15 || iban.size() > 34) return false;
  int rest = 0;
  for (size_t i = 0; i < iban.size(); ++i) {
    // Reads the text as if its first four characters stood at the end: i = 0 takes iban[4], and
    // the last four steps take iban[0] to iban[3].
    const char c = iban[(i + 4) % iban.size()];
    if (c >= '0' && c <= '9') {
      // The remainder is taken at each character, so the number, far too long for an int, is never
      // built. A digit shifts by one decimal place, a letter by two since it stands for 10 to 35.
      rest = (rest * 10 + (c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      rest = (rest * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  // The loop has let through only digits and capitals, so one comparison each is enough to tell
  // that the first two are letters and the next two digits.
  return rest == 1 && iban[0] >= 'A' && iban[1] >= 'A' && iban[2] <= '9' && iban[3] <= '9';
}

bool smallNumber(const std::string& text, int least, int most, int& value) {
  // Four characters are enough for the largest bound used here, 1440. When the text is refused,
  // value keeps what it had.
  if (text.size() > 4) return false;
  const std::optional<long long> read = platform::parseDecimal(text, least, most);
  if (read) value = static_cast<int>(*read);
  return read.has_value();
}

// Words are joined by one blank, so a run of blanks in the file survives only inside quotes. When
// from is past the last word the result is empty, which setPartyField reports as a missing value.
std::string joined(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

// A use or name of a rate or address line: * (when allowed) or a word.
bool keyWord(const std::string& word, bool allowAny, FieldKey& key, std::string& problem) {
  // Where any is not allowed, a * goes on below as an ordinary word. Quotes are gone by now, so a
  // quoted * means any as well.
  if (allowAny && word == "*") {
    key = FieldKey{};
    key.any = true;
    return true;
  }
  std::string cp437;
  if (!utf8ToCp437(word, cp437)) {
    problem = "'" + word + "' has a character a log cannot hold (code page 437)";
    return false;
  }
  // The length is checked after the conversion: an accented letter that takes two bytes in UTF-8
  // counts as one of the 8 characters.
  if (!fieldKeyOf(cp437, key)) {
    problem = "'" + word + "' is longer than a name or use (8 characters)";
    return false;
  }
  // Reached by an empty quoted word or one of blanks only, as trailing blanks are not counted.
  if (key.length == 0) {
    problem = "an empty name or use";
    return false;
  }
  return true;
}

// One field of a seller or customer line; false with what is wrong.
bool setPartyField(Party& party, bool seller, const std::string& field, const std::string& value,
                   std::string& problem) {
  // A row ties a field's name to the string it fills. The two flags limit a row to one kind of
  // party. Fields that are not strings, days and reverse-charge, are handled before the table is
  // searched; a new field also has to be added to kNames, which the error message shows.
  struct Field {
    const char* name;
    std::string Party::*text;
    bool sellerOnly, customerOnly;
  };
  static const Field kFields[] = {
      {"name", &Party::name, false, false},
      {"street", &Party::street, false, false},
      {"postcode", &Party::postcode, false, false},
      {"city", &Party::city, false, false},
      {"country", &Party::country, false, false},
      {"vat", &Party::vat, false, false},
      {"email", &Party::email, false, false},
      {"contact", &Party::contact, true, false},
      {"phone", &Party::phone, true, false},
      {"iban", &Party::iban, true, false},
      {"bic", &Party::bic, true, false},
      {"reference", &Party::reference, false, true},
      {"exempt", &Party::exempt, false, true},
  };
  const char* const kNames =
      seller ? "name, street, postcode, city, country, vat, email, contact, phone, iban, bic, days"
             : "name, street, postcode, city, country, vat, email, reference, days, exempt, "
               "reverse-charge";
  const char* const who = seller ? "seller" : "customer";
  if (field == "days") {
    int days = 0;
    if (!smallNumber(value, 0, 365, days)) {
      problem = std::string(who) + " days takes the days to pay in, 0 to 365, not '" + value + "'";
      return false;
    }
    party.days = days;
    return true;
  }
  if (field == "reverse-charge" && !seller) {
    if (!value.empty()) {
      problem = "customer reverse-charge takes no value";
      return false;
    }
    party.reverseCharge = true;
    return true;
  }
  for (const Field& f : kFields) {
    // A field of the other kind of party is passed over, so it ends in the unknown field message:
    // seller reference is refused like a misspelt name.
    if (field != f.name || (seller && f.customerOnly) || (!seller && f.sellerOnly)) continue;
    if (value.empty()) {
      problem = std::string(who) + " " + field + " needs a value";
      return false;
    }
    std::string& slot = party.*f.text;
    // An empty string stands for not given yet. That works because an empty value has been refused
    // just above.
    if (!slot.empty()) {
      problem = std::string(who) + " " + field + " is given twice";
      return false;
    }
    if (field == "country" && (value.size() != 2 || value[0] < 'A' || value[0] > 'Z' ||
                               value[1] < 'A' || value[1] > 'Z')) {
      problem = "country takes a two-letter code in capitals (ISO 3166), not '" + value + "'";
      return false;
    }
    if (field == "iban" || field == "bic") {  // written without blanks
      // An IBAN typed in groups of four arrives with a blank between the groups; they are dropped
      // before the check, which accepts only letters and digits.
      for (char c : value)
        if (c != ' ') slot += c;
      if (field == "iban" && !validIban(slot)) {
        problem = "'" + value + "' is no IBAN (its check digits do not match)";
        return false;
      }
      return true;
    }
    slot = value;
    return true;
  }
  problem = "unknown " + std::string(who) + " field '" + field + "' (" + kNames + ")";
  return false;
}

// A rate line as it was written, kept until the decimals are known. The line number lets a later
// error still name the right line.
struct PendingRate {
  std::string use, name, amount;
  int line;
};

}  // namespace

// Takes the characters from one byte past the field's offset and the length from the record's own
// view of it, so the key can be compared with one made by fieldKeyOf.
FieldKey useKeyOf(logs::RecordView record) {
  return keyOfField(record.bytes + logs::RecordView::kUse + 1, record.use().size());
}
FieldKey nameKeyOf(logs::RecordView record) {
  return keyOfField(record.bytes + logs::RecordView::kName + 1, record.name().size());
}

bool fieldKeyOf(std::string_view cp437, FieldKey& key) {
  key = FieldKey{};
  // Trailing blanks are cut and the rest is padded to 8 again, so AB with and without blanks after
  // it give the same key.
  const size_t length = platform::withoutTrailingBlanks(cp437).size();
  if (length > 8) return false;
  uint8_t chars[8];
  std::memset(chars, ' ', 8);
  std::memcpy(chars, cp437.data(), length);
  key = keyOfField(chars, length);
  return true;
}

bool parseRates(std::string_view text, const std::string& fileName, Rates& rates,
                std::string& error) {
  // Starts from defaults, so nothing of an earlier file remains. On an error rates holds what was
  // read up to there and is not to be used.
  rates = Rates{};
  std::vector<PendingRate> pending;
  bool seen[5] = {};  // currency, decimals, increment, minimum, tax
  int lineNumber = 0;
  std::vector<std::string> words;
  // Takes lineNumber by reference, so a message names the line being worked on, also in the loop
  // over the pending rates, which sets it back.
  const auto fail = [&](const std::string& what) {
    error = fileName + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  // An editor's byte order mark is no part of the first setting.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack its newline: then find gives npos, the line is all that is left, and
    // text becomes empty, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Checked for the whole line before it is split, so a comment has to be UTF-8 too.
    if (!validUtf8(line)) return fail("bytes that are no UTF-8 text");
    if (line.find('\0') != std::string_view::npos) return fail("a NUL byte, which no text holds");
    if (!splitWords(line, words)) return fail("a double quote is not closed");
    if (words.empty()) continue;
    const std::string& setting = words[0];
    static constexpr const char* kOnce[] = {"currency", "decimals", "increment", "minimum", "tax"};
    // Besides refusing repeats, this makes sure that words[1] exists for the branches below that
    // read it. Only currency may stand without a value, and is then empty.
    for (size_t i = 0; i < std::size(kOnce); ++i)
      if (setting == kOnce[i]) {
        if (seen[i]) return fail(setting + " is given twice");
        seen[i] = true;
        if (words.size() < 2 && setting != "currency") return fail(setting + " needs a value");
        if (words.size() > 2) return fail(setting + " takes one value");
      }
    if (setting == "currency") {
      rates.currency = words.size() > 1 ? words[1] : "";
    } else if (setting == "decimals") {
      if (!smallNumber(words[1], 0, 4, rates.decimals))
        return fail("decimals takes a number from 0 to 4, not '" + words[1] + "'");
    } else if (setting == "increment" || setting == "minimum") {
      int& minutes = setting == "increment" ? rates.rules.increment : rates.rules.minimum;
      if (!smallNumber(words[1], 0, 1440, minutes))
        return fail(setting + " takes minutes from 0 to 1440, not '" + words[1] + "'");
    } else if (setting == "tax") {
      std::string value = words[1];
      if (!value.empty() && value.back() == '%') value.pop_back();
      int64_t basisPoints = 0;
      // Two decimals of a percent are basis points, so the money parser fits: 7.25 gives 725, and
      // the limit 10000 is 100%.
      if (!parseMoney(value, 2, 10000, basisPoints))
        return fail("tax takes a rate from 0 to 100% with at most two decimals, not '" + words[1] +
                    "'");
      // Set for a tax of 0 as well, which keeps it apart from a file with no tax line.
      rates.hasTax = true;
      rates.taxBasisPoints = static_cast<int>(basisPoints);
    } else if (setting == "from") {
      if (rates.from.size() == kHeadLines) return fail("more than 6 from lines");
      rates.from.push_back(joined(words, 1));
    } else if (setting == "to") {
      if (words.size() < 2) return fail("to needs a use and a line of its address");
      FieldKey use;
      std::string problem;
      if (!keyWord(words[1], false, use, problem)) return fail(problem);
      CustomerAddress* address = nullptr;
      for (CustomerAddress& a : rates.to)
        if (a.use == use) address = &a;
      // Lines for the same use collect in one entry, in file order. The pointer is good only for
      // this line, since a later emplace_back may move the entries.
      if (address == nullptr) address = &rates.to.emplace_back(CustomerAddress{use, {}});
      if (address->lines.size() == kHeadLines) return fail("more than 6 to lines for " + words[1]);
      address->lines.push_back(joined(words, 2));
    } else if (setting == "rate") {
      // Exactly four words, so a use or name with a blank in it has to be quoted.
      if (words.size() != 4) return fail("rate takes a use, a name and a rate per hour");
      pending.push_back({words[1], words[2], words[3], lineNumber});
    } else if (setting == "seller") {
      if (words.size() < 2) return fail("seller needs a field and its value");
      std::string problem;
      if (!setPartyField(rates.seller, true, words[1], joined(words, 2), problem))
        return fail(problem);
    } else if (setting == "customer") {
      if (words.size() < 3) return fail("customer needs a use, a field and its value");
      FieldKey use;
      std::string problem;
      if (!keyWord(words[1], false, use, problem)) return fail(problem);
      CustomerParty* customer = nullptr;
      for (CustomerParty& c : rates.customers)
        if (c.use == use) customer = &c;
      // The same use always leads back to the same party, which is how setPartyField notices a
      // field given twice on different lines.
      if (customer == nullptr) customer = &rates.customers.emplace_back(CustomerParty{use, {}});
      if (!setPartyField(customer->party, false, words[2], joined(words, 3), problem))
        return fail(problem);
    } else {
      return fail("unknown setting '" + setting +
                  "' (currency, decimals, increment, minimum, tax, from, to, rate, seller, "
                  "customer)");
    }
  }
  // The rates last: decimals may come after them.
  int64_t scale = 1;
  // Brings the highest rate, 1000000, to minor units: with 2 decimals the scale is 100 and the
  // limit 100000000.
  for (int i = 0; i < rates.decimals; ++i) scale *= 10;
  for (const PendingRate& p : pending) {
    lineNumber = p.line;
    RateLine rate;
    rate.line = p.line;
    std::string problem;
    if (!keyWord(p.use, true, rate.use, problem) || !keyWord(p.name, true, rate.name, problem))
      return fail(problem);
    if (!parseMoney(p.amount, rates.decimals, 1'000'000 * scale, rate.perHour) || rate.perHour == 0)
      return fail("a rate is above 0 and at most 1000000 with at most " +
                  std::to_string(rates.decimals) + " decimals, not '" + p.amount + "'");
    // Two rates with the same use and name, * included, are refused, so findRate does not have to
    // choose between equals.
    for (const RateLine& before : rates.rates)
      if (before.use == rate.use && before.name == rate.name)
        return fail("a second rate for " + p.use + " " + p.name + " (the first is on line " +
                    std::to_string(before.line) + ")");
    rates.rates.push_back(rate);
  }
  return true;
}

// With an empty hostPath the file is kRatesFile in the program's own directory, opened by its DOS
// path; otherwise hostPath is opened as given. The name used in errors is settled before the first
// read.
bool loadRates(const std::string& hostPath, Rates& rates, std::string& error) {
  platform::RecordReader reader;
  std::string name = hostPath;
  int e = 0;
  if (hostPath.empty()) {
    const std::string directory = platform::programDirectoryPath();
    if (directory.empty()) {
      error = "TALLIX_DRIVES maps no drive that holds this program's directory";
      return false;
    }
    const std::string dos = directory + kRatesFile;
    e = reader.openDos(dos, 1);
    // Named as the host shows it, not in its DOS spelling.
    name = e == 0 ? reader.hostPath() : platform::suiteHostDirectory() + "/" + kRatesFile;
  } else if (const std::string kind = platform::entryKindOf(hostPath); !kind.empty()) {
    // Before opening: a FIFO would wait for a writer.
    error = hostPath + ": is " + kind + ", not a rates file";
    return false;
  } else {
    e = reader.openHost(hostPath, 1);
  }
  if (e != 0) {
    error = name + ": " + platform::dosErrorText(e);
    return false;
  }
  // One byte more than the largest size: if it gets filled, the file is too large, and no more of
  // it need be read. 1048576 bytes pass, 1048577 do not.
  std::string text(kLargestFile + 1, '\0');
  size_t total = 0;
  // A read may return less than asked for, so reading goes on until one returns nothing or the
  // buffer is full.
  while (total < text.size()) {
    size_t got = 0;
    if ((e = reader.readRecords(reinterpret_cast<uint8_t*>(text.data()) + total,
                                text.size() - total, got)) != 0) {
      error = name + ": " + platform::dosErrorText(e);
      return false;
    }
    if (got == 0) break;
    total += got;
  }
  if (total > kLargestFile) {
    error = name + ": larger than a rates file can be (1 MiB)";
    return false;
  }
  // Cuts off the unused zero bytes, which parseRates would otherwise refuse as NUL bytes.
  text.resize(total);
  return parseRates(text, name, rates, error);
}

const RateLine* findRate(const Rates& rates, const FieldKey& use, const FieldKey& name) {
  const RateLine* best = nullptr;
  int bestRank = 0;
  for (const RateLine& r : rates.rates) {
    if ((!r.use.any && !(r.use == use)) || (!r.name.any && !(r.name == name))) continue;
    // Use and name both given rank 4, use alone 3, name alone 2, and * for both 1. So a rate for
    // the record's use with any name wins over one for its name with any use, wherever they stand
    // in the file.
    const int rank = (r.use.any ? 0 : 2) + (r.name.any ? 0 : 1) + 1;
    // Any match beats the starting rank 0; when no line matches, the result stays null.
    if (rank > bestRank) best = &r, bestRank = rank;
  }
  return best;
}

std::string backwardsEntryWarning(logs::RecordView record, int64_t seconds) {
  // Warns only when the time is negative and both stamps are real dates, as the text quotes both.
  // An empty string means no warning.
  if (seconds >= 0 || !platform::realStamp(record.logOn()) || !platform::realStamp(record.logOff()))
    return {};
  const std::string_view name = platform::withoutTrailingBlanks(record.name());
  std::string text;
  // The log holds the name in code page 437, while the message is UTF-8.
  reports::appendCp437AsUtf8(text, reinterpret_cast<const uint8_t*>(name.data()), name.size());
  const auto stamp = [](const platform::Stamp& s) {
    return records::stampText({s.year, s.month, s.day, s.hour, s.minute, s.second});
  };
  return text + " logged off at " + stamp(record.logOff()) + ", before logging on at " +
         stamp(record.logOn()) + ": billed as zero";
}

// Null when the file has no to line for this use. parseRates keeps one entry per use, so the first
// match is the only one.
const CustomerAddress* addressOf(const Rates& rates, const FieldKey& use) {
  for (const CustomerAddress& a : rates.to)
    if (a.use == use) return &a;
  return nullptr;
}

// Works like addressOf, on the parties from the customer lines; a use may have one of the two and
// not the other.
const Party* customerOf(const Rates& rates, const FieldKey& use) {
  for (const CustomerParty& c : rates.customers)
    if (c.use == use) return &c.party;
  return nullptr;
}

}  // namespace billing
