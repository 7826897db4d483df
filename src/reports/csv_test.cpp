#include "reports/csv.h"

#include <gtest/gtest.h>

#include <string>

namespace reports {
namespace {

struct QuoteCase {
  const char* field;
  const char* written;
};
constexpr QuoteCase kQuoteCases[] = {
    {"ANN", "ANN"},
    {"", ""},
    {"late shift", "late shift"},
    {"a,b", "\"a,b\""},
    {"say \"hi\"", "\"say \"\"hi\"\"\""},
    {"\"", "\"\"\"\""},
    {"two\r\nlines", "\"two\r\nlines\""},
    {"cr\ronly", "\"cr\ronly\""},
    {"lf\nonly", "\"lf\nonly\""},
    {"semi;colon", "semi;colon"},
    // What a spreadsheet would evaluate opens as text after an apostrophe.
    {"=1+2", "'=1+2"},
    {"+49 30", "'+49 30"},
    {"-5 days", "'-5 days"},
    {"@SUM(A1)", "'@SUM(A1)"},
    {"\tx", "'\tx"},
    {"\rx", "\"'\rx\""},
    {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
    {"a=b", "a=b"},
    {" =1", " =1"},
    {"'=1", "'=1"},
};

TEST(CsvTest, QuotesOnlyWhatNeedsIt) {
  for (const QuoteCase& c : kQuoteCases) {
    SCOPED_TRACE(c.field);
    std::string out;
    CsvRow(out).field(c.field).end();
    EXPECT_EQ(out, std::string(c.written) + "\r\n");
  }
}

TEST(CsvTest, RowsSeparateFieldsAndEndWithCrLf) {
  std::string out;
  CsvRow head(out);
  head.field("name").field("seconds").field("hours").end();
  // Figures are never guarded: a spreadsheet is to read them as numbers.
  head.field("ANN").number(-5).figure("-1.25").end();
  CsvRow(out).field("").field("").figure("").end();
  EXPECT_EQ(out, "name,seconds,hours\r\nANN,-5,-1.25\r\n,,\r\n");
}

TEST(CsvTest, CodePage437TextIsGuardedByItsFirstWrittenCharacter) {
  struct Case {
    std::string cp437, written;
  };
  const Case kCases[] = {
      {"=1+2", "'=1+2"},        {"@x,y", "\"'@x,y\""}, {"-", "'-"},
      {"\x09tab", "\u25CBtab"},  // a tab byte is shown as its symbol, no tab
      {"\x0D", "\u266A"},       {"\x81=", "\u00FC="},  {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.written);
    std::string out;
    CsvRow(out).cp437Field(reinterpret_cast<const uint8_t*>(c.cp437.data()), c.cp437.size()).end();
    EXPECT_EQ(out, c.written + "\r\n");
  }
}

TEST(CsvTest, CodePage437BecomesUtf8) {
  // M 0x81(u umlaut) ller, a box corner, the German sharp s, a block, a NUL.
  const uint8_t text[] = {'M', 0x81, 'l', 'l', 'e', 'r', ' ', 0xDA, 0xE1, 0xDB, 0x00, 0x7F};
  std::string out;
  appendCp437AsUtf8(out, text, sizeof text);
  EXPECT_EQ(out, "M\u00FCller \u250C\u00DF\u2588 \u2302");
}

TEST(CsvTest, ConvertedFieldIsQuotedByItsUtf8Text) {
  const uint8_t text[] = {'G', 0x94, 'k', ',', '"'};  // o umlaut, comma, quote
  std::string out;
  CsvRow(out).cp437Field(text, sizeof text).number(3).end();
  EXPECT_EQ(out, "\"G\u00F6k,\"\"\",3\r\n");
}

TEST(CsvTest, ControlBytesAreSymbolsNotLineEnds) {
  // A carriage return and a line feed in a comment from a foreign file show
  // as the screen shows them, so the row stays one line.
  const uint8_t text[] = {'a', 0x0D, 0x0A, 'b', 0x09};
  std::string out;
  CsvRow(out).cp437Field(text, sizeof text).end();
  EXPECT_EQ(out, "a\u266A\u25D9b\u25CB\r\n");
}

}  // namespace
}  // namespace reports
