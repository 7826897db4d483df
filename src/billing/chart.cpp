/*
 * Turns a finished summary into text lines of label, bar and figures. One pass over the groups
 * measures the key columns, the next builds the lines and finds the largest time, and the last
 * loop writes them once the widths are known. Bars come from chartBar, which counts in eighths of
 * a cell.
 */
#include "billing/chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace billing {

namespace {
// U+2588 full block, then U+2589 (seven eighths) down to U+258F (one eighth).
constexpr const char* kEighths[8] = {"",       "\u258F", "\u258E", "\u258D",
                                     "\u258C", "\u258B", "\u258A", "\u2589"};
constexpr const char* kFullBlock = "\u2588";
constexpr int kNarrowestBar = 10;

struct ChartLine {
  std::string label;  // code page 437
  std::string hms, hours;
  int64_t seconds = 0;
  bool bar = true;
};
}  // namespace

std::string chartBar(int64_t value, int64_t most, int cells, bool utf8) {
  std::string bar;
  if (most <= 0 || value <= 0 || cells <= 0) return bar;
  // 55 of 100 in 10 cells gives 44 eighths: five full blocks and index 4, the half block, or (44 +
  // 4) / 8 = 6 hashes.
  const auto eighths = static_cast<int64_t>(
      std::llround(static_cast<double>(value) / static_cast<double>(most) * cells * 8));
  if (!utf8) {
    bar.assign(static_cast<size_t>((eighths + 4) / 8), '#');
    return bar;
  }
  for (int64_t i = 0; i < eighths / 8; ++i) bar += kFullBlock;
  bar += kEighths[eighths % 8];
  return bar;
}

void writeSummaryChart(std::string& out, const SummaryResult& result, int columns, bool utf8) {
  std::vector<ChartLine> lines;
  // The keys in columns, as in the table.
  size_t keyWidths[5] = {};
  for (const SummaryGroup& g : result.groups)
    for (int i = 0; i < result.keys.count; ++i)
      keyWidths[i] = std::max(keyWidths[i], groupKeyText(g.key, result.keys.list[i]).size());
  int64_t most = 0;
  for (const SummaryGroup& g : result.groups) {
    ChartLine line;
    for (int i = 0; i < result.keys.count; ++i) {
      const std::string text = groupKeyText(g.key, result.keys.list[i]);
      line.label += text;
      if (i + 1 < result.keys.count) line.label.append(keyWidths[i] - text.size() + 2, ' ');
    }
    line.seconds = g.seconds;
    line.hms = reports::formatHms(g.seconds);
    line.hours = reports::formatHours(g.seconds, 2);
    most = std::max(most, g.seconds);
    lines.push_back(line);
  }
  ChartLine total;
  total.label = "TOTAL";
  total.hms = reports::formatHms(result.seconds);
  total.hours = reports::formatHours(result.seconds, 2);
  // The total gets no bar and is not counted in most, which would otherwise shrink the groups'
  // bars.
  total.bar = false;
  lines.push_back(total);

  size_t labelWidth = 0, hmsWidth = 0, hoursWidth = 0;
  for (const ChartLine& l : lines) {
    labelWidth = std::max(labelWidth, l.label.size());
    hmsWidth = std::max(hmsWidth, l.hms.size());
    hoursWidth = std::max(hoursWidth, l.hours.size());
  }
  // "  9:00:00   9.00 h": each figure right-aligned in its own column.
  const size_t figureWidth = hmsWidth + 2 + hoursWidth + 2;
  // The 4 is the two gaps of two blanks around the bar: 50 columns, label 6 and figures 17 leave
  // 23 cells. A narrow terminal still gets 10, so lines may run past its width.
  const int cells =
      std::max(kNarrowestBar, columns - static_cast<int>(labelWidth + figureWidth) - 4);
  for (const ChartLine& l : lines) {
    std::string line;
    reports::appendCp437ForTerminal(line, l.label, utf8);
    // The label is code page 437, one byte per column, so its own size gives the padding, not that
    // of the converted text.
    line.append(labelWidth - l.label.size() + 2, ' ');
    const std::string bar = l.bar ? chartBar(l.seconds, most, cells, utf8) : std::string();
    // A block character is several bytes but one column.
    size_t barColumns = 0;
    for (unsigned char c : bar)
      if ((c & 0xC0) != 0x80) ++barColumns;
    line += bar;
    // No group exceeds most, so barColumns never passes cells and the unsigned subtraction cannot
    // wrap.
    line.append(static_cast<size_t>(cells) - barColumns + 2, ' ');
    line.append(hmsWidth - l.hms.size(), ' ');
    line += l.hms;
    line.append(hoursWidth - l.hours.size() + 2, ' ');
    line += l.hours;
    line += " h";
    out += line;
    out += '\n';
  }
}

}  // namespace billing
