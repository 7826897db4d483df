#include "platform/outcome.h"

#include <cstdio>

namespace platform {

int endEarly(const Outcome& outcome) {
  if (!outcome.toStandardOutput) {
    std::fputs(outcome.text.c_str(), stderr);
    return outcome.exitCode;
  }
  std::fputs(outcome.text.c_str(), stdout);
  // A full disk or a closed pipe is a failure the caller should see.
  return std::fflush(stdout) != 0 || std::ferror(stdout) ? 1 : outcome.exitCode;
}

}  // namespace platform
