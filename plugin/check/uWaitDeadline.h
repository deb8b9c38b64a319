// TWaitDeadline: the overall limit on waiting for a report the service keeps queued.
#pragma once

#include <cstdint>

class TPlugin;

// Started when the waiting starts; asked before every further wait. Once MaxWaitMinutes have
// passed (none when the setting is 0) a box says how long it has waited and offers to keep
// waiting, for as long again, or to give up.
class TWaitDeadline {
public:
  explicit TWaitDeadline(TPlugin& Plugin);

  // Returns when waiting may go on; raises ESilentAbort when the user gives up (Esc included).
  void Check();

private:
  TPlugin& FPlugin;
  std::uint64_t FStart;  // when the waiting started, on the plugin's wait clock
  std::uint64_t FPeriod; // when the current allowance started
};
