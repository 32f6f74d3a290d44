// Timed pauses that give their time to the operating system while they
// wait.
#pragma once

#include <cstdint>

#include "state/program_state.h"

std::int32_t MillisOfDay(Context& ctx);
// Waits until the time of day is strictly past its value at the call plus
// ms, or until midnight: each round sleeps in the console's IdleUntil,
// told the target, until a reading of the clock may be past it.
void PauseMillis(Context& ctx, std::int32_t ms);
