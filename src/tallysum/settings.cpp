#include "tallysum/settings.h"

#include "platform/shared_suite.h"

namespace tallysum {

TotalsSettings defaultSettings(int currentYear) {
  TotalsSettings s;
  static_cast<logs::Selection&>(s) = logs::defaultSelection(currentYear);
  // A shared suite's ledger is in its data directory, beside the programs.
  if (platform::sharedSuite().shared)
    s.logFileName = std::string(platform::suiteFileName(platform::SuiteRole::sharedData)) + "\\" +
                    std::string(kDefaultLogFile);
  return s;
}

}  // namespace tallysum
