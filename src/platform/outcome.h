// How a program ends before its screen opens: the --help or --version
// answer, a bad setting, a terminal it cannot use. The step that finds it
// gives it back; main says it once, through endEarly, and returns its code.
#pragma once
#include <string>

namespace platform {

struct Outcome {
  int exitCode = 0;
  std::string text;               // said as it is, its line ends included
  bool toStandardOutput = false;  // an answer; otherwise a problem, on standard error
};

// Says the text where it belongs and gives the exit code to return from
// main; 1 for an answer that could not be written (a full disk, a closed
// pipe), a failure the caller should see.
[[nodiscard]] int endEarly(const Outcome& outcome);

}  // namespace platform
