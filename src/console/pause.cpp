/*
 * Reads the clock as milliseconds since midnight and waits on that value.
 */
#include "console/pause.h"

std::int32_t MillisOfDay(Context& ctx) {
  int h = 0;
  int m = 0;
  int s = 0;
  int hs = 0;
  ctx.console.GetTimeOfDay(h, m, s, hs);
  // 01:02:03.04 gives 3600000 + 120000 + 3000 + 40 = 3723040.
  return h * 3600000 + m * 60000 + s * 1000 + hs * 10;
}

void PauseMillis(Context& ctx, std::int32_t ms) {
  const std::int32_t start = MillisOfDay(ctx);
  // Wrapping arithmetic, as the 32-bit original does.
  const std::int32_t target =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(ms));
  std::int32_t now = 0;
  do {
    ctx.console.IdleUntil(target);
    // A target beyond midnight is never reached; the clock falling below start ends the wait
    // instead.
    now = MillisOfDay(ctx);
  } while (!(now > target || now < start));
}
