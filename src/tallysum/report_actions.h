// The report actions the menus start: a report to the screen (in pages),
// to the printer or to a file, the DIF export, and the layout choices.
// Each opens the log first, so that a log prompt answered with "EXIT"
// leaves every file as it was.
#pragma once
#include <string>

#include "logs/scan.h"
#include "tallysum/settings.h"

namespace tallysum {

void reportToScreen(TotalsSettings& settings);
void reportToPrinter(TotalsSettings& settings);
void reportToFile(TotalsSettings& settings);
void exportDif(TotalsSettings& settings);
void chooseShort(TotalsSettings& settings);
void chooseLong(TotalsSettings& settings);

// The log named by logFileName, with the file-not-found and new-path
// prompts until it opens; false when the person answered "EXIT".
bool openLogFile(const TotalsSettings& settings, logs::RecordSource& source);
// The typed file name; empty when nothing was typed.
std::string askOutputFileName();
// The error of a report or DIF file in a frame, until a key; then the
// screen is redrawn.
void showFileError(const TotalsSettings& settings, const std::string& name,
                   const std::string& problem);

}  // namespace tallysum
