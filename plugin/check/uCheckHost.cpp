// TCheckHost: the main thread's side of a check.
#include "plugin/check/uCheckHost.h"

#include "framework/FarProgress.h"
#include "platform/Format.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"

namespace {

std::wstring Msg(int Number) {
  return TFarModule::GetMessageText(Number);
}

} // namespace

void TCheckHost::Show(const std::vector<std::wstring>& Lines, bool Force) {
  // A box made now shows its phase at once, then the lines whatever Force says.
  if (!FPlugin.ProgressActive()) {
    FPlugin.ProgressMessage(Lines.size() > 1 ? Lines[1] : std::wstring(), true);
    Force = true;
  }
  FPlugin.ProgressBox().Show(Lines, Force);
}

std::wstring TCheckHost::Bar(int64_t Position, int64_t Total) {
  return FPlugin.ProgressBox().ProgressBar(Position, Total);
}

void TCheckHost::Poll() {
  if (FPlugin.Progress)
    FPlugin.Progress->Poll();
}

void TCheckHost::Invalidate() {
  if (FPlugin.Progress)
    FPlugin.Progress->Invalidate();
}

bool TCheckHost::WaitOutRefusal() {
  return FPlugin.Message({Msg(MTitle), Msg(MThrottled), Msg(MThrottleWait), Msg(MThrottleGiveUp)},
                         FMSG_WARNING, 2) == 0;
}

bool TCheckHost::KeepWaiting(int Minutes) {
  // An Esc pressed during the wait is no answer to this question.
  TFarProgress::DiscardPendingKeys();
  return FPlugin.Message({Msg(MTitle), FormatText(Msg(MWaitedTooLong), Minutes), Msg(MKeepWaiting),
                          Msg(MThrottleGiveUp)},
                         FMSG_WARNING, 2) == 0;
}

ICheckDecisions::TUpload TCheckHost::UploadUnknown(int Count, std::uint64_t Size) {
  // What the single-file question offers, for all of them at once.
  const intptr_t Answer = FPlugin.Message(
      {Msg(MTitle), FormatText(Msg(MBatchUploadQuestion), Count),
       FormatText(Msg(MBatchUploadTotal), SizeText(static_cast<int64_t>(Size))),
       Msg(MBatchUploadShared), Msg(MBatchUpload), Msg(MBatchDontUpload), Msg(MUploadAlways)},
      FMSG_WARNING, 3, HelpUpload);
  if (Answer == 2) {
    FPlugin.Options().SetUploadPolicy(TOptions::upAutomatic);
    FPlugin.Options().Save(false);
  }
  return Answer == 0 ? TUpload::Upload : Answer == 2 ? TUpload::Always : TUpload::DontUpload;
}

int64_t TCheckHost::UploadLimit() {
  return FPlugin.Options().MaxFileSize();
}

std::unique_ptr<TCheckContext> TCheckHost::NewContext() {
  return std::make_unique<TCheckContext>(TCheckSettings::From(FPlugin.Options()), FPlugin.WaitClock,
                                         FPlugin.WaitSleep, *this, *this);
}
