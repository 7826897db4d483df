// A summary as a bar chart: one horizontal bar per group, scaled so that the
// largest group fills the width, with its time and hours beside it.
#pragma once
#include <string>

#include "billing/summary.h"

namespace billing {

// columns: the width to fill (the terminal's, or 80). With utf8 the bars are
// block characters with eighths in the last cell; without it, '#' per cell.
void writeSummaryChart(std::string& out, const SummaryResult& result, int columns, bool utf8);

// The bar for value of most, in cells of eighths: whole blocks and one
// partial block, or '#' rounded to whole cells.
std::string chartBar(int64_t value, int64_t most, int cells, bool utf8);

}  // namespace billing
