// F1 in the plugin's dialogs shows their help topic in the host's language, and the box for a
// missing API key leads to the settings.
#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "standin/host/HelpFile.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// A topic's title as the help viewer shows it, from the help file the build put beside the
// plugin.
std::wstring TopicTitle(const char* File, const wchar_t* Topic) {
  const HelpFile Help = LoadHelpFile(fs::path(VT_PLUGIN_DIR) / File);
  const HelpTopic* Found = Help.Find(Topic);
  EXPECT_NE(Found, nullptr) << File;
  return Found ? LayoutHelpTopic(*Found, Help.WrapMark, 76).Title : L"?";
}

struct THelpCase {
  const wchar_t* Language;
  const char* File;
};

} // namespace

TEST(Help, F1InTheReportAndOptionsDialogsShowsTheirTopicInTheHostsLanguage) {
  const std::string Content = "a file the service knows";
  vt::test::ScratchDir Known;
  const std::string KnownFile = KnownReportFile(Known, Content, ThreeEngineReport());
  for (const THelpCase& Case :
       {THelpCase{L"English", "VirusTotalEng.hlf"}, THelpCase{L"Russian", "VirusTotalRus.hlf"}}) {
    SCOPED_TRACE(Case.File);
    const std::wstring Shown = L" (" + Utf8ToWide(Case.File) + L")";
    TCheck Check({"--known", KnownFile});
    Check.Language = Case.Language;
    Check.AddFile("sample.exe", Content);

    const TRun Report = Check.Menu(L"sample.exe", L"F1 Esc Esc");
    const TranscriptStep* Help = Report.FirstShowing(TopicTitle(Case.File, L"Report"));
    ASSERT_NE(Help, nullptr) << WideToUtf8(Report.Transcript);
    EXPECT_EQ(Help->What, L"help topic \"Report\"" + Shown);
    // Closing the help goes back to the dialog, which Esc then closes.
    EXPECT_NE(Report.Transcript.find(L"help closed"), std::wstring::npos);
    EXPECT_NE(Report.Transcript.find(L"(dialog closed)"), std::wstring::npos);

    const TRun Options = Check.Configure(L"F1 Esc Esc");
    Help = Options.FirstShowing(TopicTitle(Case.File, L"Config"));
    ASSERT_NE(Help, nullptr) << WideToUtf8(Options.Transcript);
    EXPECT_EQ(Help->What, L"help topic \"Config\"" + Shown);
  }
}

struct TApiKeyCase {
  const char* Name;
  const wchar_t* Keys;
  bool SettingsShown;
  const char* KeyAfter;
  bool Checked;
};

TEST(ApiKeyBox, OffersTheSettingsAndTheCheckGoesOnWithTheKeyEntered) {
  const std::string Content = "a file the service knows";
  vt::test::ScratchDir Known;
  const std::string KnownFile = KnownReportFile(Known, Content, ThreeEngineReport());
  const TApiKeyCase Cases[] = {
      {"key entered", L"Enter \"entered-key\" Enter Esc", true, "entered-key", true},
      {"settings cancelled", L"Enter \"entered-key\" Esc", true, "", false},
      {"settings confirmed without a key", L"Enter Enter", true, "", false},
      {"box cancelled", L"Right Enter", false, "", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check({"--known", KnownFile});
    Check.Set("ApiKey", "");
    Check.AddFile("sample.exe", Content);

    const TRun Run = Check.Menu(L"sample.exe", Case.Keys);

    const TranscriptStep* Box = Run.FirstShowing(Msg(MOpenSettings));
    ASSERT_NE(Box, nullptr) << WideToUtf8(Run.Transcript);
    // Its first words: the box wraps the text over rows that the progress box behind it crosses.
    EXPECT_TRUE(TRun::StepShows(*Box, Msg(MNoApiKey).substr(0, 20)));
    EXPECT_EQ(Run.Shows(Msg(MOptApiKey)), Case.SettingsShown);
    EXPECT_EQ(Check.Stored("ApiKey"), Case.KeyAfter);
    EXPECT_EQ(Run.Shows(Msg(MOpenReport)), Case.Checked) << "the report dialog";
    const auto& Captured = Check.Service().Captured();
    ASSERT_EQ(Captured.size(), Case.Checked ? 1u : 0u);
    if (Case.Checked) {
      EXPECT_NE(Captured.front().find("entered-key"), std::string::npos);
    }
  }
}
