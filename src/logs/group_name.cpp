/*
 * Cuts trailing blanks, then upper-cases byte by byte; leading and inner blanks stay, and blanks
 * alone give an empty name.
 */
#include "logs/group_name.h"

#include "platform/cp437.h"

namespace logs {

uint8_t upperCp437(uint8_t c) {
  return platform::cp437Upper(c);
}

std::string groupName(std::string_view cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.remove_suffix(1);
  std::string name(cp437);
  for (char& c : name) c = static_cast<char>(platform::cp437Upper(static_cast<uint8_t>(c)));
  return name;
}

}  // namespace logs
