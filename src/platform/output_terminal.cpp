#include "platform/output_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {
// Asked before main: a file the program opens later would take the number
// of a closed standard output.
const bool standardOutputOpenAtStart = fcntl(STDOUT_FILENO, F_GETFD) != -1;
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
  out.open = standardOutputOpenAtStart;
  if (isatty(STDOUT_FILENO) == 1) {
    out.terminal = true;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) out.columns = size.ws_col;
  }
  return out;
}

bool namesTerminal(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

}  // namespace platform
