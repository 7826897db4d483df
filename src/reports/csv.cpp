#include "reports/csv.h"

#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace reports {

namespace {
bool needsQuotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// Each byte's UTF-8 form, made once: the report of a large log converts
// every name, use and comment.
struct Utf8Table {
  char bytes[256][3] = {};
  uint8_t length[256] = {};
  Utf8Table() {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      const auto byte = static_cast<uint8_t>(c);
      if (byte >= 0x20 && byte < 0x7f)
        s += static_cast<char>(byte);
      else
        platform::appendUtf8(s, platform::cp437ToUnicode(byte));
      length[c] = static_cast<uint8_t>(s.size());
      s.copy(bytes[c], s.size());
    }
  }
};
const Utf8Table& utf8Table() {
  static const Utf8Table table;
  return table;
}

// Converted, the bytes below 32 are symbols, never line ends: only a comma
// or a quote needs the quotes, and both are the same byte in either form.
bool needsQuotes(const uint8_t* chars, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (chars[i] == ',' || chars[i] == '"') return true;
  return false;
}
}  // namespace

char* putCp437AsUtf8(char* at, const uint8_t* chars, size_t length) {
  const Utf8Table& t = utf8Table();
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = chars[i];
    // All three bytes go; the room is there, and only the length counts.
    std::memcpy(at, t.bytes[c], 3);
    at += t.length[c];
  }
  return at;
}

bool csvFormulaStart(std::string_view written) {
  if (written.empty()) return false;
  switch (written.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

char* putCp437CsvField(char* at, const uint8_t* chars, size_t length) {
  const Utf8Table& t = utf8Table();
  // The first character as written decides: a control byte is a symbol by then.
  const bool guard =
      length > 0 && csvFormulaStart(std::string_view(t.bytes[chars[0]], t.length[chars[0]]));
  if (!needsQuotes(chars, length)) {
    if (guard) *at++ = '\'';
    return putCp437AsUtf8(at, chars, length);
  }
  *at++ = '"';
  if (guard) *at++ = '\'';
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = chars[i];
    if (c == '"') *at++ = '"';
    std::memcpy(at, t.bytes[c], 3);
    at += t.length[c];
  }
  *at++ = '"';
  return at;
}

void CsvRow::separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

CsvRow& CsvRow::field(std::string_view utf8) {
  separate();
  const bool guard = csvFormulaStart(utf8);
  if (!needsQuotes(utf8)) {
    if (guard) out_ += '\'';
    out_ += utf8;
    return *this;
  }
  out_ += '"';
  if (guard) out_ += '\'';
  for (char c : utf8) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
  return *this;
}

CsvRow& CsvRow::cp437Field(const uint8_t* chars, size_t length) {
  separate();
  const size_t at = out_.size();
  out_.resize(at + 3 * length + 3);
  char* end = putCp437CsvField(out_.data() + at, chars, length);
  out_.resize(static_cast<size_t>(end - out_.data()));
  return *this;
}

CsvRow& CsvRow::number(int64_t value) {
  separate();
  out_ += std::to_string(value);
  return *this;
}

CsvRow& CsvRow::figure(std::string_view text) {
  separate();
  out_ += text;
  return *this;
}

void appendCp437AsUtf8(std::string& out, const uint8_t* chars, size_t length) {
  const size_t at = out.size();
  out.resize(at + 3 * length);
  char* end = putCp437AsUtf8(out.data() + at, chars, length);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace reports
