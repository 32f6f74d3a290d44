// The S command: find, back up and load the configuration, then its dialogue.
#pragma once

#include "platform/rewrite.h"
#include "state/program_state.h"

// Takes the name, begins its rewrite, makes the backup and opens the files;
// leaves AbortToMenu set when the command gives up.
void OpenConfig(Context& ctx, Rewrite& rewrite);
void EditConfig(Context& ctx);
// The whole S command as the menu runs it.
void RunConfigCommand(Context& ctx);
