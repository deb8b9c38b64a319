// TWaitDeadline: the question asked once a report has been waited for MaxWaitMinutes.
#include "plugin/check/uWaitDeadline.h"

#include "platform/Format.h"
#include "plugin/check/uCheckContext.h"
#include "plugin/uMessages.h"

TWaitDeadline::TWaitDeadline(TCheckContext& Context)
    : FContext(Context), FStart(Context.Clock()), FPeriod(FStart) {}

void TWaitDeadline::Check() {
  const int32_t Minutes = FContext.Settings.MaxWaitMinutes;
  if (Minutes <= 0)
    return;
  const std::uint64_t Now = FContext.Clock();
  // With MaxWaitMinutes 5, the question comes once 300000 clock units have passed since the
  // current allowance began.
  if (Now - FPeriod < static_cast<std::uint64_t>(Minutes) * 60000)
    return;
  // Measured from FStart, not FPeriod, so the second question after two 5-minute allowances says
  // 10.
  const auto Waited = static_cast<int>((Now - FStart) / 60000);
  if (!FContext.Decisions.KeepWaiting(Waited))
    throw ECheckStopped(FormatText(TFarModule::GetMessageText(MWaitedTooLong), Waited));
  FContext.Progress.Invalidate();
  // Taken after the answer, so the time the box stayed open is not charged to the next allowance.
  FPeriod = FContext.Clock();
}
