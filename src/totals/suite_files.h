// The suite's own files, which no report, DIF or temporary file may replace.
#pragma once
#include <string>

#include "totals/scan.h"

namespace totals {

// Whether a report would write over the suite's files: a log being read,
// LOGS.PRM, LOGS.TMP (and its work file), LOGS.CNF, the journal LOGS.AUD,
// the lock or the clock file, or one of the suite's programs, also under
// another name or path.
bool refusedTarget(const std::string& hostPath, const RecordSource& source);

}  // namespace totals
