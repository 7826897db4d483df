#include "logoff/logoff.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  logoff::runLogOff();
}
