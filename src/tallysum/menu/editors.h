// The editors of the search settings: names, uses, the comment, the search
// combination and the dates. Each works in a frame of its own and leaves
// the screen cleared (or, after a refusal, as it stands).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tallysum/settings.h"

namespace tallysum::menu {

void addSearchName(TotalsSettings& settings);
void deleteSearchName(TotalsSettings& settings);
void addSearchUse(TotalsSettings& settings);
void deleteSearchUse(TotalsSettings& settings);
void enterSearchComment(TotalsSettings& settings);
void clearSearchComment(TotalsSettings& settings);
void pickSearchOption(TotalsSettings& settings);
// The year and month items of the date menu by their selection codes; the
// year items start at firstYear (the menus' MenuSystem::firstYear).
void setStartYearMonth(TotalsSettings& settings, int code, int firstYear);
void setStopYearMonth(TotalsSettings& settings, int code, int firstYear);
void editSearchDays(TotalsSettings& settings);

// A typed number read whole: leading blanks skipped, an optional sign and
// digits, nothing after them. Anything else reads as 0; a number too large
// for any field reads as nothing (std::nullopt), so it is out of range.
std::optional<long long> readWholeNumber(std::string_view text);

// YYYYMMDD with one part replaced; the parts as the editors split them.
struct DateParts {
  std::string year, month, day;
};
DateParts splitDate(int32_t date);
int32_t joinDate(const DateParts& parts);

}  // namespace tallysum::menu
