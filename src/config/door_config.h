// The door's configuration record and its 17-line file.
#pragma once

#include "state/program_state.h"

void SetConfigDefaults(Context& ctx);
void ReadConfig(Context& ctx);
void WriteConfig(Context& ctx);
