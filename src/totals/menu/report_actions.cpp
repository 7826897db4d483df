/*
 * The two output choices store the short or long report type in the shared settings, where the
 * status panel reads it when drawn.
 */
#include "totals/menu/report_actions.h"

#include "totals/menu/engine_api.h"

namespace totals::menu {

void chooseShortOutput() { totalsSettings().outputType = OutputType::shortReport; }
void chooseLongOutput() { totalsSettings().outputType = OutputType::longReport; }

// WIP until the report writers land
void reportToScreen() {}
void reportToPrinter() {}
void reportToFile() {}
void exportDif() {}
void changeDrive() {}
void changePath() {}

}  // namespace totals::menu
