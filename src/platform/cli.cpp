#include "platform/cli.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef TALLIX_VERSION
#error "TALLIX_VERSION comes from the build"
#endif

namespace platform {

const char* suiteVersion() { return TALLIX_VERSION; }

namespace {

[[noreturn]] void answer(const char* text) {
  std::fputs(text, stdout);
  // A full disk or a closed pipe is a failure the caller should see.
  int code = (std::fflush(stdout) != 0 || std::ferror(stdout)) ? 1 : 0;
  std::exit(code);
}

}  // namespace

void answerHelpOrVersion(int argc, char** argv, const CommandInfo& info) {
  if (argc < 2 || argv[1] == nullptr) return;
  if (std::strcmp(argv[1], "--help") == 0) {
    answer(info.usage);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", info.name, suiteVersion());
    answer("");
  }
}

}  // namespace platform
