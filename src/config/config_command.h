// The S command: find, back up and load the configuration, then its dialogue.
#pragma once

#include "state/program_state.h"

void OpenConfig(Context& ctx);
void EditConfig(Context& ctx);
// The whole S command as the menu runs it.
void RunConfigCommand(Context& ctx);
