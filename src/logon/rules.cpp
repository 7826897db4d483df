/*
 * Holds stateless rules that turn command-line arguments, log records and packed fields into file
 * names, display text, batch lines and the answer to a password check.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "logon/flow_internal.h"
#include "platform/host_names.h"
#include "platform/suite_table.h"
#include "records/scramble.h"
#include "screens/clock_line.h"

namespace logon {

namespace {
constexpr size_t kFileNameCapacity = 79;
}  // namespace

// The search for ".cnf" is case-sensitive and accepts it anywhere in the name, so "my.cnf.old"
// gets nothing added. The cut to 79 comes last and may take part of the extension.
std::string withConfigExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  if (result.find(".cnf") == std::string::npos) result += extension;
  if (result.size() > kFileNameCapacity) result.resize(kFileNameCapacity);
  return result;
}

std::string configFileNameFromArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return platform::suiteFileName(platform::SuiteRole::configuration);
  // A host name: the program's names are DOS text.
  return withConfigExtension(platform::dosTextOfHostName(arguments.front()), ".cnf");
}

std::string lastLogOnText(const records::LogRecord& record) {
  return "Last: " + screens::monthName(record.logOn.month) + " " +
         std::to_string(record.logOn.day) + ", " + std::to_string(record.logOn.year) + " AT " +
         screens::twoDigits(record.logOn.hour) + ":" + screens::twoDigits(record.logOn.minute) +
         ":" + screens::twoDigits(record.logOn.second);
}

std::string desktopBatchText(const records::CountedString<240>& desktopCommands, int use) {
  const std::string slice = records::desktopSlice(desktopCommands, use);
  // A use without a slice still gives one blank, so the result is never an empty string.
  if (slice.empty()) return " ";
  std::string text;
  for (char c : slice) {
    if (c == '|') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

bool passwordMatches(std::string_view typed, const records::CountedString<9>& passwordField) {
  // Characters 2 to 9 of the field, as long as the field says.
  const size_t storedLength =
      passwordField.length > 1 ? std::min<size_t>(passwordField.length - 1u, 8) : 0;
  // A field length of 9 gives 8 here; a shorter one gives 0 to 7 and is refused before comparing.
  if (storedLength != 8) return false;
  const std::array<uint8_t, 8> computed = records::scramblePassword(typed.substr(0, 8));
  for (size_t i = 0; i < computed.size(); ++i) {
    // The index runs one ahead because chars[0] is not part of the scrambled password.
    if (computed[i] != passwordField.chars[i + 1]) return false;
  }
  return true;
}

}  // namespace logon
