#include "logon/flow.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  logon::runLogIn();
}
