// Menu command D: deletes a script data file, named without its extension.
#pragma once

#include "state/program_state.h"

// The whole command. Leaves AbortToMenu set when it gave up.
void DeleteScript(Context& ctx);
