// TRequestPacer: keeps a check's requests within the rate the user's key allows.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

// A window, not an even spacing: no 60-second window holds more than Rate requests, and requests
// within that allowance go out at once (a one-file check's look-up and upload are not held
// apart). The service counts its quota per minute; a burst it allows costs the user no wait.
class TRequestPacer {
public:
  // Rate: requests per minute; 0 = no limit. Clock: monotonic milliseconds.
  TRequestPacer(int32_t Rate, std::function<std::uint64_t()> Clock);

  // Milliseconds until the next request may be sent; 0 when it may go now.
  std::uint64_t Delay() const;
  // The next request starts now.
  void Sent();
  // The service refused a request for its rate: nothing more before Milliseconds have passed.
  void Hold(std::uint64_t Milliseconds);

  static constexpr std::uint64_t Window = 60000;

private:
  std::uint32_t FRate;
  std::function<std::uint64_t()> FClock;
  // When the requests of the last window started, oldest first (at most Rate of them).
  std::deque<std::uint64_t> FSent;
  std::uint64_t FHeldUntil = 0;
};
