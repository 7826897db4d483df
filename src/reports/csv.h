// CSV for spreadsheets (RFC 4180): a header row, CR LF at every line end, a
// field holding a comma, a quote or a line end quoted with its quotes doubled.
// Text is UTF-8; the log's code page 437 is converted on the way in.
//
// A text field that a spreadsheet would evaluate (one that begins with =, +,
// -, @, a tab or a carriage return: a comment typed as =1+2 or =HYPERLINK)
// is written after an apostrophe, so that it opens as the text it is. Every
// CSV of the suite writes its texts through field or cp437Field, and its
// figures through number or figure, which stay as they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reports {

// Appends one row of fields kept as they are; the writer adds the separators.
class CsvRow {
 public:
  explicit CsvRow(std::string& out) : out_(out) {}
  // A text: guarded and quoted as it needs.
  CsvRow& field(std::string_view utf8);
  // Code page 437 bytes, converted to UTF-8 as the screen shows them.
  CsvRow& cp437Field(const uint8_t* chars, size_t length);
  CsvRow& number(int64_t value);
  // A figure already formatted (12:30:00, 1.50, -2.5): never guarded.
  CsvRow& figure(std::string_view text);
  void end() {
    out_ += "\r\n";
    first_ = true;
  }

 private:
  void separate();
  std::string& out_;
  bool first_ = true;
};

// Whether a text written as it stands would start a formula (its first
// byte is =, +, -, @, a tab or a carriage return).
bool csvFormulaStart(std::string_view written);

// The characters of code page 437 as UTF-8: what the screen shows for each byte.
void appendCp437AsUtf8(std::string& out, const uint8_t* chars, size_t length);
// The same into a buffer with room for 3 bytes a character; returns the end.
char* putCp437AsUtf8(char* at, const uint8_t* chars, size_t length);
// A field of code page 437 text, guarded, and quoted when it holds a comma
// or a quote; room for 3 bytes a character and 3.
char* putCp437CsvField(char* at, const uint8_t* chars, size_t length);

}  // namespace reports
