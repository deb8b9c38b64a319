// Time sources on POSIX: CLOCK_MONOTONIC, which like the Windows tick does not follow the wall
// clock.
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

std::uint64_t MonotonicMilliseconds() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return static_cast<std::uint64_t>(Now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(Now.tv_nsec) / 1000000u;
}

std::uint32_t TickCount() {
  return static_cast<std::uint32_t>(MonotonicMilliseconds());
}

void SleepMilliseconds(std::uint32_t Milliseconds) {
  timespec Left{static_cast<time_t>(Milliseconds / 1000),
                static_cast<long>(Milliseconds % 1000) * 1000000L};
  // A signal cuts nanosleep short; the remainder is slept so that callers get the full wait.
  while (nanosleep(&Left, &Left) != 0 && errno == EINTR) {
  }
}
