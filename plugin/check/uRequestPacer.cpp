// TRequestPacer: the time of the next allowed request.
#include "plugin/check/uRequestPacer.h"

#include <algorithm>

TRequestPacer::TRequestPacer(int32_t Rate, std::function<std::uint64_t()> Clock)
    // Rounded up: a rate that does not divide a minute must never give one request too many.
    : FInterval(Rate > 0 ? (60000 + static_cast<std::uint64_t>(Rate) - 1) /
                               static_cast<std::uint64_t>(Rate)
                         : 0),
      FClock(std::move(Clock)) {}

std::uint64_t TRequestPacer::Delay() const {
  if (!FAny)
    return 0;
  const std::uint64_t Now = FClock();
  return FNext > Now ? FNext - Now : 0;
}

void TRequestPacer::Sent() {
  const std::uint64_t Now = FClock();
  FNext = std::max(FNext, Now + FInterval);
  FAny = true;
}

void TRequestPacer::Hold(std::uint64_t Milliseconds) {
  FNext = std::max(FNext, FClock() + Milliseconds);
  FAny = true;
}
