// Billing: tallysum summary --rates and tallysum invoice, run as a user
// runs them (the headless program in a suite directory with its LOGS.RAT),
// the amounts against ones worked out by hand, the PDF read back with
// poppler's pdftotext and pdfinfo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::RunResult;
using harness::Suite;

using harness::kLongComment;
using harness::officeLog;

// The most specific rate wins whatever the order of the lines: Ann in BUDGET costs 95.50, others
// there 85.00, all else 60. Billed time goes up to full 6 minutes and then to at least 15, so
// 0:06:01 becomes 12 and then 15 minutes. The street is split after \x9F because the "e" that
// follows is a hex digit and would be read into the escape.
const char* const kRates =
    "# The office's rates\n"
    "currency EUR\n"
    "increment 6\n"
    "minimum 15\n"
    "tax 19%\n"
    "from Tallix Consulting\n"
    "from Hauptstra\xC3\x9F"
    "e 1, 10115 Berlin\n"
    "to BUDGET \"Budget Office GmbH\"\n"
    "to BUDGET Attn. Accounts\n"
    "rate * * 60\n"
    "rate BUDGET * 85.00\n"
    "rate BUDGET Ann 95.50\n";

std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class InvoiceTest : public testing::Test {
 protected:
  // LOGS.RAT lies in the suite directory, so --rates finds it without a path. Tests that need
  // other entries or rates write over these files before their first run.
  void SetUp() override {
    suite.write("LOGS.PRM", officeLog());
    suite.write("LOGS.RAT", bytes(kRates));
  }
  // The clock is fixed because the invoice's date is taken from it. closedOutput is for the one
  // test that runs the program with no standard output to write to.
  RunResult tallysum(std::vector<std::string> args, bool closedOutput = false) {
    Options o;
    o.args = std::move(args);
    o.closedOutput = closedOutput;
    o.clock = "2026-12-20 10:00:00";
    o.env = {{"LC_ALL", "C.UTF-8"}};
    return suite.run("tallysum", "", o);
  }
  std::string file(const std::string& name) {
    const std::vector<uint8_t> b = suite.read(name);
    return std::string(b.begin(), b.end());
  }
  // A command's standard output, or the test fails.
  std::string shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
      // ASSERT would not compile here, as it returns without a value from a function that gives a
      // string; so the failure is recorded and the empty output handed back.
      ADD_FAILURE() << command;
      return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // A command that is not installed or fails is reported here, but what it printed is still
    // returned, so the caller's own checks run too.
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
  }
  // Quoted for commands given to shell(). The arguments of tallysum() are a list and take plain
  // paths.
  std::string path(const std::string& name) {
    return harness::shellQuoted((suite.dir / name).string());
  }

  Suite suite;
};

// The dates go behind the caller's arguments, so the positions of those stay as written. Both days
// belong to the period: the entry of the 30th is billed, December's is not.
std::vector<std::string> november(std::vector<std::string> args) {
  for (const char* a : {"--from", "2026-11-01", "--to", "2026-11-30"}) args.push_back(a);
  return args;
}

TEST_F(InvoiceTest, ASummaryWithRatesSumsTheRoundedEntries) {
  RunResult r = tallysum(november({"summary", "--by", "use,name", "--rates"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Rounding is per entry, before summing: Ann's 2:30:09 and 0:06:01 are billed 2:36 and 0:15,
  // together 2:51, and 248.30 and 23.88 make 272.18. Ann and ANN share a row, as names are
  // compared without regard to case. The shares are of all the log's time and not only the listed
  // entries', which is why the total is 91.5935 and not 100.
  EXPECT_EQ(r.output,
            "tallysum: summary: warning: Bob logged off at 2026-11-05 11:00:00, before logging "
            "on at 2026-11-05 12:00:00: billed as zero\n"
            "USE     NAME    ENTRIES      TIME  HOURS  % OF ALL    BILLED  AMOUNT EUR\n"
            "BUD     ANN           1   1:00:00   1.00    6.7252   1:00:00       60.00\n"
            "BUDGET  ANN           2   2:36:10   2.60   17.5042   2:51:00      272.18\n"
            "BUDGET  BOB           2   0:00:01   0.00    0.0019   0:15:00       21.25\n"
            "BUDGET  CAROL         1   0:00:59   0.02    0.1102   0:15:00       21.25\n"
            "BUDGET  DAVE          1   8:00:00   8.00   53.8016   8:00:00      680.00\n"
            "BUDGET  M\u00DCLLER        1   2:00:00   2.00   13.4504   2:00:00      170.00\n"
            "TOTAL                 8  13:37:10  13.62   91.5935  14:21:00     1224.68\n");

  // Without a line for * *, BUD's entry is unpriced: counted, in no amount
  // and in no billed time beside it.
  suite.write("other.rat", bytes("rate BUDGET * 85.00\nrate BUDGET ANN 95.50\nincrement 6\n"
                                 "minimum 15\n"));
  // The total is the table's 1224.68 less BUD's 60.00. These rates name no currency, so the
  // heading is a bare "amount".
  r = tallysum(november({"summary", "--by", "use", "--rates-file",
                         (suite.dir / "other.rat").string(), "--format", "csv"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            "tallysum: summary: warning: Bob logged off at 2026-11-05 11:00:00, before logging "
            "on at 2026-11-05 12:00:00: billed as zero\n"
            "use,entries,time,hours,share_percent,billed_time,amount,unpriced\r\n"
            "BUD,1,1:00:00,1.00,6.7252,0:00:00,0.00,1\r\n"
            "BUDGET,7,12:37:10,12.62,84.8683,13:21:00,1164.68,0\r\n");
}

// The invoice of November's BUDGET: the entries by log-on (Carol before
// Ann: the same stamp, Carol first in the log), BUD's entry and December's
// left out, the month-end entry in, each rounded and priced as worked out
// above; the tax once on the subtotal.
TEST_F(InvoiceTest, TheTextInvoiceOfAMonth) {
  // The use is given in small letters and must still find BUDGET, which the bill prints as the log
  // has it.
  const RunResult r =
      tallysum(november({"invoice", "--use", "budget", "--rates", "--number", "2026-041"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The output holds the warning and the bill together, the warning as its first line, so the bill
  // begins after the first newline.
  const std::string text = r.output.substr(r.output.find('\n') + 1);  // after the warning
  EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
            "tallysum: invoice: warning: Bob logged off at 2026-11-05 11:00:00, before logging "
            "on at 2026-11-05 12:00:00: billed as zero\n");
  // A zero entry stays zero: Bob's log-off before his log-on is listed at 0:00:00 and not raised
  // to the 15-minute minimum, while his one second is. ANN's quarter hour at 95.50 is 23.875,
  // rounded to 23.88, and 19% of 1,164.68 is 221.2892, rounded to 221.29.
  const std::string head =
      "Tallix Consulting\n"
      "Hauptstra\u00DFe 1, 10115 Berlin\n"
      "\n"
      "    Budget Office GmbH\n"
      "    Attn. Accounts\n"
      "\n"
      "INVOICE 2026-041                                                Date: 2026-12-20\n"
      "Use: BUDGET   Period: 2026-11-01 to 2026-11-30\n"
      "\n"
      "DATE       NAME     COMMENT                       WORKED  BILLED RATE/H   AMOUNT\n"
      "2026-11-03 Ann      ledger, \"Q4\"                 2:30:09 2:36:00  95.50   248.30\n"
      "2026-11-04 Bob                                   0:00:01 0:15:00  85.00    21.25\n"
      "2026-11-05 Bob      back                         0:00:00 0:00:00  85.00     0.00\n"
      "2026-11-10 Carol                                 0:00:59 0:15:00  85.00    21.25\n"
      "2026-11-10 ANN      =1+2                         0:06:01 0:15:00  95.50    23.88\n"
      "2026-11-12 Dave                                  8:00:00 8:00:00  85.00   680.00\n"
      "2026-11-30 M\u00FCller   \u00DCberstunden f\u00FCr \"Dezember\" \u00E0 2:00:00 2:00:00 "
      " 85.00   170.00\n"
      "                    la carte \u00B1\u00BD\n"
      "\n"
      "                                                          Net total EUR 1,164.68\n"
      "                                                            VAT 19% EUR   221.29\n"
      "                                                    Gross total due EUR 1,385.97\n"
      "\n"
      "7 entries. SHA-256 of their records:\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // What is left after the fixed part is the digest alone. It cannot be worked out by hand, so it
  // is compared with what --digest prints.
  const std::string hex = text.substr(head.size());
  ASSERT_EQ(hex.size(), 33u) << hex;
  // --digest gives the same for the same selection, without the rates.
  const RunResult d = tallysum(november({"invoice", "--use", "BUDGET", "--digest"}));
  ASSERT_EQ(d.exitCode, 0) << d.output;
  EXPECT_EQ(d.output, hex);
}

// Three entries of 1 s at 85.00 to the second: each 2.36 cents, billed 0.02;
// the subtotal is the sum of those, 0.06, not the rounded exact 0.0708; the
// tax of 25% is rounded once on it (1.5 cents, 0.02; per entry it would be
// 0.03), and the summary's row is the same sum.
// A number that leaves no room for the date on its line puts the date on
// the next, at the right end.
TEST_F(InvoiceTest, ALongNumberMovesTheDateToTheNextLine) {
  // "INVOICE " takes 8 columns, the date 16, and one blank must part them, so 55 characters are
  // the longest number that fits in 80 columns and 56 the first that does not. The 300 are longer
  // than a whole line and must still come out unbroken.
  for (const size_t length : {40u, 55u, 56u, 300u}) {
    const std::string number(length, 'x');
    const RunResult r = tallysum(november(
        {"invoice", "--use", "budget", "--rates", "--number", number, "--format", "text"}));
    ASSERT_EQ(r.exitCode, 0) << length << ": " << r.output;
    const std::string head = "INVOICE " + number;
    const std::string date = "Date: 2026-12-20\n";
    // date ends in a newline that takes no column, hence the one subtracted wherever its width is
    // used.
    if (head.size() + 1 + date.size() - 1 <= 80) {
      // At 55 characters the gap is 80 - 63 - 16, a single blank.
      EXPECT_NE(r.output.find(head + std::string(80 - head.size() - (date.size() - 1), ' ') + date),
                std::string::npos)
          << length;
    } else {
      EXPECT_NE(r.output.find(head + "\n" + std::string(80 - (date.size() - 1), ' ') + date),
                std::string::npos)
          << length << ": " << r.output;
    }
  }
}

TEST_F(InvoiceTest, TheTotalIsTheSumOfTheRoundedAmounts) {
  std::vector<uint8_t> log;
  for (int i = 0; i < 3; ++i) {
    // The log-ons are a minute apart, so the three are separate entries with stamps of their own.
    const std::vector<uint8_t> b = harness::bytesOf(harness::stampedOff(
        harness::makeRecord("Eve", "CAD", "", 2, 11, 2026, 9, i, 0), 2, 11, 2026, 9, i, 1));
    log.insert(log.end(), b.begin(), b.end());
  }
  suite.write("LOGS.PRM", log);
  // With neither increment nor minimum the time is billed to the second, which makes amounts small
  // enough for the order of rounding to show. Without a currency line the totals carry no
  // currency.
  suite.write("LOGS.RAT", bytes("rate * * 85\ntax 25%\n"));
  RunResult r = tallysum(november({"invoice", "--use", "cad", "--rates"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::string words;  // the output with each run of blanks as one
  // Blanks at the start of a line are dropped altogether, not cut to one, so a right-aligned total
  // can be looked for directly after a newline.
  for (char c : r.output)
    if (c != ' ' || (!words.empty() && words.back() != ' ' && words.back() != '\n')) words += c;
  EXPECT_NE(words.find("\nNet total 0.06\nVAT 25% 0.02\nGross total due 0.08\n"), std::string::npos)
      << r.output;
  r = tallysum(november({"summary", "--by", "use", "--rates", "--format", "csv"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            "use,entries,time,hours,share_percent,billed_time,amount,unpriced\r\n"
            "CAD,3,0:00:03,0.00,100.0000,0:00:03,0.06,0\r\n");
}

// The digest covers exactly the listed records: a change to another use's
// entry leaves it, a change to a listed one (even one billed as zero)
// shows.
TEST_F(InvoiceTest, TheDigestFindsAChangeToExactlyTheListedEntries) {
  // The lambda runs the program anew each time, so it sees whatever LOGS.PRM holds at that moment.
  const auto digest = [&] {
    const RunResult r = tallysum(november({"invoice", "--use", "BUDGET", "--digest"}));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  };
  const std::string before = digest();
  ASSERT_EQ(before.size(), 33u);
  std::vector<uint8_t> log = officeLog();
  // Records are 73 bytes long with nothing before the first, so this is byte 33 of the fifth
  // record. Flipping one bit keeps the length and the stamps, so the same entries are selected as
  // before.
  log[4 * 73 + 33] ^= 1;  // the comment of BUD's entry
  log[9 * 73 + 33] ^= 1;  // of October's
  suite.write("LOGS.PRM", log);
  EXPECT_EQ(digest(), before);
  // The two earlier changes stay in the log. As they were just shown to leave the digest alone, a
  // difference now can come only from this one.
  log[2 * 73 + 33] ^= 1;  // Bob's entry of no time
  suite.write("LOGS.PRM", log);
  EXPECT_NE(digest(), before);
}

TEST_F(InvoiceTest, CsvRowsForAnAccountingProgram) {
  // No --format is given: the ending of the -o name chooses CSV, in capitals too. The name "ann"
  // finds both Ann and ANN.
  const RunResult r = tallysum(november({"invoice", "--use", "BUDGET", "--name", "ann", "--name",
                                         "M\u00FCller", "--rates", "-o", "bill.CSV"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The first field is empty because no number was given. A field with a comma or a quote is
  // quoted and its quotes doubled. The apostrophe before =1+2 keeps a spreadsheet from taking the
  // comment for a formula.
  EXPECT_EQ(file("bill.CSV"),
            "invoice,date,use,name,comment,worked,billed,rate,amount,currency\r\n"
            ",2026-11-03,BUDGET,Ann,\"ledger, \"\"Q4\"\"\",2:30:09,2:36:00,95.50,248.30,EUR\r\n"
            ",2026-11-10,BUDGET,ANN,'=1+2,0:06:01,0:15:00,95.50,23.88,EUR\r\n"
            ",2026-11-30,BUDGET,M\u00FCller,\"\u00DCberstunden f\u00FCr \"\"Dezember\"\" \u00E0 la "
            "carte \u00B1\u00BD\",2:00:00,2:00:00,85.00,170.00,EUR\r\n");
}

// What a user gets wrong: each a one-line error, exit 1 or 2, and no file.
TEST_F(InvoiceTest, BadInputWritesNoInvoice) {
  suite.write("broken.rat", bytes("currency EUR\nrate BUDGET * -85\n"));
  // A valid file, but with no rate that fits BUDGET and no line for * *, so the first entry
  // already has no price. Unlike in the summary, that stops the invoice.
  suite.write("unpriced.rat", bytes("rate GAMES * 10\n"));
  const std::string broken = (suite.dir / "broken.rat").string();
  const std::string unpriced = (suite.dir / "unpriced.rat").string();
  const std::string missing = (suite.dir / "missing.rat").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Exit 2 stands for a command line that makes no sense, 1 for one that does but fails on the
  // entries or the rates file. BUD and Bob both occur in the log but in no entry together; BUDGETS
  // shows that a use must match as a whole.
  const Case cases[] = {
      {november({"invoice", "--use", "BUD", "--name", "Bob", "--rates"}), 1,
       "tallysum: invoice: no entries of BUD by those names with a log-on from 2026-11-01 to "
       "2026-11-30; no invoice written\n"},
      {november({"invoice", "--use", "BUDGETS", "--rates"}), 1,
       "tallysum: invoice: no entries of BUDGETS with a log-on from 2026-11-01 to 2026-11-30; no "
       "invoice written\n"},
      {november({"invoice", "--use", "BUDGET", "--rates-file", broken}), 1,
       "tallysum: " + broken +
           ":2: a rate is above 0 and at most 1000000 with at most 2 decimals, not '-85'\n"},
      {november({"invoice", "--use", "BUDGET", "--rates-file", missing}), 1,
       "tallysum: " + missing + ": File not found\n"},
      {november({"invoice", "--use", "BUDGET", "--rates-file", unpriced}), 1,
       "tallysum: invoice: no rate prices Ann's entry of 2026-11-03 09:00:00 (a rate line for "
       "its use and name, its use, its name or * *)\n"},
      {november({"invoice", "--rates"}), 2,
       "tallysum: invoice: --use USE is needed: the customer's use\n"},
      {{"invoice", "--use", "BUDGET", "--rates", "--from", "2026-11-01"},
       2,
       "tallysum: invoice: --from DATE and --to DATE are needed: the period\n"},
      {november({"invoice", "--use", "BUDGET", "--rates", "--comment", "x"}), 2,
       "tallysum: invoice: an invoice selects by --use and --name alone\n"},
      {november({"invoice", "--use", "BUDGET", "--rates", "--rates-file", broken}), 2,
       "tallysum: invoice: --rates or --rates-file, not both\n"},
      {november({"invoice", "--use", "BUDGET", "--rates", "--format", "dif"}), 2,
       "tallysum: invoice: unknown --format 'dif' (text, pdf, csv, xrechnung, cii)\n"},
      {november({"invoice", "--use", "BUDGET", "--rates", "-o", "LOGS.RAT"}), 2,
       "tallysum: LOGS.RAT: is one of TALLIX's own files; not written over\n"},
      {november({"summary", "--by", "use", "--rates-file", broken}), 1,
       "tallysum: " + broken +
           ":2: a rate is above 0 and at most 1000000 with at most 2 decimals, not '-85'\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Cases without an -o of their own get out.pdf, so that there is a file whose absence can be
    // checked. The LOGS.RAT case keeps the name it is about.
    if (std::find(args.begin(), args.end(), "-o") == args.end()) {
      args.push_back("-o");
      args.push_back("out.pdf");
    }
    const RunResult r = tallysum(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << args[2] << ": " << r.output;
    // The whole output is compared, so nothing may stand beside the one error line, not even the
    // warning about Bob's entry.
    EXPECT_EQ(r.output, c.message);
    EXPECT_FALSE(suite.exists("out.pdf")) << r.output;
  }
  // The case that named LOGS.RAT as its output must have left it byte for byte as SetUp wrote it.
  EXPECT_EQ(file("LOGS.RAT"), kRates);
}

// A thousand entries go on over pages, the heads repeated on each, and
// pdftotext finds every entry, the totals and the digest.
TEST_F(InvoiceTest, APdfOfAThousandEntriesContinuesOverPages) {
  std::vector<uint8_t> log;
  for (int i = 0; i < 1000; ++i) {
    const int day = i % 30 + 1, minute = i % 60;
    // The number in the name is what ties a row of the PDF back to its entry, as day and minute
    // repeat after 60 entries.
    const std::string name = "N" + std::to_string(i);
    // Every seventh entry has a long comment, so rows of different heights meet the page ends.
    // Each lasts exactly one hour, which the 6-minute increment leaves as it is.
    const std::vector<uint8_t> b = harness::bytesOf(
        harness::stampedOff(harness::makeRecord(name, "BUDGET", i % 7 == 0 ? kLongComment : "pass",
                                                day, 11, 2026, 9, minute, 0),
                            day, 11, 2026, 10, minute, 0));
    log.insert(log.end(), b.begin(), b.end());
  }
  suite.write("LOGS.PRM", log);
  const RunResult r = tallysum(november(
      {"invoice", "--use", "BUDGET", "--rates", "--number", "2026-042", "-o", "invoice.pdf"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "");
  const std::string info = shell("pdfinfo " + path("invoice.pdf"));
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  // atoi skips the blanks after the six characters of "Pages:".
  const int pages = std::atoi(info.c_str() + at + 6);
  // A lower bound and not an exact count, so a small change of layout does not fail the test,
  // while a bill squeezed onto a few pages does.
  EXPECT_GE(pages, 15) << info;
  EXPECT_NE(info.find("Page size:       595.28 x 841.89 pts (A4)"), std::string::npos) << info;

  const std::string text = shell("pdftotext -layout " + path("invoice.pdf") + " -");
  int heads = 0, pageNumbers = 0;
  std::vector<bool> seen(1000, false);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // "Amount" is asked for as well because other lines, such as one with the invoice's date, may
    // begin with the same word.
    if (line.find("Date") == 0 && line.find("Amount") != std::string::npos) ++heads;
    // Only the next page number is looked for, so a page left out or out of order stops the count
    // and it ends below pages.
    if (line.find("Invoice 2026-042 \u00B7 Page " + std::to_string(pageNumbers + 1) + " of " +
                  std::to_string(pages)) != std::string::npos)
      ++pageNumbers;
    // Only the first line of an entry starts with its date; the further lines of a wrapped comment
    // are passed over.
    if (line.rfind("2026-11-", 0) == 0) {
      // The name is the next column after the date, so the first " N" on the line is its start,
      // before any text of the comment.
      const size_t n = line.find(" N");
      ASSERT_NE(n, std::string::npos) << line;
      const int i = std::atoi(line.c_str() + n + 2);
      // Stops the test, since the number is about to be used as an index into seen.
      ASSERT_TRUE(i >= 0 && i < 1000) << line;
      EXPECT_FALSE(seen[size_t(i)]) << line;
      seen[size_t(i)] = true;
      // 1 h at 85.00 each.
      std::string words;  // the cells, one blank apart
      for (char ch : line)
        if (ch != ' ' || (!words.empty() && words.back() != ' ')) words += ch;
      const std::string figures = " 1:00:00 1:00:00 85.00 85.00";
      // min keeps the subtraction from wrapping round when a line is shorter than the figures; it
      // is then compared whole and fails as a plain difference.
      EXPECT_EQ(words.substr(words.size() - std::min(words.size(), figures.size())), figures)
          << line;
    }
  }
  // With the duplicates caught above, a full count means that each entry is printed exactly once.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 1000);
  EXPECT_EQ(heads, pages);
  EXPECT_EQ(pageNumbers, pages);
  // Each total on one line with its label, none cut.
  const auto onOneLine = [&](const std::string& label, const std::string& amount) {
    // The amounts end in a newline, so they must close the line on which the label stands. An
    // amount not found is npos, which is never less than the newline's position. The figures are
    // 1000 x 85.00 = 85,000.00 and 19% of that, 16,150.00.
    const size_t at = text.find(label);
    return at != std::string::npos && text.find(amount, at) < text.find('\n', at);
  };
  EXPECT_TRUE(onOneLine("Net total EUR", " 85,000.00\n"));
  EXPECT_TRUE(onOneLine("VAT 19% EUR", " 16,150.00\n"));
  EXPECT_TRUE(onOneLine("Gross total due EUR", " 101,150.00\n"));
  const RunResult d = tallysum(november({"invoice", "--use", "BUDGET", "--digest"}));
  EXPECT_NE(text.find(d.output), std::string::npos) << d.output;
}

// The rates file is never written over, under its name or through a link;
// a directory as -o is an output not written (1), not a bad argument.
TEST_F(InvoiceTest, TheRatesFileIsKeptAndADirectoryIsNoOutput) {
  suite.write("mine.rat", bytes(kRates));
  std::filesystem::create_symlink(suite.dir / "mine.rat", suite.dir / "link.rat");
  std::filesystem::create_directories(suite.dir / "out");
  const std::string mine = (suite.dir / "mine.rat").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // The link is tried both ways, as the output with the real file as rates and as the rates with
  // the real file as output, so comparing the names alone would not be enough. The directory is a
  // sound argument that cannot be written, hence the 1.
  const Case cases[] = {
      {november({"invoice", "--use", "BUDGET", "--rates-file", mine, "-o", mine}), 2,
       mine + ": is the rates file being read; not written over"},
      {november({"invoice", "--use", "BUDGET", "--rates-file", mine, "-o", "link.rat"}), 2,
       "link.rat: is the rates file being read; not written over"},
      {november({"summary", "--by", "use", "--rates-file", "link.rat", "-o", "mine.rat"}), 2,
       "mine.rat: is the rates file being read; not written over"},
      {november({"invoice", "--use", "BUDGET", "--rates", "-o", "out"}), 1,
       "out: is a directory; nothing written"},
  };
  for (const Case& c : cases) {
    const RunResult r = tallysum(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    // Matched as one whole line anywhere in the output, so a warning before it does no harm.
    EXPECT_NE(r.output.find("tallysum: " + c.message + "\n"), std::string::npos) << r.output;
  }
  EXPECT_EQ(file("mine.rat"), kRates);
  // The link itself must survive too: replacing it by a new file would leave mine.rat untouched
  // and yet lose the user's link.
  EXPECT_TRUE(std::filesystem::is_symlink(suite.dir / "link.rat"));
  EXPECT_TRUE(std::filesystem::is_empty(suite.dir / "out"));
}

// What is no rates file is said to be what it is; so is a closed standard
// output; a missing LOGS.RAT is named as the host names it.
TEST_F(InvoiceTest, WhatCannotBeReadOrWrittenIsNamed) {
  // Nothing ever writes to this pipe, so a program that opened it for reading in the usual way
  // would wait forever. The kind of file has to be found out before that.
  ASSERT_EQ(::mkfifo((suite.dir / "pipe.rat").c_str(), 0600), 0);
  std::filesystem::create_directories(suite.dir / "adir");
  struct Case {
    std::string rates, message;
  };
  // The names are relative to the suite directory and come back in the message as they were typed,
  // unlike the missing LOGS.RAT below, which is named by its full path.
  const Case cases[] = {{"pipe.rat", "pipe.rat: is a pipe (FIFO), not a rates file"},
                        {"adir", "adir: is a directory, not a rates file"},
                        {"/dev/null", "/dev/null: is a device, not a rates file"}};
  for (const Case& c : cases) {
    const RunResult r = tallysum(november({"invoice", "--use", "BUDGET", "--rates-file", c.rates}));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output, "tallysum: " + c.message + "\n");
  }
  // Standard output is closed and no -o is given, so the bill has nowhere to go; the error must
  // still reach the user and the exit code be 1.
  RunResult r = tallysum(november({"invoice", "--use", "BUDGET", "--number", "1"}), true);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("tallysum: invoice: standard output is closed; give -o FILE\n"),
            std::string::npos)
      << r.output;
  std::filesystem::remove(suite.dir / "LOGS.RAT");
  r = tallysum(november({"invoice", "--use", "BUDGET", "--number", "1"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "tallysum: " + (suite.dir / "LOGS.RAT").string() + ": File not found\n");
}

// Without a rates option the suite directory's LOGS.RAT prices the bill;
// without --number a warning says it lacks one.
TEST_F(InvoiceTest, LogsRatWithoutARatesOption) {
  const RunResult r = tallysum(november({"invoice", "--use", "BUDGET"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("tallysum: invoice: warning: no --number; every invoice needs one\n"),
            std::string::npos);
  // The same total as in the text invoice of the month, which shows that LOGS.RAT was used just as
  // with --rates.
  EXPECT_NE(r.output.find("Gross total due EUR 1,385.97\n"), std::string::npos) << r.output;
}

// A PDF is never written to a terminal, named by -o either.
TEST_F(InvoiceTest, APdfIsNotWrittenToATerminal) {
  // A pseudo-terminal stands in for the user's. O_NOCTTY keeps it from becoming the controlling
  // terminal of the test itself, and it has to stay open until the program has ended, as the other
  // side is of use only while this one is.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // Until grantpt and unlockpt have both been called the other side cannot be opened, so the
  // program would meet an error of its own instead of a terminal.
  ASSERT_EQ(unlockpt(master), 0);
  // Copied into a string at once, since ptsname returns a buffer that its next call overwrites.
  const std::string terminal = ptsname(master);
  const RunResult r = tallysum(
      november({"invoice", "--use", "BUDGET", "--rates", "--format", "pdf", "-o", terminal}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, "tallysum: invoice: a PDF is no text for a terminal: give -o FILE.pdf\n");
  close(master);
}

// The text bill keeps to 80 columns: long head lines wrap at blanks, a
// comment is cut between words; one entry is "1 entry"; a number is one
// line; a log-on day that does not exist is named.
TEST_F(InvoiceTest, TheTextBillKeepsTo80Columns) {
  std::string rates = kRates;
  // A and B together are 91 columns with their blank, so the line breaks there. C has no blank and
  // is longer than a line, so it must be split into 80 and 20.
  rates += "from \"" + std::string(30, 'A') + " " + std::string(60, 'B') + " " +
           std::string(100, 'C') + "\"\n";
  // The customer's lines are indented by 4, and 50 + 1 + 50 does not fit beside that, so each half
  // gets a line with the indent repeated.
  rates += "to BUDGET \"" + std::string(50, 'D') + " " + std::string(50, 'E') + "\"\n";
  suite.write("LOGS.RAT", bytes(rates));
  records::LogRecord record =
      harness::stampedOff(harness::makeRecord("Ann", "BUDGET", "one two three four five six seven",
                                              2, 11, 2026, 9, 0, 0),
                          2, 11, 2026, 10, 0, 0);
  records::LogRecord bad = harness::stampedOff(
      harness::makeRecord("Bob", "CAD", "", 2, 11, 2026, 9, 0, 0), 2, 11, 2026, 10, 0, 0);
  // The day is set afterwards in both stamps, so the entry still lasts one hour and only the date
  // is impossible.
  bad.logOn.day = 31, bad.logOff.day = 31;  // 31 November
  suite.write("LOGS.PRM", harness::logOf({record, bad}));
  RunResult r = tallysum(november({"invoice", "--use", "BUDGET", "--number", "7"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  size_t start = 0;
  while (start < r.output.size()) {
    const size_t end = r.output.find('\n', start);
    EXPECT_LE(end - start, 80u) << r.output.substr(start, end - start);
    start = end + 1;
  }
  // The comment goes on under its own column: 10 for the date, 8 for the name and a blank after
  // each make the 20.
  for (const std::string& line :
       {std::string(30, 'A') + "\n" + std::string(60, 'B') + "\n" + std::string(80, 'C') + "\n" +
            std::string(20, 'C') + "\n",
        "    " + std::string(50, 'D') + "\n    " + std::string(50, 'E') + "\n",
        std::string("Ann      one two three four five six    1:00:00"),
        std::string("\n") + std::string(20, ' ') + "seven\n", std::string("\n1 entry. SHA-256")})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  // The comment's column is 31 wide here: "seven" is not cut.
  EXPECT_EQ(r.output.find("seve\n"), std::string::npos) << r.output;

  // Accepted as it is, the newline would let a number put a line of its own, here a false total,
  // on the bill.
  r = tallysum(november({"invoice", "--use", "BUDGET", "--number", "7\nTOTAL 0.00"}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output,
            "tallysum: invoice: --number takes one line of text, without control characters\n");

  // The period runs to the end of December because 2026-11-31 sorts after 2026-11-30, so
  // november() would leave the entry out.
  r = tallysum(
      {"invoice", "--use", "CAD", "--from", "2026-11-01", "--to", "2026-12-31", "--number", "8"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.rfind("tallysum: invoice: warning: Bob's entry of 2026-11-31 09:00:00 has a "
                           "log-on stamp that does not exist; billed as logged\n",
                           0),
            0u)
      << r.output;
}

// In the PDF no two words overlap: a long sender line beside a long number
// in the head, the payment details under the totals.
TEST_F(InvoiceTest, NoTwoWordsOfThePdfOverlap) {
  std::string rates = kRates;
  rates += "from \"A very long sender line of the consulting firm with its full legal name\"\n";
  // These fields bring the payment details onto the bill, and the 14 days from the fixed clock
  // give the due date of 2027-01-03.
  rates += "seller iban DE02120300000000202051\nseller vat DE123456789\nseller days 14\n";
  suite.write("LOGS.RAT", bytes(rates));
  const RunResult r =
      tallysum(november({"invoice", "--use", "BUDGET", "--number",
                         "2026-BUDGET-OFFICE-NOVEMBER-000041-FINAL", "-o", "invoice.pdf"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // With -bbox pdftotext writes each word with the corners of its rectangle in points, in the
  // order the pattern below reads them.
  const std::string boxes = shell("pdftotext -bbox " + path("invoice.pdf") + " -");
  struct Box {
    double x0, y0, x1, y1;
    std::string word;
  };
  std::vector<Box> words;
  const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
       it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     std::stod((*it)[4]), (*it)[5]});
  // Without this a pattern that matched nothing would leave no pairs to compare and the test would
  // pass unseen.
  ASSERT_GT(words.size(), 50u);
  for (size_t i = 0; i < words.size(); ++i)
    for (size_t j = i + 1; j < words.size(); ++j) {
      // Two rectangles overlap when they do so in both directions. Half a point is allowed for, so
      // words that merely touch do not count: one ending at 100.3 and one starting at 100.0 pass,
      // as 100.0 is not below 99.8.
      const Box &a = words[i], &b = words[j];
      const bool overlap =
          a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
      EXPECT_FALSE(overlap) << a.word << " and " << b.word;
    }
  // "Page 1 of 1" matters to the check above as well: positions start anew on each page, so words
  // of different pages would seem to overlap. The IBAN is printed in groups of four.
  const std::string text = shell("pdftotext -layout " + path("invoice.pdf") + " -");
  for (const char* part : {"Page 1 of 1", "Due: 2027-01-03", "Bank transfer to IBAN DE02 1203",
                           "Our VAT ID: DE123456789", "Payable within 14 days"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace
