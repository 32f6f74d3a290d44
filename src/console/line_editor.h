// Our own line input for answers typed at the console: it takes keys from
// the keyboard and echoes through the screen driver where the prompt ended.
#pragma once

#include <string>

#include "state/program_state.h"

struct EditedLine {
  std::string text;
  bool endOfInput = false;  // Ctrl-Z ended the line
};

inline constexpr std::size_t kMaxTypedLine = 127;

EditedLine EditConsoleLine(Context& ctx);
