// The choice of the log file, of the drive and path, and the listing of
// a drive's log files.
#pragma once

namespace tallysum::menu {

void useDefaultLogFile();  // "Logs.prm"
void chooseLogFile();
// The drive and path prompts, for later file operations.
void changeDrive();
void changePath();
// The ".prm" files of the current directory of a drive, in pages.
void listLogFiles(char drive);

}  // namespace tallysum::menu
