// A check's requests and what became of its files, the same for one file and for a run over
// several: the rate the user sets is a 60-second window, polls are a second apart at least, and
// a file too large for the service ends as such wherever it is checked. On a clock that moves
// only while the check sleeps, against the stand-in service, whose request log gives each
// request the clock's time when it arrived.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FarPlugin.h"
#include "platform/Text.h"
#include "plugin/check/uCheckOutcome.h"
#include "plugin/uPlugin.h"
#include "plugin/uPluginGuids.h"
#include "standin/host/FarHost.h"
#include "tests/support/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;

struct TRequest {
  std::uint64_t At; // the check's clock, in milliseconds
  std::string Line; // "GET /vtapi/v2/file/report?..." and the like
};

// One check in a host of its own, the plugin linked in, with Keys answering its boxes.
class TPacedCheck {
public:
  TPacedCheck(const std::wstring& Keys, std::vector<std::string> ServiceArgs)
      : FService(std::move(ServiceArgs), vt::test::ServiceProcess::Capture::On) {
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
    Settings.SetApiKey(L"0123456789abcdef");
    Settings.SetApiVersion(2);
    Settings.SetInitialScanTime(2);
    Settings.SetDelayBetweenReportChecks(0);
    Settings.SetMaxWaitMinutes(0);
    Settings.SetRequestsPerMinute(0);
    Settings.SetCacheHours(0);
    Settings.SetUploadPolicy(TOptions::upAutomatic);
    // Requests take no time on this clock; each is stamped with the time of the next sleep.
    Plugin().WaitClock = [this] { return FNow; };
    Plugin().WaitSleep = [this](std::uint32_t Milliseconds) {
      Stamp();
      FNow += Milliseconds;
    };
  }
  ~TPacedCheck() {
    TFarPlugin::Finalize();
    FHost.reset();
    ::unsetenv("VT_API_URL");
    ::unsetenv("VT_CA_BUNDLE");
  }

  static TPlugin& Plugin() { return static_cast<TPlugin&>(TFarPlugin::Plugin()); }
  std::wstring AddFile(const std::string& Name, const std::string& Content) const {
    return Utf8ToWide(FDir.Write(Name, Content).string());
  }
  // Checks the files as the user's request would: one file alone, several in one run.
  void Check(const std::vector<std::wstring>& Files) {
    try {
      if (Files.size() == 1)
        Plugin().ScanFile(Files[0]);
      else
        Plugin().ScanFiles(Files);
    } catch (const ESilentAbort&) {
    }
    Stamp();
  }
  const std::vector<TRequest>& Requests() const { return FRequests; }
  std::string Transcript() const { return WideToUtf8(FHost->GetTranscript().Text()); }

private:
  // The requests that arrived since the last look, at the clock's time now.
  void Stamp() {
    std::vector<fs::path> Files;
    for (const auto& Entry : fs::directory_iterator(FService.CaptureDir()))
      if (Entry.path().extension() == ".req")
        Files.push_back(Entry.path());
    if (Files.size() == FRequests.size())
      return;
    const std::vector<std::string> All = FService.Captured();
    for (size_t i = FRequests.size(); i < All.size(); ++i)
      FRequests.push_back({FNow, All[i].substr(0, All[i].find('\r'))});
  }

  vt::test::ScratchDir FDir;
  vt::test::ServiceProcess FService;
  std::unique_ptr<FarHost> FHost;
  std::uint64_t FNow = 1000000;
  std::vector<TRequest> FRequests;
};

// The most requests any 60-second window holds.
size_t BusiestMinute(const std::vector<TRequest>& Requests) {
  size_t Most = 0;
  for (size_t i = 0; i < Requests.size(); ++i) {
    size_t InWindow = 0;
    for (size_t j = i; j < Requests.size() && Requests[j].At < Requests[i].At + 60000; ++j)
      ++InWindow;
    Most = std::max(Most, InWindow);
  }
  return Most;
}

bool IsUpload(const TRequest& Request) {
  return Request.Line.rfind("POST ", 0) == 0;
}

bool IsPoll(const TRequest& Request) {
  return Request.Line.find("/vtapi/v2/file/report") != std::string::npos;
}

// One unknown file and ten: each uploaded, waited for and polled many times.
const size_t FileCounts[] = {1, 10};

std::vector<std::wstring> UnknownFiles(TPacedCheck& Check, size_t Count) {
  std::vector<std::wstring> Files;
  for (size_t i = 0; i < Count; ++i)
    Files.push_back(Check.AddFile("unknown" + std::to_string(i) + ".bin",
                                  "a file the service has not seen, number " + std::to_string(i)));
  return Files;
}

TEST(Pacing, NoMinuteHoldsMoreRequestsThanTheRateAndALookUpAndItsUploadGoTogether) {
  for (const size_t Count : FileCounts) {
    SCOPED_TRACE(Count);
    TPacedCheck Check(L"Esc", {"--queued-polls", "6"});
    TPacedCheck::Plugin().Options().SetRequestsPerMinute(4);
    Check.Check(UnknownFiles(Check, Count));

    const auto& Requests = Check.Requests();
    ASSERT_GE(Requests.size(), Count * 2 + 6) << Check.Transcript();
    EXPECT_LE(BusiestMinute(Requests), 4u);
    EXPECT_EQ(std::count_if(Requests.begin(), Requests.end(), IsUpload),
              static_cast<std::ptrdiff_t>(Count));
    if (Count == 1) {
      // Within the allowance nothing is held: the upload follows its look-up at once.
      ASSERT_TRUE(IsUpload(Requests[1])) << Requests[1].Line;
      EXPECT_EQ(Requests[1].At, Requests[0].At);
    }
  }
}

TEST(Pacing, PollsAreASecondApartWhateverDelayIsStored) {
  for (const int32_t Delay : {0, -5}) {
    for (const size_t Count : FileCounts) {
      SCOPED_TRACE(testing::Message() << "delay " << Delay << ", files " << Count);
      TPacedCheck Check(L"Esc", {"--queued-polls", "4"});
      TPacedCheck::Plugin().Options().SetDelayBetweenReportChecks(Delay);
      Check.Check(UnknownFiles(Check, Count));

      // Each resource asked for again a second after the last time at least.
      std::map<std::string, std::vector<std::uint64_t>> Asked;
      for (const TRequest& Request : Check.Requests())
        if (IsPoll(Request))
          Asked[Request.Line].push_back(Request.At);
      size_t Polls = 0;
      for (const auto& [Line, Times] : Asked) {
        Polls += Times.size();
        for (size_t i = 1; i < Times.size(); ++i)
          EXPECT_GE(Times[i] - Times[i - 1], 1000u) << Line;
      }
      EXPECT_GE(Polls, Count * 5) << Check.Transcript();
    }
  }
}

TEST(Outcomes, AFileOverALimitEndsAsSuchAloneAndWithAnother) {
  // v2 takes 32 MB bodies; the user's own limit of 1G allows far more, one of 1K does not.
  struct TCase {
    const wchar_t* UserLimit;
    size_t Size;
    TCheckOutcome::TKind Kind;
  };
  const TCase Cases[] = {{L"1G", 40u << 20, TCheckOutcome::TooLargeForService},
                         {L"1K", 4096, TCheckOutcome::TooLarge}};
  for (const TCase& Case : Cases) {
    for (const bool Alone : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << WideToUtf8(Case.UserLimit) << (Alone ? ", alone" : ", with a small file"));
      TPacedCheck Check(Alone ? L"Enter" : L"Esc", {});
      TPacedCheck::Plugin().Options().SetMaxFileSizeStr(Case.UserLimit);
      std::vector<std::wstring> Files = {Check.AddFile("large.bin", std::string(Case.Size, 'x'))};
      if (!Alone)
        Files.push_back(Check.AddFile("small.bin", "a small file the service does not know"));
      TPacedCheck::Plugin().Outcomes.Clear();
      Check.Check(Files);

      const auto& Outcomes = TPacedCheck::Plugin().Outcomes.Items();
      ASSERT_EQ(Outcomes.size(), Files.size()) << Check.Transcript();
      EXPECT_EQ(Outcomes[0].Path, Files[0]);
      EXPECT_EQ(Outcomes[0].Kind, Case.Kind);
      if (Case.Kind == TCheckOutcome::TooLargeForService) {
        EXPECT_NE(Outcomes[0].Message.find(L"large.bin"), std::wstring::npos)
            << WideToUtf8(Outcomes[0].Message);
      }
      EXPECT_EQ(std::count_if(Check.Requests().begin(), Check.Requests().end(), IsUpload),
                Alone ? 0 : 1);
    }
  }
}

} // namespace
