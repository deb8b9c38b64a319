// Open requests from the command line and from macros: which file each one checks.
#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;

namespace {

const std::string Content = "checked from the command line";

// What a request came to: the report of the sample, "not found" for a name, or nothing at all.
enum class TOutcome { Report, NotFound, Nothing };

struct TCase {
  const char* Name;
  std::wstring Text; // for the command line; macro arguments are split at "|"
  TOutcome Outcome;
  std::wstring NotFoundName = L"";
};

void Expect(const TRun& Run, TCheck& Check, const TCase& Case) {
  const size_t Lookups = Check.Requests("/vtapi/v2/file/report");
  switch (Case.Outcome) {
  case TOutcome::Report:
    EXPECT_EQ(Lookups, 1u);
    EXPECT_TRUE(Run.Shows(Msg(MRescan))) << WideToUtf8(Run.Transcript);
    break;
  case TOutcome::NotFound:
    EXPECT_EQ(Lookups, 0u);
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Msg(MFileNotFound)));
    if (!Case.NotFoundName.empty()) {
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Case.NotFoundName));
    }
    break;
  case TOutcome::Nothing:
    EXPECT_EQ(Lookups, 0u);
    EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(Run.ProgressBoxes().empty());
    break;
  }
}

TEST(OpenRequest, CommandLineNamesAFileByPathOrByPanelName) {
  vt::test::ScratchDir Known;
  const std::string KnownFile = KnownReportFile(Known, Content, ThreeEngineReport());
  TCheck Probe(std::vector<std::string>{}, false);
  const std::wstring Dir = Utf8ToWide(Probe.PanelDir().string());
  const std::vector<TCase> Cases = {
      {"blanks only", L"vt:   ", TOutcome::Nothing},
      {"full path", L"vt:" + Dir + L"/My Files.exe", TOutcome::Report},
      {"quoted full path with blanks", L"vt: \"" + Dir + L"/My Files.exe\" ", TOutcome::Report},
      {"panel name", L"vt:My Files.exe", TOutcome::Report},
      {"panel name in another case", L"vt:my files.EXE", TOutcome::Report},
      // A relative path names a file in the panel's folder, listed there or not.
      {"relative path", L"vt:./My Files.exe", TOutcome::Report},
      {"path into a subfolder", L"vt:sub/inner.exe", TOutcome::Report},
      {"path out of a subfolder", L"vt:sub/../My Files.exe", TOutcome::Report},
      {"quoted relative path", L"vt:\"./sub/inner.exe\"", TOutcome::Report},
      {"relative path to nothing", L"vt:./gone.exe", TOutcome::NotFound, L"gone.exe"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check({"--known", KnownFile});
    // The panel folder of this check, substituted for the probe's in the texts.
    std::wstring Text = Case.Text;
    const std::wstring Here = Utf8ToWide(Check.PanelDir().string());
    for (size_t At; (At = Text.find(Dir)) != std::wstring::npos;)
      Text.replace(At, Dir.size(), Here);
    Check.AddFile("My Files.exe", Content);
    Check.AddFile("sub/inner.exe", Content);
    Check.AddFile("other.txt", "the file under the cursor");

    const TRun Run = Check.CommandLine(Text, L"Enter Esc", L"other.txt");
    Expect(Run, Check, Case);
  }
}

TEST(OpenRequest, MacroArgumentNamesTheFileOrTakesTheCursor) {
  vt::test::ScratchDir Known;
  const std::string KnownFile = KnownReportFile(Known, Content, ThreeEngineReport());
  const std::vector<TCase> Cases = {
      {"no argument", L"", TOutcome::Nothing},
      {"empty argument: the file under the cursor", L"s:", TOutcome::Report},
      {"a name on the panel", L"sample.exe", TOutcome::Report},
      {"a name not on the panel", L"missing.exe", TOutcome::NotFound, L"missing.exe"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TCheck Check({"--known", KnownFile});
    Check.AddFile("sample.exe", Content);
    std::vector<std::wstring> Args;
    if (!Case.Text.empty())
      Args.push_back(Case.Text);

    const TRun Run = Check.Macro(Args, L"Enter Esc", L"sample.exe");
    Expect(Run, Check, Case);
  }
}

TEST(OpenRequest, PluginPanelWithoutRealNamesHasNoFileToCheck) {
  TCheck Check;
  Check.AddFile("sample.exe", Content);
  Check.PanelKind = PanelMode::PluginVirtual;

  const TRun Run = Check.Menu(L"sample.exe", L"Enter");
  Expect(Run, Check, {"virtual panel", L"", TOutcome::NotFound});
}

} // namespace
