// The menu's report and drive actions: a report to the screen, the printer
// or a file, the output type, the DIF export, the drive and path prompts.
#pragma once

namespace totals::menu {

void reportToScreen();
void reportToPrinter();
void reportToFile();
void chooseShortOutput();
void chooseLongOutput();
void exportDif();
void changeDrive();
void changePath();

}  // namespace totals::menu
