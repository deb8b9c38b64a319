// Every dialog in both languages, at the sizes users have: texts inside their frames and
// items, and hotkeys that reach one control each.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "DialogLayout.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "standin/host/LngFile.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

struct TScreen {
  const wchar_t* Language;
  const char* File;
  int Width, Height;
};

std::string Describe(const TRun& Run) {
  std::wstring Text;
  for (const auto& Fault : Run.LayoutFaults)
    Text += Fault + L"\n";
  Text += L"dialogs checked:\n";
  for (const auto& Dialog : Run.DialogsChecked)
    Text += L"  " + Dialog + L"\n";
  return WideToUtf8(Text);
}

// Message Number of the screen's language as the host shows it.
std::wstring Shown(const TScreen& Screen, int Number) {
  const LngFile File = LoadLngFile(fs::path(VT_PLUGIN_DIR) / Screen.File);
  return ShownText({DI_TEXT, 0, 0, 0, 0, 0, File.Messages.at(static_cast<size_t>(Number))});
}

bool Checked(const TRun& Run, const std::wstring& Text) {
  for (const auto& Dialog : Run.DialogsChecked)
    if (Dialog.find(Text) != std::wstring::npos)
      return true;
  return false;
}

// The run's language and screen; its faults are the test's to judge, at every size.
void ShowOn(TCheck& Check, const TScreen& Screen) {
  Check.Language = Screen.Language;
  Check.ScreenWidth = Screen.Width;
  Check.ScreenHeight = Screen.Height;
  Check.EnforceLayout = false;
}

// A report as large as the service's: 70 engines, half of them detecting, long names.
nlohmann::json LargeReport() {
  nlohmann::json Scans = nlohmann::json::object();
  for (int i = 0; i < 70; ++i)
    Scans["Engine-with-a-long-name-" + std::to_string(i)] = {
        {"detected", i % 2 == 0},
        {"version", "12.345.6789"},
        {"result", i % 2 == 0 ? nlohmann::json("Trojan.Win32.Generic.SomeLongFamilyName")
                              : nlohmann::json(nullptr)}};
  return {{"scan_date", "2026-12-28 23:59:58"},
          {"scan_id", "large-scan"},
          {"permalink", "https://www.virustotal.com/gui/file/large-scan"},
          {"scans", Scans}};
}

class LayoutAt : public testing::TestWithParam<TScreen> {};

TEST_P(LayoutAt, OptionsDialogFitsWithEveryTextWholeAndDistinctHotkeys) {
  TCheck Check({}, false);
  ShowOn(Check, GetParam());

  const TRun Run = Check.Configure(L"Esc");

  EXPECT_TRUE(Checked(Run, Shown(GetParam(), MOptUploadPrivacy).substr(0, 10))) << Describe(Run);
  EXPECT_TRUE(Run.LayoutFaults.empty()) << Describe(Run);
}

// The summary of a report with every kind of count gives way part by part, never past the list.
TEST_P(LayoutAt, ReportWithSuspiciousVerdictsFitsWithItsCountsApart) {
  TCheck Check({"--known-v3", VT_SOURCE_DIR "/standin/service/fixtures/suspicious.json"});
  ShowOn(Check, GetParam());
  Check.Set("ApiVersion", 3);
  Check.AddFile("mixed.txt", "A file four engines find malicious and three suspicious.\n");

  const TRun Run = Check.Menu(L"mixed.txt", L"Esc");

  const LngFile File = LoadLngFile(fs::path(VT_PLUGIN_DIR) / GetParam().File);
  const auto Part = [&File](int Number, int Value) {
    return FormatText(File.Messages.at(static_cast<size_t>(Number)), Value);
  };
  EXPECT_TRUE(Checked(Run, Part(MSummary, 4) + L", " + Part(MSummarySuspicious, 3)))
      << Describe(Run);
  EXPECT_TRUE(Checked(Run, L"- 4/76")) << Describe(Run);
  // At 60 columns the line of keys below is wider than the list, as it has always been: there
  // only the summary is held to the list's width.
  for (const std::wstring& Fault : Run.LayoutFaults)
    EXPECT_EQ(Fault.find(Part(MSummary, 4)), std::wstring::npos) << Describe(Run);
  if (GetParam().Width >= 80) {
    EXPECT_TRUE(Run.LayoutFaults.empty()) << Describe(Run);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutAt,
                         testing::Values(TScreen{L"English", "VirusTotalEng.lng", 80, 25},
                                         TScreen{L"Russian", "VirusTotalRus.lng", 80, 25},
                                         TScreen{L"English", "VirusTotalEng.lng", 60, 20},
                                         TScreen{L"Russian", "VirusTotalRus.lng", 60, 20}),
                         [](const auto& Info) {
                           return WideToUtf8(Info.param.Language) +
                                  std::to_string(Info.param.Width) + "x" +
                                  std::to_string(Info.param.Height);
                         });

class LayoutAt80x25 : public testing::TestWithParam<TScreen> {};

TEST_P(LayoutAt80x25, ReportDialogShowsTheWholeSummaryAndDistinctHotkeys) {
  vt::test::ScratchDir Known;
  const std::string Content = "a sample with a large report";
  TCheck Check({"--known", KnownReportFile(Known, Content, LargeReport())});
  ShowOn(Check, GetParam());
  Check.AddFile("sample.exe", Content);

  const TRun Run = Check.Menu(L"sample.exe", L"Esc");

  EXPECT_TRUE(Checked(Run, Shown(GetParam(), MOpenReport))) << Describe(Run);
  EXPECT_TRUE(Run.LayoutFaults.empty()) << Describe(Run);
}

// The other ways a check goes, each answered with Esc wherever it stops: whatever dialog a flow
// shows, now or once it asks more of the user, is held to the same rules in both languages.
TEST_P(LayoutAt80x25, DialogsOfEveryCheckFlowFit) {
  struct TFlow {
    const char* Name;
    bool Known;
    const char* ApiKey;
    std::uint64_t UploadPolicy;
    std::wstring Keys;
  };
  const TFlow Flows[] = {
      {"known file, rescanned from its report", true, "e2e-test-key", 0, L"F5 Esc Esc Esc"},
      {"unknown file, upload on request", false, "e2e-test-key", 1, L"Esc Esc Esc"},
      {"unknown file, hash look-up only", false, "e2e-test-key", 2, L"Esc Esc Esc"},
      {"no API key", false, "", 0, L"Esc Esc Esc"},
  };
  for (const TFlow& Flow : Flows) {
    SCOPED_TRACE(Flow.Name);
    vt::test::ScratchDir Known;
    const std::string Content = Flow.Known ? "a sample with a large report" : "never seen before";
    TCheck Check(
        {"--known", KnownReportFile(Known, "a sample with a large report", LargeReport())});
    ShowOn(Check, GetParam());
    Check.Set("ApiKey", Flow.ApiKey);
    Check.Set("UploadPolicy", Flow.UploadPolicy);
    Check.AddFile("sample.exe", Content);

    const TRun Run = Check.Menu(L"sample.exe", Flow.Keys);

    EXPECT_TRUE(Run.LayoutFaults.empty()) << Describe(Run);
  }
}

// The options dialog refusing a value: the dialog and its message, in the user's language.
TEST_P(LayoutAt80x25, OptionsDialogWithItsRefusal) {
  TCheck Check({}, false);
  ShowOn(Check, GetParam());

  // API key, sign-up button, size limit: a malformed size is refused on OK.
  const TRun Run = Check.Configure(L"Tab Tab End \"x\" Enter Enter Esc");

  EXPECT_TRUE(Checked(Run, Shown(GetParam(), MOptApiKey))) << Describe(Run);
  EXPECT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.LayoutFaults.empty()) << Describe(Run);
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutAt80x25,
                         testing::Values(TScreen{L"English", "VirusTotalEng.lng", 80, 25},
                                         TScreen{L"Russian", "VirusTotalRus.lng", 80, 25}),
                         [](const auto& Info) { return WideToUtf8(Info.param.Language); });

// The rules themselves, on a small dialog that breaks each of them once.
TEST(LayoutRules, FindTextOverTheFrameCutLabelsSharedCellsAndTwinHotkeys) {
  TDialogLayout Layout;
  Layout.Width = 30;
  Layout.Height = 8;
  const auto Add = [&Layout](FARDIALOGITEMTYPES Type, int X1, int Y1, int X2,
                             FARDIALOGITEMFLAGS Flags, const std::wstring& Text) {
    Layout.Items.push_back({Type, X1, Y1, X2, Y1, Flags, Text});
  };
  Add(DI_DOUBLEBOX, 3, 1, 26, 0, L"Title");
  Layout.Items.back().Y2 = 6;
  Add(DI_TEXT, 5, 2, 24, DIF_LEFTTEXT, L"&Fits in its row");
  Add(DI_CHECKBOX, 5, 3, 0, 0, L"A check box whose &text runs on");
  Add(DI_TEXT, 5, 4, 9, DIF_CENTERTEXT, L"Cut label");
  Add(DI_EDIT, 8, 4, 20, 0, L"");
  Add(DI_BUTTON, 0, 5, 0, DIF_CENTERGROUP, L"О&тмена");
  Add(DI_BUTTON, 0, 5, 0, DIF_CENTERGROUP, L"Open as &Text");
  Add(DI_BUTTON, 0, 5, 0, DIF_CENTERGROUP | DIF_SHOWAMPERSAND, L"AT&&T & Co");
  Add(DI_TEXT, 5, 5, 0, DIF_HIDDEN, L"Hidden &Fits");

  const std::vector<std::wstring> Faults = LayoutFaults(Layout);

  const auto Has = [&Faults](const std::wstring& A, const std::wstring& B) {
    for (const auto& Fault : Faults)
      if (Fault.find(A) != std::wstring::npos && Fault.find(B) != std::wstring::npos)
        return true;
    return false;
  };
  std::wstring All;
  for (const auto& Fault : Faults)
    All += Fault + L"\n";
  EXPECT_TRUE(Has(L"A check box", L"frame's inside")) << WideToUtf8(All);
  EXPECT_TRUE(Has(L"Cut label", L"9 columns in an item of 5")) << WideToUtf8(All);
  EXPECT_TRUE(Has(L"Cut label", L"share cells")) << WideToUtf8(All);
  // Cyrillic and Latin letters are told apart, case is not.
  EXPECT_TRUE(Has(L"hotkey T", L"Open as Text")) << WideToUtf8(All);
  EXPECT_FALSE(Has(L"hotkey Т", L"")) << WideToUtf8(All);
  // The three centred buttons are wider than the frame's inside.
  EXPECT_TRUE(Has(L"AT&&T & Co", L"frame's inside")) << WideToUtf8(All);
  EXPECT_FALSE(Has(L"Fits", L"")) << "a fitting label and a hidden one are no fault";
}

} // namespace
