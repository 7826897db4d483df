// TALLYSUM's search and output settings: what a scan selects and how its
// report is laid out. Every run starts from the defaults; nothing is saved.
// Where one report goes is no setting: each report action gives it to its
// own run.
#pragma once
#include <string>
#include <string_view>

#include "logs/selection.h"
#include "reports/report.h"

namespace tallysum {

inline constexpr std::string_view kDefaultLogFile = "LOGS.PRM";

struct TotalsSettings : logs::Selection {
  std::string logFileName{kDefaultLogFile};  // the whole typed name, however long
  reports::OutputType outputType = reports::OutputType::shortReport;
  char listDrive = 'C';
};

// The start values, with the stop date 31 December of the given year.
TotalsSettings defaultSettings(int currentYear);

}  // namespace tallysum
