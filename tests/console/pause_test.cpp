/*
 * Checks how long PauseMillis lasts and what it asks of the idle wait, on a virtual clock that the
 * tests set and read back. The pause works on the time of day, so midnight and the clock's steps
 * of 10 ms shape the expected values.
 */
#include "console/pause.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

constexpr std::int64_t kDay = 86400000;

TEST(Pause, LastsPastItsTargetOnTheVirtualClock) {
  struct Row {
    const char* name;
    std::int32_t ms;
    std::int64_t minElapsed, maxElapsed;
  };
  // A pause must end strictly past its target, hence 5001 as the least for 5000; the upper bounds
  // leave room for the clock's coarse steps.
  const Row rows[] = {
      {"five seconds", 5000, 5001, 5020},
      {"zero lasts until the clock moves", 0, 1, 10},
      {"negative ends after one yield", -100, 10, 10},
  };
  for (const Row& r : rows) {
    Fixture f;
    PauseMillis(f.ctx, r.ms);
    EXPECT_GE(f.console.ElapsedMs(), r.minElapsed) << r.name;
    EXPECT_LE(f.console.ElapsedMs(), r.maxElapsed) << r.name;
    EXPECT_GT(f.console.IdleWaits(), 0) << r.name << ": the pause sleeps, never spins";
  }
}

TEST(Pause, EndsAtMidnight) {
  Fixture f;
  f.console.SetTimeOfDay(kDay - 2000);
  // The target lies 3000 ms beyond midnight, but the pause ends when the time of day starts again,
  // after about 2000 ms.
  PauseMillis(f.ctx, 5000);
  EXPECT_GE(f.console.ElapsedMs(), 2000);
  EXPECT_LE(f.console.ElapsedMs(), 2010);
}

TEST(Pause, HandsItsTargetToTheIdleWait) {
  struct Row {
    const char* name;
    std::int64_t start;
    std::int32_t ms;
    std::int32_t target;
    int idleWaits;
  };
  // The target is the start plus the pause and is not wrapped at midnight: 86398000 + 5000 gives
  // 86403000, more than kDay.
  const Row rows[] = {
      {"five seconds: one sleep to the target", 43200000, 5000, 43205000, 1},
      {"past midnight: the target beyond the day", kDay - 2000, 5000, 86403000, 1},
      {"negative: a target already past", 43200000, -100, 43199900, 1},
  };
  for (const Row& r : rows) {
    Fixture f;
    f.console.SetTimeOfDay(r.start);
    PauseMillis(f.ctx, r.ms);
    EXPECT_EQ(f.console.LastIdleTarget(), r.target) << r.name;
    EXPECT_EQ(f.console.IdleWaits(), r.idleWaits) << r.name;
  }
}

TEST(Pause, MillisOfDayCountsInHundredths) {
  Fixture f;
  // This is 23:59:59.999, or 86399999 ms; the last digit is dropped, not rounded up into the next
  // day.
  f.console.SetTimeOfDay(3600000LL * 23 + 60000LL * 59 + 59990 + 9);
  EXPECT_EQ(MillisOfDay(f.ctx), 86399990);
}

}  // namespace
