// TWaitDeadline: the overall limit on waiting for a report the service keeps queued.
#pragma once

#include <cstdint>

class TCheckContext;

// Started when the waiting starts; asked before every further wait. Once MaxWaitMinutes have
// passed (none when the setting is 0) the user is asked, after how long it has waited, whether
// to keep waiting, for as long again, or to give up.
class TWaitDeadline {
public:
  explicit TWaitDeadline(TCheckContext& Context);

  // Returns when waiting may go on; raises ECheckStopped when the user gives up (Esc included).
  void Check();

private:
  TCheckContext& FContext;
  std::uint64_t FStart;  // when the waiting started, on the check's clock
  std::uint64_t FPeriod; // when the current allowance started
};
