/*
 * Checks the problem list, the XML and the hour quantities of an e-invoice against figures worked
 * out by hand. The tests of the invoice start from one consistent invoice, change a field or two
 * of a copy and compare the problems reported as one string. The amounts are set directly instead
 * of being collected from a log, so a change to a line there means changing the totals with it.
 */
#include "billing/einvoice.h"

#include <gtest/gtest.h>

#include <string>

namespace billing {
namespace {

// A whole invoice of two lines, 10.00 and 2.50 net at 19%.
Invoice complete() {
  Invoice inv;
  inv.number = "2026-1";
  inv.currency = "EUR";
  inv.decimals = 2;
  inv.use = "BUDGET";
  inv.uses = {"BUDGET"};
  inv.from = 20261101;
  inv.to = 20261130;
  inv.payDays = 30;
  // Has to come after payDays: the due date is counted from it, and with the default of -1 due
  // would stay 0.
  setInvoiceDate(inv, 2026, 12, 20);
  inv.seller = {"Tallix GmbH",
                "Hauptstr. 1",
                "10115",
                "Berlin",
                "DE",
                "DE123456789",
                "a@tallix.example",
                "Jana",
                "+49 30 1",
                "DE02120300000000202051",
                "",
                "",
                -1,
                "",
                false};
  inv.buyer.name = "Office";
  inv.buyer.postcode = "13353";
  inv.buyer.city = "Berlin";
  inv.buyer.country = "DE";
  inv.buyer.email = "b@office.example";
  inv.buyer.reference = "04011000-1-2";
  inv.hasTax = true;
  inv.taxBasisPoints = 1900;
  InvoiceEntry a, b;
  // 3600 seconds at 10.00 an hour make 10.00, and 900 seconds, a quarter of that, make 2.50;
  // together they are the subtotal of 1250 below.
  a.billed = 3600, a.perHour = 1000, a.amount = 1000;
  b.billed = 900, b.perHour = 1000, b.amount = 250;
  inv.entries = {a, b};
  inv.subtotal = 1250;
  inv.tax = 238;  // 237.5 half up
  inv.total = 1488;
  return inv;
}

// One string for the whole list, so that a single comparison covers the number, the order and the
// wording of the problems, and a failing test prints them.
std::string joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& p : problems) text += p + "\n";
  return text;
}

TEST(EInvoiceTest, AWholeInvoiceHasNoProblemsAndItsDueDateIsCounted) {
  const Invoice inv = complete();
  EXPECT_EQ(joined(eInvoiceProblems(inv, EInvoiceKind::xrechnung)), "");
  EXPECT_EQ(inv.due, 20270119);  // 30 days on, across the year's end
  std::string xml;
  reports::ReportChannel channel(
      [](void* target, const char* bytes, size_t count) {
        static_cast<std::string*>(target)->append(bytes, count);
        return 0;
      },
      &xml);
  ASSERT_EQ(writeEInvoice(channel, inv, EInvoiceKind::xrechnung), 0);
  ASSERT_EQ(channel.flush(), 0);
  EXPECT_NE(xml.find("<ram:DuePayableAmount>14.88</ram:DuePayableAmount>"), std::string::npos);
  EXPECT_NE(xml.find("<ram:BilledQuantity unitCode=\"HUR\">0.25</ram:BilledQuantity>"),
            std::string::npos);
}

// Totals that do not follow from the lines are refused by the program, as
// the rules would refuse them, each named.
TEST(EInvoiceTest, AWrongTotalIsNamed) {
  struct Case {
    void (*plant)(Invoice&);
    const char* problem;
  };
  // The second case lowers the total along with the tax, so that 12.50 + 2.37 still gives 14.87
  // and the rate is the one thing wrong. The last two leave other sums off as well, yet the net
  // amount is expected to be the one problem named.
  const Case cases[] = {
      {[](Invoice& i) { i.total += 1; },
       "a total of 14.89 that is not the net amount plus the VAT, 14.88"},
      {[](Invoice& i) { i.tax -= 1, i.total -= 1; },
       "a VAT amount of 2.37 where the rate gives 2.38"},
      {[](Invoice& i) { i.subtotal += 100; },
       "a net amount of 13.50 that is not the sum of the lines, 12.50"},
      {[](Invoice& i) { i.entries[1].amount = 0; },
       "a net amount of 12.50 that is not the sum of the lines, 10.00"},
  };
  for (const Case& c : cases) {
    Invoice inv = complete();
    c.plant(inv);
    EXPECT_EQ(joined(eInvoiceProblems(inv, EInvoiceKind::cii)), std::string(c.problem) + "\n");
  }
}

// CII leaves out what only XRechnung asks for.
TEST(EInvoiceTest, XRechnungAsksForMoreThanEn16931) {
  Invoice inv = complete();
  inv.buyer.reference.clear();
  inv.seller.phone.clear();
  EXPECT_EQ(joined(eInvoiceProblems(inv, EInvoiceKind::cii)), "");
  EXPECT_EQ(joined(eInvoiceProblems(inv, EInvoiceKind::xrechnung)),
            "seller phone\n"
            "customer BUDGET reference: the customer's buyer reference (Leitweg-ID)\n");
}

TEST(EInvoiceTest, HoursAsAQuantity) {
  EXPECT_EQ(hoursQuantity(0), "0");
  EXPECT_EQ(hoursQuantity(3600), "1");
  EXPECT_EQ(hoursQuantity(9360), "2.6");
  EXPECT_EQ(hoursQuantity(900), "0.25");
  // 1 / 3600 is rounded at the fourth decimal, while the results above show that trailing zeros
  // are dropped.
  EXPECT_EQ(hoursQuantity(1), "0.0003");      // 0.000277... half up
  EXPECT_EQ(hoursQuantity(26047), "7.2353");  // 7.23527...
}

}  // namespace
}  // namespace billing
