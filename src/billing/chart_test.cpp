/*
 * Checks the bar's rounding on its own and then the text of whole charts. twoUses builds a small
 * summary through the key parser and the table, with times in the ratio 4 to 1, and the chart
 * tests render it at 50, 80 and 20 columns to cover the exact fill, the '#' form and the shortest
 * bar.
 */
#include "billing/chart.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace billing {
namespace {

std::string blocks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\u2588";
  return s;
}

// Display columns of a UTF-8 line: every character is one column here.
size_t columnsOf(const std::string& line) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character, so the three bytes of a full block count
  // once.
  for (unsigned char c : line)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

struct BarCase {
  int64_t value, most;
  int cells;
  bool utf8;
  std::string bar;
};

TEST(ChartTest, BarsInEighthsOrWholeHashes) {
  // The two forms can differ for one share: 1 of 100 shows as an eighth block, but (1 + 4) / 8
  // gives no hash.
  const BarCase cases[] = {
      {0, 100, 10, true, ""},
      {100, 0, 10, true, ""},
      {100, 100, 10, true, blocks(10)},
      {55, 100, 10, true, blocks(5) + "\u258C"},  // 5.5 cells: a half block
      {1, 100, 10, true, "\u258F"},               // 0.8 eighths round to one
      {99, 100, 10, true, blocks(9) + "\u2589"},  // 9.9 cells: seven eighths
      {7, 8, 1, true, "\u2589"},
      {100, 100, 10, false, std::string(10, '#')},
      {55, 100, 10, false, std::string(6, '#')},  // 5.5 cells round up
      {54, 100, 10, false, std::string(5, '#')},
      {1, 100, 10, false, ""},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << "/" << c.most << " utf8 " << c.utf8);
    EXPECT_EQ(chartBar(c.value, c.most, c.cells, c.utf8), c.bar);
  }
}

SummaryResult twoUses() {
  SummaryKeys keys;
  std::string error;
  EXPECT_TRUE(parseSummaryKeys("use", keys, error));
  SummaryTable table(keys);
  const uint8_t budget[8] = {'B', 'U', 'D', 'G', 'E', 'T', ' ', ' '};
  // Given in mixed case and padded with blanks; the charts below expect the label GAMES.
  const uint8_t games[8] = {'G', 'a', 'm', 'e', 's', ' ', ' ', ' '};
  table.add(budget, 8, budget, 8, 2026, 12, 1, 36000);  // 10 h
  table.add(games, 8, games, 8, 2026, 12, 2, 9000);     // 2.5 h
  return finishSummary(table, 50000);
}

TEST(ChartTest, LargestGroupFillsTheWidthFiguresAligned) {
  std::string out;
  writeSummaryChart(out, twoUses(), 50, true);
  // 50 columns: the label (6) and the figures (17), each with 2 blanks,
  // leave 23 cells; GAMES has a quarter of them, 5.75 cells.
  const std::string expected = "BUDGET  " + blocks(23) + "  10:00:00  10.00 h\n" + "GAMES   " +
                               blocks(5) + "\u258A" + std::string(17 + 2 + 1, ' ') +
                               "2:30:00   2.50 h\n" + "TOTAL   " + std::string(23 + 2, ' ') +
                               "12:30:00  12.50 h\n";
  EXPECT_EQ(out, expected);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(columnsOf(line), 50u) << line;
}

TEST(ChartTest, HashesWithoutUtf8AndAMinimumBarOnNarrowTerminals) {
  std::string out;
  writeSummaryChart(out, twoUses(), 80, false);
  std::istringstream lines(out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first, "BUDGET  " + std::string(53, '#') + "  10:00:00  10.00 h");
  // The bar has 80 - 23 - 4 = 53 cells. A quarter is 13.25, or 106 eighths, and (106 + 4) / 8
  // gives 13 hashes.
  EXPECT_EQ(second.substr(0, 8 + 13), "GAMES   " + std::string(13, '#'));
  EXPECT_EQ(second[8 + 13], ' ');
  EXPECT_EQ(second.size(), 80u);

  out.clear();
  // 20 - 23 - 4 is below zero, so the bar takes its minimum of 10 cells and the line grows to 37
  // columns.
  writeSummaryChart(out, twoUses(), 20, false);
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "BUDGET  " + std::string(10, '#') + "  10:00:00  10.00 h");
}

}  // namespace
}  // namespace billing
