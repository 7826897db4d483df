// TALLYSUM's search and output settings: what a scan selects and how its
// report is laid out. Every run starts from the defaults; nothing is saved.
// Where one report goes is no setting: each report action gives it to its
// own run.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace totals {

enum class OutputType : uint8_t { shortReport = 0, longReport = 1, dif = 2 };

// A search name or use slot that holds exactly this is free.
inline constexpr std::string_view kFreeSlot = "None    ";
// "None" and 28 blanks: the comment searched for until the user sets one.
inline constexpr std::string_view kDefaultComment = "None                            ";
inline constexpr int kSearchSlots = 3;
inline constexpr int kOptionCount = 14;
inline constexpr int32_t kDefaultStartDate = 19800101;
inline constexpr std::string_view kDefaultLogFile = "LOGS.PRM";

struct TotalsSettings {
  std::string logFileName{kDefaultLogFile};  // the whole typed name, however long
  std::array<std::string, kSearchSlots> searchNames{std::string(kFreeSlot), std::string(kFreeSlot),
                                                    std::string(kFreeSlot)};
  std::array<std::string, kSearchSlots> searchUses{std::string(kFreeSlot), std::string(kFreeSlot),
                                                   std::string(kFreeSlot)};
  std::string searchComment{kDefaultComment};
  int16_t searchOption = 0;               // 0..13, see optionLabel
  int32_t startDate = kDefaultStartDate;  // YYYYMMDD
  int32_t stopDate = 0;                   // YYYYMMDD; defaultSettings sets 31 December
  OutputType outputType = OutputType::shortReport;
  char listDrive = 'C';
};

// The start values, with the stop date 31 December of the given year.
TotalsSettings defaultSettings(int currentYear);
// 31 December of a year as YYYYMMDD.
int32_t lastDayOfYear(int year);

// "None Selected", "Names only", ... by searchOption; empty outside 0..13.
std::string_view optionLabel(int option);
// "Short", "Long" or "DIF".
std::string_view outputTypeName(OutputType type);

// The one settings record of the interactive program; the batch command
// line and the tests make their own.
TotalsSettings& totalsSettings();

}  // namespace totals
