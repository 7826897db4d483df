#include "logs/selection.h"

namespace logs {

namespace {
constexpr std::array<std::string_view, kOptionCount> kOptionLabels = {
    "None Selected",
    "Names only",
    "Uses only",
    "Comment only",
    "Names AND Uses",
    "Names OR Uses",
    "Names AND Comment",
    "Names OR Comment",
    "Uses AND Comment",
    "Uses OR Comment",
    "Names AND Uses AND Comment",
    "Names AND Uses OR Comment",
    "Names OR Uses AND Comment",
    "Names OR Uses OR Comment",
};
}  // namespace

int32_t lastDayOfYear(int year) {
  return year * 10000 + 1231;
}

std::string_view optionLabel(int option) {
  if (option < 0 || option >= kOptionCount) return {};
  return kOptionLabels[static_cast<size_t>(option)];
}

Selection defaultSelection(int currentYear) {
  Selection s;
  // The end of the current year: a fixed year would select nothing logged
  // after it.
  s.stopDate = lastDayOfYear(currentYear);
  return s;
}

}  // namespace logs
