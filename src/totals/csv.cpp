#include "totals/csv.h"

#include <string>

#include "platform/cp437.h"

namespace totals {

namespace {
bool needsQuotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}
}  // namespace

void CsvRow::separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

CsvRow& CsvRow::field(std::string_view utf8) {
  separate();
  if (!needsQuotes(utf8)) {
    out_ += utf8;
    return *this;
  }
  out_ += '"';
  for (char c : utf8) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
  return *this;
}

CsvRow& CsvRow::cp437Field(const uint8_t* chars, size_t length) {
  // Converted, the bytes below 32 are symbols, never line ends: only a comma
  // or a quote needs the quotes, and both are the same byte in either form.
  bool quoted = false;
  for (size_t i = 0; i < length; ++i)
    if (chars[i] == ',' || chars[i] == '"') quoted = true;
  separate();
  if (!quoted) {
    appendCp437AsUtf8(out_, chars, length);
    return *this;
  }
  out_ += '"';
  for (size_t i = 0; i < length; ++i) {
    if (chars[i] == '"') out_ += '"';
    appendCp437AsUtf8(out_, chars + i, 1);
  }
  out_ += '"';
  return *this;
}

CsvRow& CsvRow::number(int64_t value) {
  separate();
  out_ += std::to_string(value);
  return *this;
}

void appendCp437AsUtf8(std::string& out, const uint8_t* chars, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = chars[i];
    if (c >= 0x20 && c < 0x7f)
      out += static_cast<char>(c);
    else
      platform::appendUtf8(out, platform::cp437ToUnicode(c));
  }
}

}  // namespace totals
