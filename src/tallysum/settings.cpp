#include "tallysum/settings.h"

namespace tallysum {

TotalsSettings defaultSettings(int currentYear) {
  TotalsSettings s;
  static_cast<logs::Selection&>(s) = logs::defaultSelection(currentYear);
  return s;
}

TotalsSettings& totalsSettings() {
  static TotalsSettings settings;
  return settings;
}

}  // namespace tallysum
