// TRequestPacer: the time of the next allowed request.
#include "plugin/check/uRequestPacer.h"

#include <algorithm>

TRequestPacer::TRequestPacer(int32_t Rate, std::function<std::uint64_t()> Clock)
    : FRate(Rate > 0 ? static_cast<std::uint32_t>(Rate) : 0), FClock(std::move(Clock)) {}

std::uint64_t TRequestPacer::Delay() const {
  const std::uint64_t Now = FClock();
  std::uint64_t Until = FHeldUntil;
  // A full window opens again when its oldest request leaves it.
  if (FRate > 0 && FSent.size() >= FRate)
    Until = std::max(Until, FSent[FSent.size() - FRate] + Window);
  return Until > Now ? Until - Now : 0;
}

void TRequestPacer::Sent() {
  if (FRate == 0)
    return;
  FSent.push_back(FClock());
  while (FSent.size() > FRate)
    FSent.pop_front();
}

void TRequestPacer::Hold(std::uint64_t Milliseconds) {
  FHeldUntil = std::max(FHeldUntil, FClock() + Milliseconds);
}
