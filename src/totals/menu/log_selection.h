// The choice of the log file and the listing of a drive's log files.
#pragma once

namespace totals::menu {

void useDefaultLogFile();  // "Logs.prm"
void chooseLogFile();
// The ".prm" files of the current directory of a drive, in pages.
void listLogFiles(char drive);

}  // namespace totals::menu
