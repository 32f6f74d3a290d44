#include "console/pause.h"

namespace {
// With no multitasker the wait sleeps one clock tick at a time instead of
// spinning; the clock is read in hundredths of a second.
constexpr int kIdleSliceMs = 10;
}  // namespace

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

void YieldTimeSlice(Context& ctx) {
  if (ctx.state.MultitaskerKind == Multitasker::Unknown) DetectMultitasker(ctx);
  switch (ctx.state.MultitaskerKind) {
    case Multitasker::Desqview: ctx.console.DesqviewGiveUpSlice(); break;
    case Multitasker::DoubleDos: ctx.console.DoubleDosGiveAway(); break;
    default: ctx.console.IdleWait(kIdleSliceMs); break;
  }
}

void PauseMillis(Context& ctx, std::int32_t ms) {
  const std::int32_t start = MillisOfDay(ctx);
  // Wrapping arithmetic, as the 32-bit original does.
  const std::int32_t target =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(ms));
  std::int32_t now = 0;
  do {
    YieldTimeSlice(ctx);
    now = MillisOfDay(ctx);
  } while (!(now > target || now < start));
}
