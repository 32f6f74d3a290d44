// Timed pauses that give their time away while they wait.
#pragma once

#include <cstdint>

#include "state/program_state.h"

std::int32_t MillisOfDay(Context& ctx);
void DetectMultitasker(Context& ctx);
void YieldTimeSlice(Context& ctx);
// Waits until the time of day is strictly past its value at the call plus
// ms, or until midnight.
void PauseMillis(Context& ctx, std::int32_t ms);
