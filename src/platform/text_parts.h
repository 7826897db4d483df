// The small readings of text every folder makes: a whole decimal number,
// blanks trimmed, the last name of a host path. One of each, for every
// setting, file and command line.
#pragma once
#include <climits>
#include <optional>
#include <string_view>

namespace platform {

// A whole decimal number within least..most: digits only, with one '-'
// before them when least is below 0; no blank, no '+', nothing after them.
// Nothing for any other text, also one beyond the range however many digits
// it has.
std::optional<long long> parseDecimal(std::string_view text, long long least = 0,
                                      long long most = LLONG_MAX);

// Without the white space (the C locale's) at both ends.
std::string_view trimmed(std::string_view text);
// Without the blanks (' ') at its end, as a fixed field is padded.
std::string_view withoutTrailingBlanks(std::string_view text);

// The columns UTF-8 text takes on a terminal: one a character.
size_t utf8Columns(std::string_view utf8);

// The last name of a host path ("/srv/pc/LOGS.PRM" -> "LOGS.PRM"); a path
// without a '/' is its own name.
std::string_view baseName(std::string_view hostPath);
// The directory that holds it: "/srv/pc" of "/srv/pc/LOGS.PRM", "/" of
// "/LOGS.PRM", "." for a path without a '/'.
std::string_view directoryName(std::string_view hostPath);

}  // namespace platform
