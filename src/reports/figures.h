// Times, hours and shares as the reports, summaries and invoices print
// them, and code page 437 text for a terminal.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace reports {

// 123:04:05; hours as wide as they need.
std::string formatHms(int64_t seconds);
// seconds as hours with the given number of decimals (at most 6), rounded
// half up: 14.09. putHours writes it into a buffer and returns the end.
std::string formatHours(int64_t seconds, int decimals);
char* putHours(char* at, int64_t seconds, int decimals);
// part of all in per cent with 4 decimals, the TOTAL line's share.
std::string formatShare(int64_t part, int64_t all);

// "1 entry", "2 entries".
std::string entriesText(uint64_t count);

// Per-locale conversion of code page 437 text for a terminal.
void appendCp437ForTerminal(std::string& out, std::string_view cp437, bool utf8);

}  // namespace reports
