#include "platform/output_terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {
// The locale of the environment (LC_ALL, LC_CTYPE, LANG), asked without
// changing the program's own.
bool localeIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}
}  // namespace

OutputTerminal standardOutputTerminal() {
  OutputTerminal out;
  out.utf8 = localeIsUtf8();
  if (isatty(STDOUT_FILENO) == 1) {
    out.terminal = true;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) out.columns = size.ws_col;
  }
  return out;
}

}  // namespace platform
