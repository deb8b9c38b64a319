// The report dialog in the host: filtering as the user types, the text document, rescans.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string KnownContent = "a sample with a three-engine report";

TEST(ReportDialog, TypingFiltersTheRowsByVerdictOrNameInAnyCase) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);

  // "tROJ" matches Beta's verdict in another case; "2.0", Beta's version, matches no row.
  const TRun Run = Check.Menu(L"sample.exe", L"\"tROJ\" BS BS BS BS \"2.0\" Esc");

  std::vector<const TranscriptStep*> AfterKey;
  for (const auto& Step : Run.Steps)
    if (Step.What.starts_with(L"key "))
      AfterKey.push_back(&Step);
  ASSERT_GE(AfterKey.size(), 11u) << WideToUtf8(Run.Transcript);
  const std::wstring Rows[] = {ReportRow(L"alpha", 8, L"Worm.Alpha"),
                               ReportRow(L"Beta 2.0", 8, L"Trojan.Beta"),
                               ReportRow(L"Gamma 3", 8, Msg(MVerdictClean))};
  const auto Visible = [&](size_t Key) {
    std::vector<bool> Shown;
    for (const auto& Row : Rows)
      Shown.push_back(TRun::StepShows(*AfterKey[Key], Row));
    return Shown;
  };
  EXPECT_EQ(Visible(3), (std::vector<bool>{false, true, false})) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Visible(7), (std::vector<bool>{true, true, true})) << "an empty line shows all";
  EXPECT_EQ(Visible(10), (std::vector<bool>{false, false, false})) << "versions are not searched";
}

TEST(ReportDialog, F4OpensTheReportAsUtf8TextWithCrLfLines) {
  vt::test::ScratchDir Known;
  nlohmann::json Report = ThreeEngineReport();
  Report["sha1"] = "9f0c5a9e3ba4de9fbd1b1e6de9e6a56e0e6ab0a1";
  Report["md5"] = "5d41402abc4b2a76b9719d911017c592";
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, Report)});
  const fs::path File = Check.AddFile("sample.exe", KnownContent);
  std::string Document;
  Check.OnStep = [&Document](const TranscriptStep& Step) {
    if (Step.What.find(L"editor window") == std::wstring::npos || !Document.empty())
      return;
    for (const auto& Entry : fs::directory_iterator(FarHost::Current()->TempPath())) {
      std::ifstream In(Entry.path(), std::ios::binary);
      Document.assign(std::istreambuf_iterator<char>(In), {});
    }
  };

  const TRun Run = Check.Menu(L"sample.exe", L"F4 Esc");

  const std::string Sha = Sha256Hex(KnownContent);
  const std::wstring S(60, L'-');
  const std::wstring Expected =
      Msg(MTitle) + L"\r\n" + S + L"\r\n" + Msg(MReportFileName) + Utf8ToWide(File.string()) +
      L"\r\n" + Msg(MReportScanDate) + ThreeEngineDateText() + L"\r\n" + Msg(MReportScanId) +
      L"three-engine-scan\r\n" + Msg(MReportResource) + Utf8ToWide(Sha) + L"\r\n" +
      Msg(MReportPermalink) + L"https://www.virustotal.com/gui/file/three-engine-scan\r\n" +
      // The detection line is the eighth, as it always was; the hashes and address follow it.
      FormatText(Msg(MReportDetections), 2, 3) + L"\r\n" + Msg(MReportSha256) + Utf8ToWide(Sha) +
      L"\r\n" + Msg(MReportSha1) + L"9f0c5a9e3ba4de9fbd1b1e6de9e6a56e0e6ab0a1\r\n" +
      Msg(MReportMd5) + L"5d41402abc4b2a76b9719d911017c592\r\n" + Msg(MReportWebPage) +
      L"https://www.virustotal.com/gui/file/" + Utf8ToWide(Sha) + L"\r\n" + Msg(MReportVerdicts) +
      FormatText(Msg(MSummary), 2) + L", " + FormatText(Msg(MSummaryClean), 1) + L", " +
      FormatText(Msg(MSummaryEngines), 3) + L"\r\n" + S + L"\r\n" + L"alpha    | Worm.Alpha\r\n" +
      L"Beta 2.0 | Trojan.Beta\r\n" + S + L"\r\n" + L"Gamma 3\r\n";
  EXPECT_EQ(Document, "\xEF\xBB\xBF" + WideToUtf8(Expected)) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.Shows(Msg(MRescan))) << "the dialog stays open under the editor";
}

// A v3 report with 4 malicious and 3 suspicious verdicts among 76 engines (and 4 without one):
// the title counts the malicious ones, the suspicious rows have a mark and a place of their own
// and are found by the word, the text document lists them apart, and the JSON counts each.
TEST(ReportDialog, SuspiciousVerdictsAreShownAndCountedApartFromDetections) {
  const std::string Content = "A file four engines find malicious and three suspicious.\n";
  TCheck Check({"--known-v3", VT_SOURCE_DIR "/standin/service/fixtures/suspicious.json"});
  Check.Set("ApiVersion", 3);
  Check.AddFile("mixed.txt", Content);
  std::string Document;
  Check.OnStep = [&Document](const TranscriptStep& Step) {
    if (Step.What.find(L"editor window") == std::wstring::npos || !Document.empty())
      return;
    for (const auto& Entry : fs::directory_iterator(FarHost::Current()->TempPath())) {
      std::ifstream In(Entry.path(), std::ios::binary);
      Document.assign(std::istreambuf_iterator<char>(In), {});
    }
  };

  const TRun Run = Check.Macro({L"s:mixed.txt"}, L"F4 Esc \"susp\" Esc", L"mixed.txt");

  EXPECT_TRUE(Run.Shows(
      FormatText(Msg(MReportDialogTitle), Msg(MTitle), std::wstring(L"mixed.txt"), 4, 76)))
      << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.Shows(
      FormatText(Msg(MSummary), 4) + L", " + FormatText(Msg(MSummarySuspicious), 3) + L", " +
      FormatText(Msg(MSummaryClean), 65) + L", " + FormatText(Msg(MSummaryNoVerdictCount), 4) +
      L", " + FormatText(Msg(MSummaryEngines), 76)));
  // Malicious rows first ("!"), then the suspicious ones ("?"), the engine's word or ours.
  const TranscriptStep* Shown = nullptr;
  const TranscriptStep* Filtered = nullptr; // after the last key typed
  for (const auto& Step : Run.Steps)
    if (TRun::StepShows(Step, Msg(MRescan))) {
      if (Shown == nullptr)
        Shown = &Step;
      if (Step.What.starts_with(L"key "))
        Filtered = &Step;
    }
  ASSERT_NE(Shown, nullptr) << WideToUtf8(Run.Transcript);
  std::wstring Screen;
  for (const std::wstring& Row : Shown->Rows)
    Screen += Row + L"\n";
  const size_t Malicious = Screen.find(L"! MicroWorld-eScan");
  const size_t Suspicious = Screen.find(L"? CAT-QuickHeal");
  ASSERT_NE(Malicious, std::wstring::npos) << WideToUtf8(Screen);
  ASSERT_NE(Suspicious, std::wstring::npos) << WideToUtf8(Screen);
  EXPECT_LT(Malicious, Suspicious);
  EXPECT_NE(Screen.find(L"|  " + Msg(MVerdictSuspicious)), std::wstring::npos);
  EXPECT_EQ(Screen.find(L"! ClamAV"), std::wstring::npos) << "a suspicious verdict is no detection";
  // "susp" finds the three suspicious rows, "Heur.Packed" too, and no other.
  ASSERT_NE(Filtered, nullptr);
  for (const wchar_t* Engine : {L"? ClamAV", L"? CMC", L"? CAT-QuickHeal"})
    EXPECT_TRUE(TRun::StepShows(*Filtered, Engine)) << WideToUtf8(Run.Transcript);
  EXPECT_FALSE(TRun::StepShows(*Filtered, L"! Bkav")) << WideToUtf8(Run.Transcript);

  // The text document: the malicious engines, then the suspicious ones under their heading.
  const std::wstring Text = Utf8ToWide(Document);
  const size_t Heading = Text.find(L"\r\n" + Msg(MReportSuspiciousRows) + L"\r\n");
  ASSERT_NE(Heading, std::wstring::npos) << Document;
  EXPECT_LT(Text.find(L"MicroWorld-eScan"), Heading);
  EXPECT_GT(Text.find(L"CAT-QuickHeal"), Heading);
  EXPECT_NE(Text.find(FormatText(Msg(MReportDetections), 4, 76)), std::wstring::npos);

  EXPECT_NE(Run.Transcript.find(L"\"verdict\":\"detected\""), std::wstring::npos)
      << WideToUtf8(Run.Transcript);
  EXPECT_NE(Run.Transcript.find(L"\"detected\":4"), std::wstring::npos);
  EXPECT_NE(Run.Transcript.find(L"\"suspicious\":3"), std::wstring::npos);
}

// A file only suspicious verdicts flag is neither detected nor clean: "0/76" in the title, its
// own verdict in the JSON; in a run, its row is marked and says how many found it suspicious.
TEST(ReportDialog, AFileOnlySuspiciousVerdictsFlagIsNeitherDetectedNorClean) {
  const std::string Content = "A file only three engines find suspicious.\n";
  TCheck Check({"--known-v3", VT_SOURCE_DIR "/standin/service/fixtures/suspicious.json"});
  Check.Set("ApiVersion", 3);
  Check.Set("RequestsPerMinute", 0);
  Check.AddFile("odd.txt", Content);
  Check.AddFile("mixed.txt", "A file four engines find malicious and three suspicious.\n");

  const TRun One = Check.Macro({L"s:odd.txt"}, L"Esc", L"odd.txt");
  EXPECT_TRUE(
      One.Shows(FormatText(Msg(MReportDialogTitle), Msg(MTitle), std::wstring(L"odd.txt"), 0, 76)))
      << WideToUtf8(One.Transcript);
  EXPECT_NE(One.Transcript.find(L"\"verdict\":\"suspicious\""), std::wstring::npos)
      << WideToUtf8(One.Transcript);
  EXPECT_NE(One.Transcript.find(L"\"detected\":0"), std::wstring::npos);
  EXPECT_NE(One.Transcript.find(L"\"suspicious\":3"), std::wstring::npos);

  Check.Selected = {L"odd.txt", L"mixed.txt"};
  const TRun Run = Check.Macro({L"s:odd.txt", L"s:mixed.txt"}, L"Esc");
  EXPECT_TRUE(Run.Shows(FormatText(Msg(MResultsSummarySuspicious), 2, 1, 1, 0, 0)))
      << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.Shows(L"? odd.txt    |  " + FormatText(Msg(MResultSuspicious), 0, 76, 3)));
  EXPECT_TRUE(Run.Shows(L"! mixed.txt  |  " + FormatText(Msg(MResultSuspicious), 4, 76, 3)));
}

// A rescan replaces the report shown; one that fails leaves the old one in place.
TEST(ReportDialog, RescanThroughTheServiceOrByUploadingAgain) {
  struct TCase {
    const char* Name;
    bool UseRescanApi;
    std::vector<std::string> ServiceArgs;
    size_t Rescans, Uploads;
    bool Replaced;
    std::wstring Refusal = L"";
    std::string Limit = "32M";
    std::wstring Keys = L""; // the default: Enter answers a warning, Esc closes the dialog
  };
  const std::vector<TCase> Cases = {
      {"rescan request", true, {"--allow-rescan"}, 1, 0, true},
      {"upload again", false, {}, 0, 1, true},
      // Esc declines the offer to upload instead (the offer itself is tested with the interfaces).
      {"rescan refused", true, {}, 1, 0, false, Msg(MRescanNeedsPrivateKey), "32M", L"F5 Esc Esc"},
      {"upload above the limit", false, {}, 0, 0, false, MsgFormat(MFileTooLarge, 10), "10"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    vt::test::ScratchDir Known;
    std::vector<std::string> Args = Case.ServiceArgs;
    Args.insert(Args.end(), {"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
    TCheck Check(Args);
    Check.AddFile("sample.exe", KnownContent);
    Check.Set("UseRescanAPI", Case.UseRescanApi ? 1 : 0);
    Check.Set("MaxFileSizeStr", Case.Limit);

    // Enter answers the warning of a refused rescan; Esc closes the dialog.
    const std::wstring Keys = !Case.Keys.empty() ? Case.Keys
                              : Case.Replaced    ? L"F5 Esc"
                                                 : L"F5 Enter Esc";
    const TRun Run = Check.Menu(L"sample.exe", Keys);

    EXPECT_EQ(Check.Requests("/vtapi/v2/file/rescan"), Case.Rescans);
    EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), Case.Uploads);
    const std::wstring Old = ThreeEngineSummary();
    // The dialog as it stands once the rescan is over.
    const TranscriptStep* AfterRescan = nullptr;
    for (const auto& Step : Run.Steps)
      if (Step.What.starts_with(L"key ") && TRun::StepShows(Step, Msg(MRescan)))
        AfterRescan = &Step;
    ASSERT_NE(AfterRescan, nullptr) << WideToUtf8(Run.Transcript);
    const TranscriptStep& Last = *AfterRescan;
    const std::wstring Summary = Msg(MSummary).substr(0, Msg(MSummary).find(L'%'));
    EXPECT_TRUE(TRun::StepShows(Last, Summary));
    EXPECT_EQ(TRun::StepShows(Last, Old), !Case.Replaced) << WideToUtf8(Run.Transcript);
    if (!Case.Replaced) {
      ASSERT_EQ(Run.Boxes().size(), 1u);
      EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], Case.Refusal));
    }
  }
}

} // namespace
