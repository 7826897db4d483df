// CSV for spreadsheets (RFC 4180): a header row, CR LF at every line end, a
// field holding a comma, a quote or a line end quoted with its quotes doubled.
// Text is UTF-8; the log's code page 437 is converted on the way in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace totals {

// Appends one row of fields kept as they are; the writer adds the separators.
class CsvRow {
 public:
  explicit CsvRow(std::string& out) : out_(out) {}
  CsvRow& field(std::string_view utf8);
  // Code page 437 bytes, converted to UTF-8 as the screen shows them.
  CsvRow& cp437Field(const uint8_t* chars, size_t length);
  CsvRow& number(int64_t value);
  void end() {
    out_ += "\r\n";
    first_ = true;
  }

 private:
  void separate();
  std::string& out_;
  bool first_ = true;
};

// The characters of code page 437 as UTF-8: what the screen shows for each byte.
void appendCp437AsUtf8(std::string& out, const uint8_t* chars, size_t length);
// The same into a buffer with room for 3 bytes a character; returns the end.
char* putCp437AsUtf8(char* at, const uint8_t* chars, size_t length);
// A field of code page 437 text, quoted when it holds a comma or a quote;
// room for 3 bytes a character and 2.
char* putCp437CsvField(char* at, const uint8_t* chars, size_t length);

}  // namespace totals
