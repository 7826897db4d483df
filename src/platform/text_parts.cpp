/*
 * Reads and cuts short texts in place: a number is parsed in one pass that stops at the first
 * misfit, and the trimming and path functions narrow the caller's view. Their results may point
 * into the caller's characters, which must outlive them.
 */
#include "platform/text_parts.h"

namespace platform {

namespace {

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<long long> parseDecimal(std::string_view text, long long least, long long most) {
  const bool negative = least < 0 && text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Counted towards the bound as a negative number, which reaches LLONG_MIN.
  const long long bound = negative ? least : -most;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, so that value * 10 cannot overflow. The division rounds towards
    // zero: with bound -13 and value -1, digit 3 gives -1 and passes, digit 4 gives 0 and is
    // refused.
    if (value < (bound + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
    // Still needed near zero: bound -5 and a first digit 9 give 4 / 10 = 0 above, which lets -9
    // through.
    if (value < bound) return std::nullopt;
  }
  if (!negative && value == LLONG_MIN) return std::nullopt;
  const long long result = negative ? value : -value;
  // The loop checks one end of the range only: 3 for 5 to 9 fails here.
  if (result < least || result > most) return std::nullopt;
  return result;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view baseName(std::string_view hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string_view directoryName(std::string_view hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

size_t utf8Columns(std::string_view utf8) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and add nothing.
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace platform
