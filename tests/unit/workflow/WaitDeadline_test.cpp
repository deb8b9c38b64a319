// Waiting for a report has an end: once MaxWaitMinutes have passed a box says how long it has
// waited and offers to keep waiting or to give up. On a clock the test moves, against a service
// whose reports stay queued for ever.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "framework/FarPlugin.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"
#include "plugin/uPluginGuids.h"
#include "standin/host/FarHost.h"
#include "tests/support/ServiceProcess.h"

namespace {

// One request in a host of its own, the plugin linked in, with Keys answering its boxes.
class TEndlessQueue {
public:
  TEndlessQueue(const std::wstring& Keys, int Version, const std::wstring& ApiKey) {
    ::setenv("VT_API_URL", FService.BaseUrl().c_str(), 1);
    ::setenv("VT_CA_BUNDLE", FService.CaFile().c_str(), 1);
    HostOptions Options;
    Options.PluginFolder = VT_PLUGIN_DIR;
    Options.Profile = FDir.Path() / "profile";
    Options.PanelDirectory = FDir.Path();
    Options.Keys = Keys;
    FHost = std::make_unique<FarHost>(Options);
    TFarPlugin::Initialize(std::make_unique<TPlugin>());
    Plugin().CopyStartupInfo(FHost->AttachInProcess(PluginGuid));
    TOptions& Settings = Plugin().Options();
    Settings.SetApiKey(ApiKey);
    Settings.SetApiVersion(Version);
    Settings.SetInitialScanTime(5);
    Settings.SetDelayBetweenReportChecks(5);
    Settings.SetMaxWaitMinutes(1);
    Settings.SetRequestsPerMinute(0);
    // The clock moves only while the workflow sleeps: requests take no time on it.
    Plugin().WaitClock = [this] { return FNow; };
    Plugin().WaitSleep = [this](std::uint32_t Milliseconds) { FNow += Milliseconds; };
  }
  ~TEndlessQueue() {
    TFarPlugin::Finalize();
    FHost.reset();
    ::unsetenv("VT_API_URL");
    ::unsetenv("VT_CA_BUNDLE");
  }

  static TPlugin& Plugin() { return static_cast<TPlugin&>(TFarPlugin::Plugin()); }
  std::wstring AddFile(const std::string& Name, const std::string& Content) const {
    return Utf8ToWide(FDir.Write(Name, Content).string());
  }
  bool Shows(const std::wstring& Text) const {
    return FHost->GetTranscript().Text().find(Text) != std::wstring::npos;
  }
  std::string Transcript() const { return WideToUtf8(FHost->GetTranscript().Text()); }
  // Report look-ups and polls the service received.
  size_t Polls() const {
    size_t Count = 0;
    for (const std::string& Request : FService.Captured())
      if (Request.rfind("GET /api/v3/analyses/", 0) == 0 ||
          Request.find("/vtapi/v2/file/report") != std::string::npos)
        ++Count;
    return Count;
  }

private:
  vt::test::ScratchDir FDir;
  vt::test::ServiceProcess FService{{}, vt::test::ServiceProcess::Capture::On};
  std::unique_ptr<FarHost> FHost;
  std::uint64_t FNow = 1000000;
};

std::wstring Waited(int Minutes) {
  return FormatText(TFarModule::GetMessageText(MWaitedTooLong), Minutes);
}

TEST(WaitDeadline, AReportThatStaysQueuedIsWaitedForUntilTheUserGivesUp) {
  for (int Version : {2, 3}) {
    SCOPED_TRACE(Version);
    // The first box: keep waiting; the second: Esc, which gives up.
    TEndlessQueue Check(L"Enter Esc", Version,
                        Version == 2 ? L"fault-queued@poll" : L"fault-queued");
    const std::wstring File = Check.AddFile("unknown.bin", "a file the service scans for ever");

    EXPECT_THROW(TEndlessQueue::Plugin().ScanFile(File), ESilentAbort);

    EXPECT_TRUE(Check.Shows(Waited(1))) << Check.Transcript();
    EXPECT_TRUE(Check.Shows(Waited(2)));
    EXPECT_FALSE(Check.Shows(Waited(3)));
    // The same outcome as a run's: stopped while polling, at the second question.
    const auto& Outcomes = TEndlessQueue::Plugin().Outcomes.Items();
    ASSERT_EQ(Outcomes.size(), 1u);
    EXPECT_EQ(Outcomes[0].Kind, TCheckOutcome::Stopped);
    EXPECT_EQ(Outcomes[0].Stage, TCheckStage::Polling);
    EXPECT_EQ(Outcomes[0].Message, Waited(2));
    // Polls every 5.2 s for two minutes after the first wait, and not one more.
    EXPECT_GE(Check.Polls(), 20u);
    EXPECT_LE(Check.Polls(), 28u);
  }
}

TEST(WaitDeadline, ARunOverSeveralFilesStopsWaitingWhenTheUserGivesUp) {
  // The deadline box: give up; then the results, closed.
  TEndlessQueue Check(L"Esc Esc", 2, L"fault-queued@poll");
  const std::wstring One = Check.AddFile("one.bin", "first file scanned for ever");
  const std::wstring Two = Check.AddFile("two.bin", "second file scanned for ever");

  EXPECT_TRUE(TEndlessQueue::Plugin().ScanFiles({One, Two}));

  EXPECT_TRUE(Check.Shows(Waited(1))) << Check.Transcript();
  EXPECT_TRUE(Check.Shows(TFarModule::GetMessageText(MResultNotChecked)));
  // What a macro or `./vt check` is handed: stopped by the user while polling, at which question.
  for (const TCheckOutcome& Outcome : TEndlessQueue::Plugin().Outcomes.Items()) {
    EXPECT_EQ(Outcome.Kind, TCheckOutcome::Stopped);
    EXPECT_EQ(Outcome.Stage, TCheckStage::Polling);
    EXPECT_EQ(Outcome.Message, Waited(1));
  }
  EXPECT_EQ(TEndlessQueue::Plugin().Outcomes.Items().size(), 2u);
  EXPECT_LE(Check.Polls(), 2u + 2u * 13u) << "two look-ups, then a minute of rounds";
}

} // namespace
