// One whole run of the program on a platform: start-up, the menu until Q,
// and the way out of every ending (Q, interrupt, failed halting test).
#pragma once

#include <string>
#include <utility>

#include "state/program_state.h"

struct RunResult {
  RunResult(int s = 0, std::string m = {}, std::string e = {})
      : status(s), message(std::move(m)), errors(std::move(e)) {}
  int status = 0;
  std::string message;  // for standard output, after the terminal is restored
  // For standard error: the program's own closing words and what a
  // clean-up could not do.
  std::string errors;
};

RunResult RunProgram(Context& ctx);
