/*
 * Renders one configuration record as text for a reader: its file name, its two lists, the
 * password's state and the desktop slices. showRecord builds the whole text in one string, to
 * which listEntries appends, and returns it; nothing is printed here.
 */
#include <string>

#include "tallycfg/tallycfg.h"

namespace tallycfg {

namespace {

std::string quoted(std::string_view text) {
  return "\"" + printable(text) + "\"";
}

void listEntries(std::string& out, const char* heading,
                 const std::array<records::CountedString<8>, records::kListEntries>& list) {
  out += std::string(heading) + " (" + std::to_string(records::entriesInUse(list)) + " in use):\n";
  // A skipped entry still counts, so the number shown is the entry's place in the list: with
  // places 1 and 3 in use, the lines read 1 and 3.
  for (int i = 0; i < records::kListEntries; ++i) {
    if (!records::entryInUse(list[i])) continue;
    out += "  " + std::to_string(i + 1) + " " + quoted(list[i].str()) + "\n";
  }
}

}  // namespace

std::string showRecord(const std::string& file, const records::ConfigRecord& r) {
  std::string out = "File: " + printable(file) + "\n";
  listEntries(out, "Names", r.names);
  listEntries(out, "Uses", r.uses);

  // The flag is read by position, as LOG-IN reads it.
  if (r.passwordField.chars[0] != 'Y') {
    out += "Password: none\n";
  } else if (r.passwordField.length < 9) {
    // LOG-IN counts a longer length as the field's 9, as with every text.
    out += "Password: set, but its field length is " + std::to_string(r.passwordField.length) +
           ", not 9: no typed password can match\n";
  } else {
    out += "Password: set\n";
  }

  // Taken from the first character, whatever length the field states; only a capital Y counts as
  // set.
  const std::string flag(1, static_cast<char>(r.desktopCommands.chars[0]));
  out += "Desktop flag: " + quoted(flag) +
         (flag == "Y" ? " (LOGS1.BAT is written at log-on)\n" : " (no LOGS1.BAT)\n");
  for (int use = 1; use <= records::kDesktopSlices; ++use) {
    records::SliceRange range = records::desktopSliceRange(use);
    std::string label = "  use " + std::to_string(use) + " (characters " +
                        std::to_string(range.first) + " to " + std::to_string(range.last) + "):";
    // Cut or filled to 33 columns, so that the slices line up.
    label.resize(33, ' ');
    out += label + quoted(records::desktopSlice(r.desktopCommands, use)) + "\n";
  }
  return out;
}

}  // namespace tallycfg
