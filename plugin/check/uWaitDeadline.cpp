// TWaitDeadline: the question asked once a report has been waited for MaxWaitMinutes.
#include "plugin/check/uWaitDeadline.h"

#include "framework/FarProgress.h"
#include "platform/Format.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"

TWaitDeadline::TWaitDeadline(TPlugin& Plugin)
    : FPlugin(Plugin), FStart(Plugin.WaitClock()), FPeriod(FStart) {}

void TWaitDeadline::Check() {
  const int32_t Minutes = FPlugin.Options().GetMaxWaitMinutes();
  if (Minutes <= 0)
    return;
  const std::uint64_t Now = FPlugin.WaitClock();
  if (Now - FPeriod < static_cast<std::uint64_t>(Minutes) * 60000)
    return;
  // An Esc pressed during the wait is no answer to this question.
  TFarProgress::DiscardPendingKeys();
  const auto Waited = static_cast<int>((Now - FStart) / 60000);
  const intptr_t Answer = FPlugin.Message(
      {TFarModule::GetMessageText(MTitle),
       FormatText(TFarModule::GetMessageText(MWaitedTooLong), Waited),
       TFarModule::GetMessageText(MKeepWaiting), TFarModule::GetMessageText(MThrottleGiveUp)},
      FMSG_WARNING, 2);
  if (Answer != 0)
    throw ESilentAbort();
  if (FPlugin.Progress)
    FPlugin.Progress->Invalidate();
  FPeriod = FPlugin.WaitClock();
}
