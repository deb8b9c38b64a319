// TRequestPacer: spaces a run's requests so that no minute holds more than the rate allows.
#pragma once

#include <cstdint>
#include <functional>

// Requests are spread evenly, one every 60/Rate seconds: any 60-second window then holds at most
// Rate of them, and the service never sees a burst it would refuse.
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

private:
  std::uint64_t FInterval;
  std::function<std::uint64_t()> FClock;
  std::uint64_t FNext = 0;
  bool FAny = false;
};
