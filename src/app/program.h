// One whole run of the program on a platform: start-up, the menu until Q,
// and the way out of every ending (Q, interrupt, failed halting test).
#pragma once

#include <string>

#include "app/program_state.h"

struct RunResult {
  int status = 0;
  std::string message;  // for standard output, after the terminal is restored
};

RunResult RunProgram(Context& ctx);
// From here until DisarmRestore, an early end of the program puts
// CurrentFileName back from its backup (also after a fault signal).
void ArmRestore(Context& ctx);
void DisarmRestore(Context& ctx);
// Puts back a file whose rewriting was cut short: the incomplete new file
// goes, the backup takes its name again.
void PutFilesBack(Context& ctx);
