// INSTALL as built, but with no progress shown while it copies: the other
// half of install_bench.sh, which times the two side by side.
#include "install/install.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  if (const auto early = platform::startProgram(argc, argv)) return platform::endEarly(*early);
  install::InstallState state;
  state.showProgress = false;
  return platform::endProgram(install::runInstall(state));
}
