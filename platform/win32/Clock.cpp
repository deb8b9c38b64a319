// Time sources on Windows: the kernel's tick counters and Sleep.
#include "platform/Clock.h"

#include <windows.h>

std::uint32_t TickCount() {
  return GetTickCount();
}

std::uint64_t MonotonicMilliseconds() {
  return GetTickCount64();
}

void SleepMilliseconds(std::uint32_t Milliseconds) {
  Sleep(Milliseconds);
}
