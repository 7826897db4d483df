#include "platform/program.h"
#include "totals/program.h"

int main(int argc, char** argv) {
  platform::startProgram(argc, argv);
  totals::runTallySum();
}
