// tallysum summary: the report's options with --by KEY[,KEY...] and --chart,
// the groups written as aligned text, a chart or CSV.
#pragma once
#include "tallysum/batch.h"

namespace tallysum {

int runSummaryCommand(int argc, char** argv);
// The summary's part of tallysum's --help, ending with a line end.
const char* summaryUsageText();

}  // namespace tallysum
