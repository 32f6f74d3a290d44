// One whole run of the program on a platform: start-up, the menu until Q,
// and the way out of every ending (Q, interrupt, failed halting test).
#pragma once

#include <string>

#include "state/program_state.h"

struct RunResult {
  int status = 0;
  std::string message;  // for standard output, after the terminal is restored
};

RunResult RunProgram(Context& ctx);
