// What a scan selects: the search words, the combination of them and the
// date range. TALLYSUM's settings, the batch command lines and tallylog's
// list each hold one.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace logs {

// A search name or use slot that holds exactly this is free.
inline constexpr std::string_view kFreeSlot = "None    ";
// "None" and 28 blanks: the comment searched for until the user sets one.
inline constexpr std::string_view kDefaultComment = "None                            ";
inline constexpr int kSearchSlots = 3;
inline constexpr int kOptionCount = 14;
inline constexpr int32_t kDefaultStartDate = 19800101;

struct Selection {
  std::array<std::string, kSearchSlots> searchNames{std::string(kFreeSlot), std::string(kFreeSlot),
                                                    std::string(kFreeSlot)};
  std::array<std::string, kSearchSlots> searchUses{std::string(kFreeSlot), std::string(kFreeSlot),
                                                   std::string(kFreeSlot)};
  std::string searchComment{kDefaultComment};
  int16_t searchOption = 0;               // 0..13, see optionLabel
  int32_t startDate = kDefaultStartDate;  // YYYYMMDD
  int32_t stopDate = 0;                   // YYYYMMDD; defaultSettings sets 31 December
};

// The start values, with the stop date 31 December of the given year.
Selection defaultSelection(int currentYear);

// "None Selected", "Names only", ... by searchOption; empty outside 0..13.
std::string_view optionLabel(int option);
// 31 December of a year as YYYYMMDD.
int32_t lastDayOfYear(int year);

}  // namespace logs
