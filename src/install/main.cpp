#include <cstdio>
#include <string_view>

#include "install/install.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // One destination at most; an option is a mistyped argument.
  int paths = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "install: unknown option %s (see install --help)\n", argv[i]);
      return 2;
    }
    if (++paths > 1) {
      std::fprintf(stderr, "install: one destination at most (see install --help)\n");
      return 2;
    }
  }
  platform::startProgram(argc, argv);
  install::runInstall();
}
