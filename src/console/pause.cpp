#include "console/pause.h"

std::int32_t MillisOfDay(Context& ctx) {
  int h = 0;
  int m = 0;
  int s = 0;
  int hs = 0;
  ctx.console.GetTimeOfDay(h, m, s, hs);
  return h * 3600000 + m * 60000 + s * 1000 + hs * 10;
}

void DetectMultitasker(Context& ctx) {
  if (ctx.console.DesqviewVersion() != 0) {
    ctx.state.MultitaskerKind = Multitasker::Desqview;
    return;
  }
  int status = ctx.console.DoubleDosStatus();
  ctx.state.MultitaskerKind =
      (status == 1 || status == 2) ? Multitasker::DoubleDos : Multitasker::None;
}

// With no multitasker the time goes to the operating system, which is told
// the pause's target so that it sleeps until the next reading can matter.
void YieldTimeSlice(Context& ctx, std::int32_t target) {
  if (ctx.state.MultitaskerKind == Multitasker::Unknown) DetectMultitasker(ctx);
  switch (ctx.state.MultitaskerKind) {
    case Multitasker::Desqview: ctx.console.DesqviewGiveUpSlice(); break;
    case Multitasker::DoubleDos: ctx.console.DoubleDosGiveAway(); break;
    default: ctx.console.IdleUntil(target); break;
  }
}

void PauseMillis(Context& ctx, std::int32_t ms) {
  const std::int32_t start = MillisOfDay(ctx);
  // Wrapping arithmetic, as the 32-bit original does.
  const std::int32_t target =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(ms));
  std::int32_t now = 0;
  do {
    YieldTimeSlice(ctx, target);
    now = MillisOfDay(ctx);
  } while (!(now > target || now < start));
}
