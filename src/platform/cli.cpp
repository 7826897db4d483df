/*
 * Handles command-line work common to the programs: help and version, options a program does not
 * know, and text converted to code page 437. The first two return an Outcome to act on, or nothing
 * when the program should carry on. The conversion goes character by character and, on failure,
 * leaves the part already converted in the output.
 */
#include "platform/cli.h"

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

#ifndef TALLIX_VERSION
#error "TALLIX_VERSION comes from the build"
#endif

namespace platform {

const char* suiteVersion() {
  return TALLIX_VERSION;
}

std::optional<Outcome> helpOrVersion(int argc, char** argv, const CommandInfo& info) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  if (std::strcmp(argv[1], "--help") == 0) return Outcome{0, info.usage, true};
  if (std::strcmp(argv[1], "--version") == 0)
    return Outcome{0, std::string(info.name) + " " + suiteVersion() + "\n", true};
  return std::nullopt;
}

std::optional<Outcome> unknownOption(int argc, char** argv, const CommandInfo& info,
                                     std::initializer_list<std::string_view> known,
                                     bool singleDash) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const bool option = word.starts_with("--") || (singleDash && word.size() > 1 && word[0] == '-');
    if (!option) continue;
    // Cut at the first '=', so "--from=20261220" is looked up as "--from"; the entries of known
    // must carry their dashes too.
    const std::string_view name = word.substr(0, word.find('='));
    bool isKnown = false;
    for (const std::string_view k : known) isKnown = isKnown || name == k;
    if (isKnown) continue;
    return Outcome{2,
                   std::string(info.name) + ": unknown option " + std::string(word) + " (see " +
                       info.name + " --help)\n",
                   false};
  }
  return std::nullopt;
}

bool commandLineToCp437(std::string_view word, std::string& cp437, std::string* bad) {
  cp437.clear();
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0))
    locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  // The program's own locale stays as it is.
  const locale_t before = uselocale(locale);
  std::mbstate_t state{};
  bool ok = true;
  while (ok && !word.empty()) {
    wchar_t c = 0;
    const size_t n = std::mbrtowc(&c, word.data(), word.size(), &state);
    // mbrtowc reports errors as (size_t)-1 and (size_t)-2, both larger than any word, so one
    // comparison catches them. A NUL gives 0, which would never advance the loop.
    if (n == 0 || n > word.size()) {
      ok = false;  // a NUL, a cut-off or a wrong sequence
      if (bad) *bad = word.substr(0, 1);
      break;
    }
    const int byte = unicodeToCp437(static_cast<char32_t>(c));
    if (byte < 0) {
      ok = false;
      if (bad) *bad = word.substr(0, n);
    } else {
      cp437 += static_cast<char>(byte);
    }
    word.remove_prefix(n);
  }
  // The thread must leave the new locale before it is freed.
  uselocale(before);
  freelocale(locale);
  return ok;
}

}  // namespace platform
