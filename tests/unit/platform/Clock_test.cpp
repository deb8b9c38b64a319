// The platform's time sources.
#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(Clock, SleepWaitsAtLeastTheTimeAskedAndTicksFollowTheMonotonicClock) {
  const std::uint64_t Start = MonotonicMilliseconds();
  const std::uint32_t StartTick = TickCount();
  SleepMilliseconds(30);
  const std::uint64_t Elapsed = MonotonicMilliseconds() - Start;
  EXPECT_GE(Elapsed, 30u);
  // The tick is the same clock cut to 32 bits, so unsigned subtraction survives a wrap.
  EXPECT_GE(static_cast<std::uint32_t>(TickCount() - StartTick), 30u);
}
