// TALLYSUM's help pages and title screen: fixed text, one set of pages per
// help entry of the menus.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallysum/settings.h"

namespace tallysum::menu {

enum class HelpSet {
  general,
  file,
  options,
  totals,
  information,
  fileOps,
  getNameUses,
  examples,
  setSearch,
  getName,
  getUse,
  comment
};

struct HelpPage {
  std::string title;
  std::vector<std::string> lines;
};
struct HelpFrame {
  int x1, y1, x2, y2;  // the interior
};

HelpFrame helpFrame(HelpSet set);
// The pages of a set; the INFORMATION table reads the suite's files now.
std::vector<HelpPage> helpPages(HelpSet set);

void showHelpPages(HelpSet set);
void showTitleScreen(const TotalsSettings& settings);

// The rows of the INFORMATION table for the suite in directory (DOS form,
// with a final backslash): each file with its size, or "none" when absent.
std::vector<std::string> suiteFileRows(std::string_view directory);

}  // namespace tallysum::menu
