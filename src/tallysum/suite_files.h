// The report targets TALLYSUM refuses, each with its reason: the log being
// read, the suite's own files (the table of platform/suite_table.h) and
// their work files, a directory, a FIFO that nobody reads.
#pragma once
#include <string>

#include "logs/scan.h"

namespace tallysum {

// Why a report may not be written to hostPath ("is the log being read",
// "is one of TALLIX's own files", "is a directory", "nobody reads FIFO X");
// empty when it may. Also under another name or path.
std::string targetRefusal(const std::string& hostPath, const logs::RecordSource& source);
// "nobody reads FIFO X" when that is why the target could not be opened;
// empty otherwise.
std::string fifoWithoutReader(const std::string& hostPath, int dosError);

}  // namespace tallysum
