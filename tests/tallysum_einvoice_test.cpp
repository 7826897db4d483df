// E-invoices: tallysum invoice --format xrechnung and cii as a user runs
// them, each file put through the receiving side's own rules (the EN 16931
// schema and Schematron, the XRechnung 3.0 rules) by shared/einvoice/check
// beside the checkout; without it those tests are skipped. What the rules
// would refuse the program refuses itself, naming it, and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Options;
using harness::RunResult;
using harness::Suite;
namespace fs = std::filesystem;

// The checker, in shared/ beside the checkout or beside its folder (a
// worktree of the checkout's folder); empty when neither has it.
std::string checker() {
  // Normalized first because parent_path only strips the last component of the text: with a ".."
  // left in the path it would not give the real parent folder.
  const fs::path source = fs::path(TALLIX_SOURCE_DIR).lexically_normal();
  // The nearer folder is tried first, so a check beside the checkout wins over one a level further
  // up.
  for (const fs::path& up : {source.parent_path(), source.parent_path().parent_path()}) {
    const fs::path check = up / "shared" / "einvoice" / "check";
    if (fs::exists(check)) return check.string();
  }
  // The empty string is the sign for "no checker": SKIP_WITHOUT_CHECKER and the test of two uses
  // both ask empty() before check() builds a command from the path.
  return {};
}

// All the tests here start from this one file, and the last one compares it with the manual, so a
// changed rate, customer field or number of days to pay shows up in the amounts and dates they
// expect.
std::string exampleRates() {
  return (fs::path(TALLIX_SOURCE_DIR) / "doc" / "examples" / "LOGS.RAT").string();
}

// Each char becomes the byte of the same bits, so UTF-8 text goes through unchanged even where
// char is signed.
std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Entries of November 2026: accented names, one of no time (billed 0.00),
// one of the school's.
std::vector<uint8_t> monthLog() {
  using harness::makeRecord;
  using harness::stampedOff;
  const records::LogRecord entries[] = {
      stampedOff(makeRecord("Ann", "BUDGET", "Haushalt \"Q4\" & <Abschluss>", 3, 11, 2026, 9, 0, 0),
                 3, 11, 2026, 11, 30, 9),
      stampedOff(makeRecord("M\x81ller", "BUDGET",
                            "\x9A"
                            "berstunden \x85 la carte",
                            4, 11, 2026, 14, 0, 0),
                 4, 11, 2026, 14, 0, 1),
      stampedOff(makeRecord("J\x94rg", "BUDGET", "", 5, 11, 2026, 12, 0, 0), 5, 11, 2026, 12, 0, 0),
      stampedOff(makeRecord("Bob", "BUDGET", "", 12, 11, 2026, 8, 0, 0), 12, 11, 2026, 16, 0, 0),
      stampedOff(makeRecord("Carol", "SCHOOL", "Kurs", 13, 11, 2026, 8, 0, 0), 13, 11, 2026, 9, 40,
                 0),
  };
  return harness::logOf(entries);
}

class EInvoiceTest : public testing::Test {
 protected:
  // Only the log is written here, no LOGS.RAT: each invoice names its rates by --rates-file. A
  // test that needs other entries writes LOGS.PRM again over this one.
  void SetUp() override { suite.write("LOGS.PRM", monthLog()); }
  // The clock is fixed because the invoice's date comes from it, and the due date with it:
  // 2026-12-20 and 30 days give the 20270119 looked for in the example's XML.
  RunResult tallysum(std::vector<std::string> args) {
    Options o;
    o.args = std::move(args);
    o.clock = "2026-12-20 10:00:00";
    o.env = {{"LC_ALL", "C.UTF-8"}};
    return suite.run("tallysum", "", o);
  }
  // The month's invoice of a use, by a rates file, to out.
  RunResult invoice(const std::string& use, const std::string& rates, const std::string& format,
                    const std::string& out, std::vector<std::string> more = {}) {
    // The options in more come last, after -o. A further --use there adds a second use to the one
    // given here, which stays the first.
    std::vector<std::string> args = {"invoice",
                                     "--use",
                                     use,
                                     "--from",
                                     "2026-11-01",
                                     "--to",
                                     "2026-11-30",
                                     "--rates-file",
                                     rates,
                                     "--format",
                                     format,
                                     "-o",
                                     (suite.dir / out).string()};
    args.insert(args.end(), more.begin(), more.end());
    return tallysum(args);
  }
  // check's verdict on a file of the suite directory, its output beside.
  int check(const std::string& name, bool xrechnung, std::string& output) {
    // The command goes through a shell, so both paths are quoted. Standard error is joined to
    // standard output, so that whatever check reports reaches the failure message.
    std::string command = harness::shellQuoted(checker()) + " " +
                          harness::shellQuoted((suite.dir / name).string()) +
                          (xrechnung ? " --xrechnung" : "") + " 2>&1";
    output.clear();
    FILE* p = popen(command.c_str(), "r");
    // A checker that could not be started gives -1, which is neither the 0 of an accepted file nor
    // the 1 of a refused one, so no expectation mistakes it for a verdict.
    if (p == nullptr) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    // Closed only after reading to the end: a checker still writing into a closed pipe would be
    // killed by SIGPIPE and its verdict lost.
    const int status = pclose(p);
    // The exit code has a meaning only when the process ended by itself; one ended by a signal
    // counts as -1 like one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // EXPECT rather than ASSERT, so that one refused file does not keep the caller from looking at
  // the next. The checker's output names the broken rule in the failure.
  void expectAccepted(const std::string& name, bool xrechnung) {
    std::string output;
    EXPECT_EQ(check(name, xrechnung, output), 0) << name << ":\n" << output;
  }
  std::string file(const std::string& name) {
    const std::vector<uint8_t> b = suite.read(name);
    return std::string(b.begin(), b.end());
  }

  // Made anew for each test, as googletest builds a fixture object per test, so no file of one
  // test is there for another to find.
  Suite suite;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on.
#define SKIP_WITHOUT_CHECKER() \
  if (checker().empty()) GTEST_SKIP() << "no shared/einvoice/check beside the checkout"

// The documented example as it stands: the public office's XRechnung and
// the same as plain EN 16931; the school, exempt from VAT, likewise.
TEST_F(EInvoiceTest, TheExampleRatesMakeInvoicesTheRulesAccept) {
  SKIP_WITHOUT_CHECKER();
  struct Case {
    std::string use, format, out;
  };
  // Each case has an output name of its own, since budget.xml and school.xml are read again after
  // the loop.
  const Case cases[] = {{"BUDGET", "xrechnung", "budget.xml"},
                        {"BUDGET", "cii", "budget-cii.xml"},
                        {"SCHOOL", "xrechnung", "school.xml"},
                        {"SCHOOL", "cii", "school-cii.xml"}};
  for (const Case& c : cases) {
    const RunResult r = invoice(c.use, exampleRates(), c.format, c.out, {"--number", "2026-041"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Silence is part of what is tested: with a number given there is nothing to warn of, not even
    // for J\x94rg's entry, whose log-off equals its log-on and does not precede it.
    EXPECT_EQ(r.output, "");
    expectAccepted(c.out, c.format == "xrechnung");
  }
  // Ann's 2:30:09 is billed as 2:36:00, hence a quantity of 2.6 hours. The VAT is taken once on
  // the net total: 19% of 949.55 is 180.4145, rounded to 180.41. The comment's quotes, ampersand
  // and angle brackets must arrive escaped, or the file would not be well-formed XML.
  const std::string budget = file("budget.xml");
  // Ann 2:36 x 95.50 = 248.30, Muller 0:15 x 85 = 21.25, Jorg 0.00, Bob
  // 8:00 x 85 = 680.00: 949.55, VAT 180.41, 1129.96; J\x94rg as UTF-8.
  for (const char* part : {"<ram:GrandTotalAmount>1129.96</ram:GrandTotalAmount>",
                           "<ram:TaxTotalAmount currencyID=\"EUR\">180.41</ram:TaxTotalAmount>",
                           "<ram:LineTotalAmount>0.00</ram:LineTotalAmount>",
                           "<ram:BilledQuantity unitCode=\"HUR\">2.6</ram:BilledQuantity>",
                           "J\u00F6rg", "Haushalt &quot;Q4&quot; &amp; &lt;Abschluss&gt;",
                           "<ram:BuyerReference>04011000-12345-67</ram:BuyerReference>",
                           "<ram:IBANID>DE02120300000000202051</ram:IBANID>",
                           "<udt:DateTimeString format=\"102\">20270119</udt:DateTimeString>"})
    EXPECT_NE(budget.find(part), std::string::npos) << part;
  // Category E is the code for exempt from VAT, so the grand total is the net amount with nothing
  // added.
  const std::string school = file("school.xml");
  EXPECT_NE(school.find("<ram:CategoryCode>E</ram:CategoryCode>"), std::string::npos);
  EXPECT_NE(school.find("<ram:GrandTotalAmount>102.00</ram:GrandTotalAmount>"), std::string::npos);

  // The checker is no formality: a grand total one cent off fails it.
  std::string wrong = budget;
  // The text must be there to be replaced: with find giving npos, replace would throw. The opening
  // tag is part of it, so no other element holding the same figure is altered.
  const std::string total = "<ram:GrandTotalAmount>1129.96<";
  wrong.replace(wrong.find(total), total.size(), "<ram:GrandTotalAmount>1129.97<");
  suite.write("wrong.xml", bytes(wrong));
  std::string output;
  // Exactly 1 is asked for, as any other code could mean that the checker did not run. BR-CO-15 is
  // the rule that the total with VAT equals the total without it plus the VAT: 949.55 and 180.41
  // make 1129.96, not 1129.97.
  EXPECT_EQ(check("wrong.xml", true, output), 1) << output;
  EXPECT_NE(output.find("BR-CO-15"), std::string::npos) << output;
}

// One entry and a thousand; a customer abroad billed by reverse charge; a
// customer whose every entry bills nothing.
TEST_F(EInvoiceTest, OneEntryAThousandAndReverseCharge) {
  SKIP_WITHOUT_CHECKER();
  // The new customers are added to the example's text, so BUDGET keeps its fields and rates and
  // one file serves all three invoices below. The example has to end in a newline, or the first
  // added line would join its last.
  std::string rates = harness::readText(exampleRates());
  rates +=
      "customer LYON name \"Soci\u00E9t\u00E9 G\u00E9n\u00E9rale d'\u00C9tudes\"\n"
      "customer LYON street \"12 rue de la R\u00E9publique\"\n"
      "customer LYON postcode 69002\n"
      "customer LYON city Lyon\n"
      "customer LYON country FR\n"
      "customer LYON vat FR40303265045\n"
      "customer LYON email factures@sge.example\n"
      "customer LYON reference PO-7781\n"
      "customer LYON reverse-charge\n"
      "rate LYON * 120\n"
      "customer IDLE name \"Idle Ltd\"\n"
      "customer IDLE postcode 10117\n"
      "customer IDLE city Berlin\n"
      "customer IDLE country DE\n"
      "customer IDLE email idle@idle.example\n"
      "customer IDLE reference 991-1-1\n"
      "rate IDLE * 50\n";
  suite.write("more.rat", bytes(rates));
  const std::string more = (suite.dir / "more.rat").string();

  std::vector<records::LogRecord> entries;
  entries.push_back(harness::stampedOff(
      harness::makeRecord("\x90mile", "LYON", "Audit \x82t\x82", 2, 11, 2026, 9, 0, 0), 2, 11, 2026,
      10, 7, 13));
  entries.push_back(harness::makeRecord("Ida", "IDLE", "", 2, 11, 2026, 9, 0, 0));  // no log-off
  for (int i = 0; i < 1000; ++i) {
    // Days stay within 1 to 30 and minutes within 0 to 59, so every stamp exists and falls in
    // November. Both repeat after 60 entries, so many entries share a log-on stamp and must still
    // each get a line.
    const int day = i % 30 + 1, minute = i % 60;
    // The time worked runs from nothing (i = 0: 9:00:00 to 9:00:00) to 3:00:49 (i = 99), so the
    // big invoice mixes lines of 0.00 with others of uneven seconds.
    entries.push_back(harness::stampedOff(harness::makeRecord(i % 3 ? "Ann" : "M\x81ller", "BUDGET",
                                                              i % 5 ? ""
                                                                    : "Pr\x81"
                                                                      "fung",
                                                              day, 11, 2026, 9, minute, 0),
                                          day, 11, 2026, 9 + i % 4, minute, i % 50));
  }
  suite.write("LOGS.PRM", harness::logOf(entries));
  // AE is the category code for reverse charge: the customer accounts for the VAT, not the seller.
  const RunResult lyon = invoice("LYON", more, "xrechnung", "lyon.xml", {"--number", "F-1"});
  ASSERT_EQ(lyon.exitCode, 0) << lyon.output;
  expectAccepted("lyon.xml", true);
  EXPECT_NE(file("lyon.xml").find("<ram:CategoryCode>AE</ram:CategoryCode>"), std::string::npos);
  // Ida never logged off, so there is no time to bill, yet the invoice is still written and must
  // pass the rules with nothing due.
  const RunResult idle = invoice("IDLE", more, "xrechnung", "idle.xml", {"--number", "I-1"});
  ASSERT_EQ(idle.exitCode, 0) << idle.output;
  expectAccepted("idle.xml", true);
  EXPECT_NE(file("idle.xml").find("<ram:DuePayableAmount>0.00</ram:DuePayableAmount>"),
            std::string::npos);
  const RunResult big = invoice("BUDGET", more, "xrechnung", "big.xml", {"--number", "B-1"});
  ASSERT_EQ(big.exitCode, 0) << big.output;
  expectAccepted("big.xml", true);
  const std::string xml = file("big.xml");
  EXPECT_NE(xml.find("<ram:LineID>1000</ram:LineID>"), std::string::npos);
}

// What the rules would refuse is refused by the program, naming what to
// give, and nothing is written.
TEST_F(EInvoiceTest, AnOmissionIsRefusedBeforeAnythingIsWritten) {
  const std::string example = harness::readText(exampleRates());
  ASSERT_FALSE(example.empty());
  // Gives the example less every line that starts with the prefix; "seller iban" takes out the
  // account and leaves the other seller lines. The result ends in a newline whenever a line is
  // left, which the currency case below needs to add its own line.
  const auto without = [&](const std::string& prefix) {
    std::string text, line;
    size_t at = 0;
    while (at < example.size()) {
      size_t end = example.find('\n', at);
      // A last line without a newline ends at the end of the text, so it is not lost.
      if (end == std::string::npos) end = example.size();
      line = example.substr(at, end - at);
      // rfind from position 0 can match only at the very start of the line, so a prefix found
      // further along does not drop it.
      if (line.rfind(prefix, 0) != 0) text += line + "\n";
      at = end + 1;
    }
    return text;
  };
  struct Case {
    std::string rates;
    std::vector<std::string> more;
    std::string format, missing;
  };
  // Each case spoils one thing only, so the message must name just that. The number is given in
  // all but the last case, where it is what is missing.
  const Case cases[] = {
      {without("customer BUDGET reference"),
       {"--number", "1"},
       "xrechnung",
       "customer BUDGET reference: the customer's buyer reference (Leitweg-ID)"},
      {without("seller iban"), {"--number", "1"}, "cii", "seller iban: the account to pay into"},
      {without("seller phone"), {"--number", "1"}, "xrechnung", "seller phone"},
      {without("seller days"),
       {"--number", "1"},
       "xrechnung",
       "seller days (or customer USE days): the days to pay in"},
      {without("tax"),
       {"--number", "1"},
       "cii",
       "tax RATE% (or customer BUDGET exempt REASON, or customer BUDGET reverse-charge)"},
      {example + "decimals 3\n",
       {"--number", "1"},
       "xrechnung",
       "decimals 2: an e-invoice's amounts have two decimals, not 3"},
      {without("currency") + "currency \u20AC\n",
       {"--number", "1"},
       "cii",
       "currency as an ISO 4217 code such as EUR, not '\u20AC'"},
      {example, {}, "xrechnung", "--number: the invoice's number"},
  };
  for (const Case& c : cases) {
    suite.write("case.rat", bytes(c.rates));
    const RunResult r =
        invoice("BUDGET", (suite.dir / "case.rat").string(), c.format, "out.xml", c.more);
    EXPECT_EQ(r.exitCode, 1) << c.missing << ": " << r.output;
    // The output must begin with this sentence; what is missing is looked for separately, anywhere
    // in it.
    EXPECT_EQ(r.output.rfind("tallysum: invoice: not an e-invoice the receiver's rules accept; "
                             "it needs ",
                             0),
              0u)
        << r.output;
    EXPECT_NE(r.output.find(c.missing), std::string::npos) << r.output;
    // All cases share the name out.xml, so a file left by an earlier case would also fail the
    // later ones.
    EXPECT_FALSE(suite.exists("out.xml")) << c.missing;
  }
  // A plain rates file of before names everything an e-invoice lacks.
  suite.write("plain.rat", bytes("currency EUR\ntax 19%\nrate * * 60\n"));
  // All that is missing comes in a single run, so a user need not repair the file one refusal at a
  // time.
  const RunResult r = invoice("BUDGET", (suite.dir / "plain.rat").string(), "xrechnung", "out.xml",
                              {"--number", "1"});
  EXPECT_EQ(r.exitCode, 1);
  for (const char* missing : {"seller name", "seller vat", "customer BUDGET name",
                              "customer BUDGET postcode", "seller contact"})
    EXPECT_NE(r.output.find(missing), std::string::npos) << missing << ": " << r.output;
  EXPECT_FALSE(suite.exists("out.xml"));
}

// The XML and the printed bills of one invoice give the same amounts, line
// by line and in the totals, to the cent.
TEST_F(EInvoiceTest, TheXmlAndThePrintedBillAgree) {
  // The same log, rates and number go into three formats. No checker is needed, so this test runs
  // everywhere pdftotext does.
  ASSERT_EQ(invoice("BUDGET", exampleRates(), "xrechnung", "b.xml", {"--number", "7"}).exitCode, 0);
  const RunResult text = invoice("BUDGET", exampleRates(), "text", "b.txt", {"--number", "7"});
  ASSERT_EQ(text.exitCode, 0) << text.output;
  ASSERT_EQ(invoice("BUDGET", exampleRates(), "pdf", "b.pdf", {"--number", "7"}).exitCode, 0);
  const std::string xml = file("b.xml");
  std::string pdf;
  {
    FILE* p =
        popen(("pdftotext -layout " + harness::shellQuoted((suite.dir / "b.pdf").string()) + " -")
                  .c_str(),
              "r");
    ASSERT_NE(p, nullptr);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) pdf.append(buffer, n);
    // The shell gives 127 when pdftotext is not installed, so that fails here and not as a
    // puzzling difference of amounts.
    ASSERT_EQ(pclose(p), 0);
  }
  // The lines' amounts: the XML's in order, and the last figure of each row
  // of a printed bill (its thousands separators dropped).
  std::vector<std::string> lines;
  // The line's own summation element is part of the pattern because the totals of a CII invoice
  // hold a LineTotalAmount too, which would otherwise count as a fifth line.
  const std::regex line(
      "<ram:SpecifiedTradeSettlementLineMonetarySummation>\\s*"
      "<ram:LineTotalAmount>([0-9.]+)<");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), line); it != std::sregex_iterator();
       ++it)
    lines.push_back((*it)[1]);
  ASSERT_EQ(lines.size(), 4u);
  const std::string txt = file("b.txt");
  // The cast gives both pointers one type, which the braced list needs: pdf is not const and txt
  // is.
  for (const std::string* bill : {static_cast<const std::string*>(&pdf), &txt}) {
    std::vector<std::string> rows;
    // The greedy middle part runs to the last figure of the row, past the times and the rate. The
    // newline at the end is only looked at, not consumed, since the next row's match has to begin
    // with it; consumed, every second row would be missed.
    const std::regex row("(^|\\n) *2026-11-[0-9][0-9] .* ([0-9,]+\\.[0-9][0-9]) *(?=\\n)");
    for (auto it = std::sregex_iterator(bill->begin(), bill->end(), row);
         it != std::sregex_iterator(); ++it) {
      std::string amount = (*it)[2];
      amount.erase(std::remove(amount.begin(), amount.end(), ','), amount.end());
      rows.push_back(amount);
    }
    // Comparing whole vectors checks the number of rows and their order as well as each amount.
    EXPECT_EQ(rows, lines) << *bill;
    for (const char* amount : {"949.55", "180.41", "1,129.96"})
      EXPECT_NE(bill->find(amount), std::string::npos) << amount << "\n" << *bill;
  }
  // The angle brackets make the figure the whole content of an element, so 1949.55 would not pass
  // for 949.55.
  for (const char* amount : {">949.55<", ">180.41<", ">1129.96<"})
    EXPECT_NE(xml.find(amount), std::string::npos) << amount;
}

// One customer's two uses on one bill, under the first one's fields: every
// entry of both, each line named by its own use, the VAT on the sum.
TEST_F(EInvoiceTest, TwoUsesOfOneCustomerOnOneBill) {
  // BUDGET comes first from invoice(), so its reference and its VAT apply to the whole bill.
  // SCHOOL's exemption does not carry over: 19% of 1051.55 is 199.7945, hence 199.79.
  const std::vector<std::string> both = {"--use", "SCHOOL", "--number", "2026-050"};
  RunResult r = invoice("BUDGET", exampleRates(), "text", "both.txt", both);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string text = file("both.txt");
  // 949.55 of BUDGET and 102.00 of SCHOOL: 1051.55, VAT 199.79, 1251.34.
  for (const char* part :
       {"Use: BUDGET, SCHOOL   Period:", "Net total EUR 1,051.55\n", "VAT 19% EUR   199.79\n",
        "Gross total due EUR 1,251.34\n", "Your reference: 04011000-12345-67\n", "5 entries."})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  r = invoice("BUDGET", exampleRates(), "csv", "both.csv", both);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(file("both.csv").find("2026-050,2026-11-13,SCHOOL,Carol,Kurs,"), std::string::npos)
      << file("both.csv");
  r = invoice("BUDGET", exampleRates(), "xrechnung", "both.xml", both);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string xml = file("both.xml");
  EXPECT_NE(xml.find("<ram:Name>Computer use SCHOOL, Carol, 2026-11-13</ram:Name>"),
            std::string::npos);
  EXPECT_NE(xml.find("<ram:GrandTotalAmount>1251.34</ram:GrandTotalAmount>"), std::string::npos);
  // Only this step needs the checker, so the test goes on without it instead of being skipped.
  if (!checker().empty()) expectAccepted("both.xml", true);
  // The digest of the same selection is the bill's.
  r = tallysum({"invoice", "--use", "BUDGET", "--use", "SCHOOL", "--from", "2026-11-01", "--to",
                "2026-11-30", "--digest"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(text.find(r.output), std::string::npos) << r.output;
}

// The worked example of tallix(5) is the example file, line for line.
TEST_F(EInvoiceTest, TheManualShowsTheExampleFile) {
  std::string manual = harness::readText(fs::path(TALLIX_SOURCE_DIR) / "doc" / "tallix.5");
  ASSERT_FALSE(manual.empty());
  // The order matters for the last pair: \e yields a bare backslash, and if it came first, a "\e-"
  // would turn into "\-" and then lose its backslash to the first pair.
  const std::pair<const char*, const char*> kEscapes[] = {{"\\-", "-"},        {"\\(ss", "\u00DF"},
                                                          {"\\(:u", "\u00FC"}, {"\\(:o", "\u00F6"},
                                                          {"\\(:U", "\u00DC"}, {"\\e", "\\"}};
  // The search goes on behind the text just put in, so a replacement is never read as the start of
  // another escape.
  for (const auto& [escape, text] : kEscapes)
    for (size_t at = manual.find(escape); at != std::string::npos;
         at = manual.find(escape, at + std::strlen(text)))
      manual.replace(at, std::strlen(escape), text);
  const std::string example = harness::readText(exampleRates());
  ASSERT_FALSE(example.empty());
  // The newlines on both sides make the example's first line match only as a whole line, not as
  // part of a sentence in the manual.
  const size_t first = manual.find("\n" + example.substr(0, example.find('\n') + 1));
  ASSERT_NE(first, std::string::npos) << "the example's first line";
  // The match began at the newline before the example, hence the one added. A manual that ends too
  // soon gives a shorter text, which then differs.
  EXPECT_EQ(manual.substr(first + 1, example.size()), example);
}

}  // namespace
