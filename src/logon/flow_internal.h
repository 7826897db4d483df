// Inside LOG-IN's flow: the steps its files share and the pure rules the unit
// tests check.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "logon/flow.h"
#include "records/config_record.h"
#include "records/log_record.h"

namespace logon {

enum class LogOnClockProblem { earlyYearWarning = 1, zeroHourWarning = 2, unknownProblem = 3 };
void showLogOnClockError(LogOnClockProblem kind);

// The dialog for an open entry; goes on only after LOG-OFF has run.
Next offerLogOff(const records::LogRecord& record);

// A file name gets the extension unless it holds ".cnf" (case-sensitive),
// then is cut to the capacity of configFileName.
std::string withConfigExtension(std::string_view name, std::string_view extension);
// The configuration file named by the command line: "logs.cnf" without one.
std::string configFileNameFromArguments(const std::vector<std::string>& arguments);

// "Last: Mar 5, 1990 AT 09:07:03"
std::string lastLogOnText(const records::LogRecord& record);

// The bytes of LOGS1.BAT for a use: its slice with "|" as CR LF, or a single
// blank for a use that owns none.
std::string desktopBatchText(const records::CountedString<240>& desktopCommands, int use);

// The typed text padded and scrambled equals characters 2 to 9 of the field
// (whose length is 8 only when the field's length is 9).
bool passwordMatches(std::string_view typed, const records::CountedString<9>& passwordField);

}  // namespace logon
