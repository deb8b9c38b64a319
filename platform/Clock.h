// Time sources of the platform layer: the 32-bit tick counter, a monotonic clock, and sleeping.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, cut to 32 bits like the system's GetTickCount: it wraps
// around after about 49.7 days, so callers compare ticks with the wrap in mind.
std::uint32_t TickCount();

// Milliseconds since an arbitrary start; never goes back and does not wrap.
std::uint64_t MonotonicMilliseconds();

// Blocks the calling thread for at least Milliseconds.
void SleepMilliseconds(std::uint32_t Milliseconds);
