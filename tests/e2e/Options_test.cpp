// The options dialog from the host's configuration menu: what it shows, refuses, saves and keeps,
// and what becomes of values stored out of range.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// A number as the settings store keeps a negative one: its 64-bit two's complement.
std::uint64_t Stored64(std::int64_t Value) {
  return static_cast<std::uint64_t>(Value);
}

void StoreSample(TCheck& Check) {
  Check.Set("ApiKey", "old-key");
  Check.Set("MaxFileSizeStr", "10M");
  Check.Set("InitialScanTime", 60);
  Check.Set("DelayBetweenReportChecks", 20);
  Check.Set("CommandLinePrefix", "vt");
  Check.Set("UseRescanAPI", 0);
  Check.Set("Proxy", "http://127.0.0.1:3128");
  Check.Set("RequestsPerMinute", 6);
  Check.Set("CacheHours", 12);
  Check.Set("ApiVersion", 3);
  Check.Set("UploadPolicy", 1);
}

bool ConfigureReturned(const TRun& Run, int Value) {
  return Run.Transcript.find(L"ConfigureW returned " + std::to_wstring(Value)) !=
         std::wstring::npos;
}

TEST(OptionsDialog, ShowsTheStoredValuesAndSavesTheEdits) {
  TCheck Check({}, false);
  StoreSample(Check);

  // The API key line has the focus; the other lines are reached by their hotkeys.
  const TRun Run = Check.Configure(L"\"new-key\" Alt+w \"90\" Alt+q \"0\" Alt+h \"48\" "
                                   L"Alt+x \"direct\" Alt+r Alt+2 Alt+n Enter");

  ASSERT_FALSE(Run.Steps.empty());
  const int Shown = Run.IndexOf(Msg(MOptApiKey));
  ASSERT_GE(Shown, 0) << WideToUtf8(Run.Transcript);
  const auto& Screen = Run.Steps[static_cast<size_t>(Shown)];
  for (const wchar_t* Value :
       {L"10M", L"60", L"20", L"http://127.0.0.1:3128", L"(\u2022) 3", L"(\u2022) As"})
    EXPECT_TRUE(TRun::StepShows(Screen, Value)) << WideToUtf8(Value);
  // The key is a secret: the dialog shows it masked, never in the clear.
  EXPECT_TRUE(TRun::StepShows(Screen, L"*******"));
  EXPECT_FALSE(TRun::StepShows(Screen, L"old-key"));
  // The privacy sentence stands beside the upload choice.
  EXPECT_TRUE(TRun::StepShows(Screen, Msg(MOptUploadPrivacy)));

  EXPECT_EQ(Check.Stored("ApiKey"), "new-key") << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Stored("MaxFileSizeStr"), "10M");
  EXPECT_EQ(Check.Stored("InitialScanTime"), 90u);
  EXPECT_EQ(Check.Stored("DelayBetweenReportChecks"), 20u);
  EXPECT_EQ(Check.Stored("RequestsPerMinute"), 0u);
  EXPECT_EQ(Check.Stored("CacheHours"), 48u);
  EXPECT_EQ(Check.Stored("Proxy"), "direct");
  EXPECT_EQ(Check.Stored("UseRescanAPI"), 1u);
  EXPECT_EQ(Check.Stored("ApiVersion"), 2u);
  EXPECT_EQ(Check.Stored("UploadPolicy"), 2u);
  EXPECT_TRUE(ConfigureReturned(Run, 1));
}

TEST(OptionsDialog, CancelChangesNothing) {
  TCheck Check({}, false);
  StoreSample(Check);

  const TRun Run = Check.Configure(L"\"changed\" Alt+l \"1K\" Alt+w \"5\" Alt+p \"c\" Esc");

  EXPECT_EQ(Check.Stored("ApiKey"), "old-key");
  EXPECT_EQ(Check.Stored("MaxFileSizeStr"), "10M");
  EXPECT_EQ(Check.Stored("InitialScanTime"), 60u);
  EXPECT_EQ(Check.Stored("CommandLinePrefix"), "vt");
  EXPECT_TRUE(Run.Boxes().empty()) << "Cancel checks nothing";
  EXPECT_TRUE(ConfigureReturned(Run, 0)) << WideToUtf8(Run.Transcript);
}

// OK with a value that cannot be saved: a message naming what is wrong, then the dialog again
// with the focus on that line, where the correction is typed.
TEST(OptionsDialog, RefusesWhatCannotBeSavedAndStaysOnThatLine) {
  struct TCase {
    std::wstring Typed;
    int Field; // the label of the line, which titles the box
    std::wstring Shown;
    std::wstring Fix;
    const char* Key;
    nlohmann::json Saved;
  };
  const std::wstring Waits = FormatText(Msg(MOptNumberRange), 1, 3600);
  const std::wstring Beyond = FormatText(Msg(MSizeBeyondService), FormatText(Msg(MSizeMB), L"650"));
  const TCase Cases[] = {
      {L"Alt+w \"-1\"", MOptInitialScanTime, FormatText(Msg(MOptNumberRange), 0, 3600),
       L"BS BS \"5\"", "InitialScanTime", 5u},
      {L"Alt+d \"0\"", MOptDelayBetweenChecks, Waits, L"BS \"5\"", "DelayBetweenReportChecks", 5u},
      {L"Alt+d \"-5\"", MOptDelayBetweenChecks, Waits, L"BS BS \"2\"", "DelayBetweenReportChecks",
       2u},
      {L"Alt+d \"3601\"", MOptDelayBetweenChecks, Waits, L"BS", "DelayBetweenReportChecks", 360u},
      {L"Alt+d \"soon\"", MOptDelayBetweenChecks, Waits, L"BS BS BS BS \"$10\"",
       "DelayBetweenReportChecks", 16u},
      {L"Alt+q \"1001\"", MOptRequestsPerMinute, FormatText(Msg(MOptNumberRange), 0, 1000), L"BS",
       "RequestsPerMinute", 100u},
      {L"Alt+h \"8761\"", MOptCacheHours, FormatText(Msg(MOptNumberRange), 0, 8760), L"BS",
       "CacheHours", 876u},
      // A bad size limit says what is wrong and what is allowed; an empty one is no 0-byte limit.
      {L"Alt+l \"5MB\"", MOptMaxFileSize, FormatText(Msg(MSizeInvalidChar), 3), L"BS",
       "MaxFileSizeStr", "5M"},
      {L"Alt+l \"5M5\"", MOptMaxFileSize, Msg(MSizeAllowed), L"BS", "MaxFileSizeStr", "5M"},
      {L"Alt+l End BS BS BS", MOptMaxFileSize, Msg(MSizeEmpty), L"\"8M\"", "MaxFileSizeStr", "8M"},
      // 0 would mean "never upload", which the upload policy says; the service takes 650 MB.
      {L"Alt+l \"0\"", MOptMaxFileSize, Msg(MSizeZero), L"BS \"1K\"", "MaxFileSizeStr", "1K"},
      {L"Alt+l \"651M\"", MOptMaxFileSize, Beyond, L"BS BS BS BS \"650M\"", "MaxFileSizeStr",
       "650M"},
      {L"Alt+l \"9999999999999999999G\"", MOptMaxFileSize, Beyond,
       L"End BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS \"600M\"",
       "MaxFileSizeStr", "600M"},
      {L"Alt+p \"c\"", MOptCommandLinePrefix, Msg(MOptBadPrefix), L"\"d\"", "CommandLinePrefix",
       "cd"},
      {L"Alt+p \"a:b\"", MOptCommandLinePrefix, Msg(MOptBadPrefix), L"Left Left Del",
       "CommandLinePrefix", "ab"},
      // Blanks are refused, not squeezed out; the host never routes a prefix starting with "/".
      {L"Alt+p \"v t\"", MOptCommandLinePrefix, Msg(MOptBadPrefix), L"Left BS", "CommandLinePrefix",
       "vt"},
      {L"Alt+p \"/vt\"", MOptCommandLinePrefix, Msg(MOptBadPrefix), L"Home Del",
       "CommandLinePrefix", "vt"},
      {L"Alt+x \"socks5://127.0.0.1:1080\"", MOptProxy, Msg(MOptBadProxy),
       L"Home Del Del Del Del Del Del \"http\"", "Proxy", "http://127.0.0.1:1080"},
      {L"Alt+x \"http://user:secret@proxy:8080\"", MOptProxy, Msg(MOptBadProxy),
       L"Home Right Right Right Right Right Right Right Del Del Del Del Del Del Del Del Del Del "
       L"Del Del",
       "Proxy", "http://proxy:8080"},
      {L"Alt+x \"http://proxy\"", MOptProxy, Msg(MOptBadProxy), L"\":3128\"", "Proxy",
       "http://proxy:3128"},
      // Neither transport speaks to a proxy over TLS: refused with the forms that work.
      {L"Alt+x \"https://proxy:3128\"", MOptProxy, Msg(MOptBadProxy),
       L"Home Right Right Right Right Del", "Proxy", "http://proxy:3128"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(WideToUtf8(Case.Typed));
    TCheck Check({}, false);
    StoreSample(Check);

    // OK refused, the message closed, the correction typed where the focus is, OK again.
    const TRun Run = Check.Configure(Case.Typed + L" Enter Enter " + Case.Fix + L" Enter");

    const auto Boxes = Run.Boxes();
    ASSERT_EQ(Boxes.size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Boxes[0], Case.Shown)) << WideToUtf8(Run.Transcript);
    std::wstring Field = Msg(Case.Field);
    if (Field.ends_with(L":"))
      Field.pop_back();
    EXPECT_TRUE(TRun::StepShows(*Boxes[0], L" " + Field + L" ")) << WideToUtf8(Run.Transcript);
    EXPECT_EQ(Check.Stored(Case.Key), Case.Saved) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(ConfigureReturned(Run, 1));
  }
}

// What the host and the transport read is taken as typed: no prefix at all, two prefixes, the
// proxy forms in any letter case.
TEST(OptionsDialog, AcceptsEveryFormTheHostAndTheTransportRead) {
  for (const std::wstring& Prefix : {std::wstring(L""), std::wstring(L"vt:vtot")}) {
    TCheck Check({}, false);
    StoreSample(Check);
    const std::wstring TypePrefix =
        Prefix.empty() ? L"Alt+p End BS BS" : L"Alt+p \"" + Prefix + L"\"";
    const TRun Run = Check.Configure(TypePrefix + L" Alt+x \"DIRECT\" Enter");
    EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
    EXPECT_EQ(Check.Stored("CommandLinePrefix"), WideToUtf8(Prefix));
    EXPECT_EQ(Check.Stored("Proxy"), "DIRECT");
  }
}

// Values stored by hand or by an older version, out of range: read as the nearest value the
// dialog accepts, and saved so at the next OK.
TEST(StoredOptions, OutOfRangeValuesAreReadClamped) {
  TCheck Check({}, false);
  StoreSample(Check);
  Check.Set("InitialScanTime", Stored64(-5));
  Check.Set("DelayBetweenReportChecks", 0);
  Check.Set("RequestsPerMinute", 5000);
  Check.Set("CacheHours", Stored64(-1));
  Check.Set("CommandLinePrefix", "c");

  // A new key makes OK save every value.
  const TRun Run = Check.Configure(L"\"new-key\" Enter");

  EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Stored("InitialScanTime"), 0u);
  EXPECT_EQ(Check.Stored("DelayBetweenReportChecks"), 1u);
  EXPECT_EQ(Check.Stored("RequestsPerMinute"), 1000u);
  EXPECT_EQ(Check.Stored("CacheHours"), 0u);
  EXPECT_EQ(Check.Stored("CommandLinePrefix"), "vt");
}

// A delay of -5 in the profile once polled the service without pause, hundreds of times a
// minute: read as 1 s, every repeated poll waits a second at least.
TEST(StoredOptions, NegativeDelayPollsOnceASecondAtMost) {
  TCheck Check({"--queued-polls", "3"});
  Check.Set("InitialScanTime", Stored64(-5));
  Check.Set("DelayBetweenReportChecks", Stored64(-5));
  Check.AddFile("fresh.bin", "content the service has never seen, polled");

  const auto Start = std::chrono::steady_clock::now();
  const TRun Run = Check.Menu(L"fresh.bin", L"Esc");
  const auto Elapsed = std::chrono::steady_clock::now() - Start;

  // The look-up by hash, three polls answered "queued", the ready report.
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 5u) << WideToUtf8(Run.Transcript);
  // No wait after the upload (read as 0), one second before each of the three repeated polls.
  EXPECT_GE(Elapsed, std::chrono::seconds(3));
}

TEST(OptionsDialog, SignUpOpensThePageAndKeepsTheDialogOpen) {
  TCheck Check({}, false);
  StoreSample(Check);
  // A stand-in browser that notes the address it was asked to open.
  const fs::path Bin = Check.PanelDir() / "bin";
  const fs::path Opened = Check.PanelDir() / "opened.txt";
  fs::create_directory(Bin);
  {
    std::ofstream Script(Bin / "xdg-open");
    // It takes its time, as browsers do: the plugin may be unloaded before it is done.
    Script << "#!/bin/sh\nsleep 1\nprintf '%s' \"$1\" > '" << Opened.string() << "'\n";
  }
  fs::permissions(Bin / "xdg-open", fs::perms::owner_all);
  const std::string Path = Bin.string() + ":" + std::getenv("PATH");
  ::setenv("PATH", Path.c_str(), 1);

  // The button follows the key's line; Shift+Tab goes back to the line, Enter is OK.
  const TRun Run = Check.Configure(L"\"typed-key\" Tab Enter Shift+Tab Enter");

  for (int i = 0; i < 50 && !fs::exists(Opened); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream In(Opened);
  const std::string Url((std::istreambuf_iterator<char>(In)), {});
  EXPECT_EQ(Url, "https://www.virustotal.com/gui/join-us");
  EXPECT_EQ(Check.Stored("ApiKey"), "typed-key") << WideToUtf8(Run.Transcript);
}

} // namespace
