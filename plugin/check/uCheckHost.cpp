// TCheckHost: the main thread's side of a check.
#include "plugin/check/uCheckHost.h"

#include "framework/FarProgress.h"
#include "platform/Format.h"
#include "plugin/check/uSizeText.h"
#include "plugin/check/uUploadConsent.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"

namespace {

std::wstring Msg(int Number) {
  return TFarModule::GetMessageText(Number);
}

} // namespace

// Without a box, FBox(true) makes one. It is first drawn with the title and the phase (Lines[1],
// or empty when there are fewer than two lines), so the phase shows at once. Force is then set, so
// the caller's full lines are drawn straight after it, even when the caller passed false.
void TCheckHost::Show(const std::vector<std::wstring>& Lines, bool Force) {
  // A box made now shows its phase at once, then the lines whatever Force says.
  if (!FBox(false)) {
    FBox(true)->Show({Msg(MTitle), Lines.size() > 1 ? Lines[1] : std::wstring(), L""}, true);
    Force = true;
  }
  FBox(true)->Show(Lines, Force);
}

// A bar's text comes from a box, so one is made here when none exists yet.
std::wstring TCheckHost::Bar(int64_t Position, int64_t Total) {
  return FBox(true)->ProgressBar(Position, Total);
}

// Without a box nothing has been drawn and no Esc question exists, so Poll and Invalidate do
// nothing then.
void TCheckHost::Poll() {
  if (TFarProgress* Box = FBox(false))
    Box->Poll();
}

void TCheckHost::Invalidate() {
  if (TFarProgress* Box = FBox(false))
    Box->Invalidate();
}

bool TCheckHost::ProvideApiKey() {
  // With no AskForApiKey set, a check without a key is not offered the settings and gets false.
  return AskForApiKey && AskForApiKey();
}

bool TCheckHost::WaitOutRefusal() {
  // Message returns the index of the button chosen: 0 is "wait", and "give up" or any other answer
  // means false.
  return TFarModule::Message(
             {Msg(MTitle), Msg(MThrottled), Msg(MThrottleWait), Msg(MThrottleGiveUp)}, FMSG_WARNING,
             2, HelpMessages) == 0;
}

bool TCheckHost::KeepWaiting(int Minutes) {
  // An Esc pressed during the wait is no answer to this question.
  TFarProgress::DiscardPendingKeys();
  return TFarModule::Message({Msg(MTitle), FormatText(Msg(MWaitedTooLong), Minutes),
                              Msg(MKeepWaiting), Msg(MThrottleGiveUp)},
                             FMSG_WARNING, 2) == 0;
}

ICheckDecisions::TUpload TCheckHost::UploadUnknown(int Count, std::uint64_t Size) {
  // What the single-file question offers, for all of them at once.
  const intptr_t Answer = TFarModule::Message(
      {Msg(MTitle), FormatText(Msg(MBatchUploadQuestion), Count),
       FormatText(Msg(MBatchUploadTotal), SizeText(static_cast<int64_t>(Size))),
       Msg(MBatchUploadShared), Msg(MBatchUpload), Msg(MBatchDontUpload), Msg(MUploadAlways)},
      FMSG_WARNING, 3, HelpUpload);
  if (Answer == 2) {
    // "Always" is stored as the automatic upload policy and saved, so later checks read it through
    // their settings.
    FOptions.SetUploadPolicy(TOptions::upAutomatic);
    FOptions.Save(false);
  }
  return Answer == 0 ? TUpload::Upload : Answer == 2 ? TUpload::Always : TUpload::DontUpload;
}

ICheckDecisions::TUpload TCheckHost::UploadFile(const std::wstring& FileName, std::uint64_t Size,
                                                bool Rescan) {
  return AskUploadFile(FOptions, FileName, Size, Rescan);
}

int64_t TCheckHost::UploadLimit() {
  return FOptions.MaxFileSize();
}

std::unique_ptr<TCheckContext> TCheckHost::NewContext() {
  // This host is both the context's progress and its decisions, so it must outlive the context.
  // The settings are read from FOptions at this moment.
  return std::make_unique<TCheckContext>(TCheckSettings::From(FOptions), FClock, FSleep, *this,
                                         *this);
}
