// TCheckContext: the settings read at a check's start, its connections and its request pacing.
#include "plugin/check/uCheckContext.h"

#include <algorithm>

#include "platform/Format.h"
#include "plugin/service/uVirusTotalFactory.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"

namespace {

constexpr std::uint32_t WaitStep = 200;

} // namespace

TCheckSettings TCheckSettings::From(const TOptions& Options) {
  TCheckSettings Settings;
  Settings.ApiKey = Options.GetApiKey();
  Settings.Proxy = Options.GetProxy();
  Settings.ApiVersion = Options.GetApiVersion();
  Settings.InitialScanTime = Options.GetInitialScanTime();
  Settings.DelayBetweenReportChecks = Options.GetDelayBetweenReportChecks();
  Settings.MaxWaitMinutes = Options.GetMaxWaitMinutes();
  Settings.RequestsPerMinute = Options.GetRequestsPerMinute();
  Settings.CacheHours = Options.GetCacheHours();
  Settings.UploadPolicy = Options.GetUploadPolicy();
  return Settings;
}

TCheckContext::TCheckContext(TCheckSettings TheSettings, std::function<std::uint64_t()> TheClock,
                             std::function<void(std::uint32_t)> TheSleep,
                             ICheckProgress& TheProgress, ICheckDecisions& TheDecisions)
    : Settings(std::move(TheSettings)), Clock(std::move(TheClock)), Sleep(std::move(TheSleep)),
      Progress(TheProgress), Decisions(TheDecisions), Pacer(Settings.RequestsPerMinute, Clock),
      Store(TReportStore::DefaultFolder()) {}

std::shared_ptr<IVirusTotal> TCheckContext::NewClient() {
  std::shared_ptr<IVirusTotal> Client =
      CreateVirusTotal(Settings.ApiKey, Settings.ApiVersion, Settings.Proxy, FSession);
  Client->SetOnWaiting([this](IVirusTotal&) { Progress.Poll(); });
  return Client;
}

void TCheckContext::Pace(const std::function<void(int Seconds, bool First)>& Waiting) {
  bool First = true;
  for (std::uint64_t Delay; (Delay = Pacer.Delay()) > 0; First = false) {
    if (Waiting)
      Waiting(static_cast<int>((Delay + 999) / 1000), First);
    Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(Delay, WaitStep)));
  }
  Pacer.Sent();
}

void TCheckContext::Wait(int32_t Seconds, const std::wstring& Msg) {
  WaitSeconds(Clock, Sleep, Progress, Seconds, Msg);
}

void WaitSeconds(const std::function<std::uint64_t()>& Clock,
                 const std::function<void(std::uint32_t)>& Sleep, ICheckProgress& Progress,
                 int32_t Seconds, const std::wstring& Msg) {
  // No wait asked for: none taken, not even one step.
  if (Seconds <= 0)
    return;
  const int64_t Length = static_cast<int64_t>(Seconds) * 1000;
  const std::wstring Title = TFarModule::GetMessageText(MTitle);
  // The phase and the whole seconds still to wait (a wait of a minute is long without them).
  const auto Show = [&](int64_t Elapsed, int64_t Position, int64_t Total, bool Force) {
    const int64_t Left = std::max<int64_t>(0, (Length - Elapsed + 999) / 1000);
    Progress.Show(
        {Title,
         FormatText(TFarModule::GetMessageText(MWaitSecondsLeft), Msg, static_cast<int>(Left)),
         Progress.Bar(Position, Total)},
        Force);
  };
  Show(0, 0, 1, true);
  // Elapsed time comes from a monotonic clock: a change of the wall clock (daylight saving, a
  // correction) must neither end the wait at once nor stretch it.
  const std::uint64_t Start = Clock();
  for (;;) {
    const auto Elapsed = static_cast<int64_t>(Clock() - Start);
    if (Elapsed > Length)
      break;
    Sleep(WaitStep);
    Show(Elapsed, Elapsed / 100, static_cast<int64_t>(Seconds) * 10, false);
  }
}
