// The four file commands of the menu, each as its key, its echo and the
// procedure that runs it (opening operation, then its work).
#pragma once

#include <span>

#include "state/program_state.h"

struct MenuCommand {
  char key;
  char echo;
  void (*run)(Context&);
};

std::span<const MenuCommand> MenuCommands();
