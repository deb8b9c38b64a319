// The options dialog from the host's configuration menu: what it shows, saves and keeps.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

void StoreSample(TCheck& Check) {
  Check.Set("ApiKey", "old-key");
  Check.Set("MaxFileSizeStr", "10M");
  Check.Set("InitialScanTime", 60);
  Check.Set("DelayBetweenReportChecks", 20);
  Check.Set("CommandLinePrefix", "vt");
  Check.Set("UseRescanAPI", 0);
}

TEST(OptionsDialog, ShowsTheStoredValuesAndSavesTheEdits) {
  TCheck Check({}, false);
  StoreSample(Check);

  // API key line (focused), size, initial wait, delay, prefix, check box; Enter confirms.
  const TRun Run = Check.Configure(L"\"new-key\" Tab Tab \"90\" Tab \"abc\" Tab Tab Space Enter");

  ASSERT_FALSE(Run.Steps.empty());
  const int Shown = Run.IndexOf(Msg(MOptApiKey));
  ASSERT_GE(Shown, 0) << WideToUtf8(Run.Transcript);
  const auto& Screen = Run.Steps[static_cast<size_t>(Shown)];
  for (const wchar_t* Value : {L"10M", L"60", L"20"})
    EXPECT_TRUE(TRun::StepShows(Screen, Value)) << WideToUtf8(Value);
  // The key is a secret: the dialog shows it masked, never in the clear.
  EXPECT_TRUE(TRun::StepShows(Screen, L"*******"));
  EXPECT_FALSE(TRun::StepShows(Screen, L"old-key"));

  EXPECT_EQ(Check.Stored("ApiKey"), "new-key") << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Check.Stored("MaxFileSizeStr"), "10M");
  EXPECT_EQ(Check.Stored("InitialScanTime"), 90u);
  EXPECT_EQ(Check.Stored("DelayBetweenReportChecks"), 20u) << "abc is not a number";
  EXPECT_EQ(Check.Stored("UseRescanAPI"), 1u);
  EXPECT_NE(Run.Transcript.find(L"ConfigureW returned 1"), std::wstring::npos);
}

TEST(OptionsDialog, CancelChangesNothing) {
  TCheck Check({}, false);
  StoreSample(Check);

  const TRun Run = Check.Configure(L"\"changed\" Tab \"1K\" Tab \"5\" Esc");

  EXPECT_EQ(Check.Stored("ApiKey"), "old-key");
  EXPECT_EQ(Check.Stored("MaxFileSizeStr"), "10M");
  EXPECT_EQ(Check.Stored("InitialScanTime"), 60u);
  EXPECT_NE(Run.Transcript.find(L"ConfigureW returned 0"), std::wstring::npos)
      << WideToUtf8(Run.Transcript);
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

  const TRun Run = Check.Configure(L"\"typed-key\" Shift+Tab Enter Tab Enter");

  for (int i = 0; i < 50 && !fs::exists(Opened); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream In(Opened);
  const std::string Url((std::istreambuf_iterator<char>(In)), {});
  EXPECT_EQ(Url, "https://www.virustotal.com/gui/join-us");
  EXPECT_EQ(Check.Stored("ApiKey"), "typed-key") << WideToUtf8(Run.Transcript);
}

} // namespace
