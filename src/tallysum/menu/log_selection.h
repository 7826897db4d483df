// The choice of the log file, of the drive and path, and the listing of
// a drive's log files.
#pragma once

#include "tallysum/settings.h"

namespace tallysum::menu {

void useDefaultLogFile(TotalsSettings& settings);  // "Logs.prm"
void chooseLogFile(TotalsSettings& settings);
// The drive and path prompts, for later file operations.
void changeDrive(TotalsSettings& settings);
void changePath(TotalsSettings& settings);
// The ".prm" files of the current directory of a drive, in pages.
void listLogFiles(const TotalsSettings& settings, char drive);

}  // namespace tallysum::menu
