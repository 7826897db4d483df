#include "tallysum/settings.h"

namespace totals {

TotalsSettings defaultSettings(int currentYear) {
  TotalsSettings s;
  static_cast<Selection&>(s) = defaultSelection(currentYear);
  return s;
}

TotalsSettings& totalsSettings() {
  static TotalsSettings settings;
  return settings;
}

}  // namespace totals
