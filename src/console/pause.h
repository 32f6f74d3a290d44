// Timed pauses that give their time away while they wait.
#pragma once

#include <cstdint>

#include "state/program_state.h"

std::int32_t MillisOfDay(Context& ctx);
void DetectMultitasker(Context& ctx);
// Gives the rest of the time slice away; `target` is the time of day that
// the pause waits to pass.
void YieldTimeSlice(Context& ctx, std::int32_t target);
// Waits until the time of day is strictly past its value at the call plus
// ms, or until midnight.
void PauseMillis(Context& ctx, std::int32_t ms);
