// Answers that are not what was asked for: a report about another file, a file object the
// service has not analysed, a report in which no engine gave a verdict. Each over both
// interfaces of the service.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

constexpr int Versions[] = {2, 3};

fs::path ReportsFolder(const TCheck& Check) {
  return Check.Profile() / "PluginsData" / "VirusTotal" / "Reports";
}

// No report file: the index of checked files beside them notes a check whatever its report.
bool NothingRemembered(const TCheck& Check) {
  if (!fs::exists(ReportsFolder(Check)))
    return true;
  for (const auto& Entry : fs::directory_iterator(ReportsFolder(Check)))
    if (Entry.path().extension() == ".json")
      return false;
  return true;
}

// How many captured requests start with Line ("GET /api/v3/files/").
size_t RequestsStarting(TCheck& Check, const std::string& Line) {
  size_t Count = 0;
  for (const std::string& Request : Check.Service().Captured())
    Count += Request.rfind(Line, 0) == 0 ? 1 : 0;
  return Count;
}

TEST(UntrustedAnswers, AReportAboutAnotherFileIsRefusedNamingBothHashes) {
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    const std::string Content = "a file whose report comes back about another";
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, Content, ThreeEngineReport())});
    Check.Set("ApiVersion", static_cast<std::uint64_t>(Version));
    Check.Set("ApiKey", "fault-foreign");
    Check.AddFile("asked.exe", Content);

    const TRun Run = Check.Menu(L"asked.exe", L"Enter");

    const std::wstring Asked = Utf8ToWide(Sha256Hex(Content));
    std::wstring Other = Asked;
    Other[0] = Other[0] == L'f' ? L'0' : L'f';
    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    const TranscriptStep& Box = *Run.Boxes()[0];
    EXPECT_TRUE(TRun::StepShows(Box, Msg(MForeignReport))) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(Box, Asked));
    EXPECT_TRUE(TRun::StepShows(Box, Other));
    EXPECT_FALSE(Run.Shows(Msg(MRescan))) << "no report dialog";
    EXPECT_TRUE(NothingRemembered(Check));
  }
}

// In a run over several files such an answer is that file's error, and nothing is remembered.
TEST(UntrustedAnswers, AReportAboutAnotherFileIsAnErrorOfItsFileInARun) {
  const std::string One = "the first file, answered about another";
  const std::string Two = "the second file, answered about another";
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, One, ThreeEngineReport()), "--known",
                KnownReportFile(Known, Two, ThreeEngineReport())});
  Check.Set("ApiKey", "fault-foreign");
  Check.Set("RequestsPerMinute", 0);
  Check.AddFile("one.exe", One);
  Check.AddFile("two.exe", Two);
  Check.Selected = {L"one.exe", L"two.exe"};

  const TRun Run = Check.Menu(L"one.exe", L"Esc");

  const std::wstring Error = FormatText(Msg(MResultError), Msg(MForeignReport)).substr(0, 30);
  EXPECT_EQ(Run.StepsShowing(Error) > 0, true) << WideToUtf8(Run.Transcript);
  EXPECT_FALSE(Run.Shows(L"2/3")) << "no file's row shows the other file's counts";
  EXPECT_TRUE(NothingRemembered(Check));
}

// The service holds the file but has not analysed it: there is nothing to wait for. Its copy is
// analysed (nothing is uploaded), and that analysis is what is polled.
TEST(UntrustedAnswers, AFileObjectWithoutAttributesIsAnalysedNotPolled) {
  const std::string Content = "a file the service holds but never analysed";
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, Content, ThreeEngineReport())});
  Check.Set("ApiVersion", static_cast<std::uint64_t>(3));
  Check.Set("ApiKey", "fault-noattributes");
  Check.AddFile("held.exe", Content);

  const TRun Run = Check.Menu(L"held.exe", L"Esc");

  const std::string Sha = Sha256Hex(Content);
  EXPECT_EQ(RequestsStarting(Check, "GET /api/v3/files/" + Sha), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(RequestsStarting(Check, "POST /api/v3/files/" + Sha + "/analyse"), 1u);
  EXPECT_EQ(RequestsStarting(Check, "POST /api/v3/files "), 0u) << "nothing uploaded";
  EXPECT_GE(RequestsStarting(Check, "GET /api/v3/analyses/"), 1u);
  EXPECT_TRUE(Run.Shows(Msg(MRescan))) << "the report of the analysis";
}

// Engines listed as {} (and v2's "ready" without any) give no verdict to count: the dialog says
// so instead of "0 of 0", and the report is not kept for later runs.
TEST(UntrustedAnswers, AReportWithoutEnginesSaysNoEngineGaveAVerdictAndIsNotRemembered) {
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    const std::string Content = "a file no engine has a word on";
    nlohmann::json Report = ThreeEngineReport();
    Report["scans"] = nlohmann::json::object();
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, Content, Report)});
    Check.Set("ApiVersion", static_cast<std::uint64_t>(Version));
    Check.AddFile("silent.exe", Content);

    const TRun Run = Check.Menu(L"silent.exe", L"Esc");

    EXPECT_TRUE(Run.Shows(FormatText(Msg(MSummaryNoVerdict), ThreeEngineDateText())))
        << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(Run.Shows(
        FormatText(Msg(MReportDialogTitleNoVerdict), Msg(MTitle), std::wstring(L"silent.exe"))));
    EXPECT_FALSE(Run.Shows(L"0/0"));
    EXPECT_TRUE(NothingRemembered(Check));

    // What a macro hands on is "no verdict", never "clean", alone and beside another file.
    Check.AddFile("other.exe", ""); // nothing to check: no verdict of its own to hand on
    for (const std::vector<std::wstring>& Args :
         {std::vector<std::wstring>{L"s:silent.exe"},
          std::vector<std::wstring>{L"s:silent.exe", L"s:other.exe"}}) {
      const TRun Macro = Check.Macro(Args, L"Esc Esc", L"silent.exe");
      EXPECT_NE(Macro.Transcript.find(L"\"verdict\":\"no verdict\""), std::wstring::npos)
          << WideToUtf8(Macro.Transcript);
      EXPECT_EQ(Macro.Transcript.find(L"\"verdict\":\"clean\""), std::wstring::npos);
    }
    EXPECT_TRUE(NothingRemembered(Check));
  }
}

// A real-shaped v3 file object in which all 70 engines say "type-unsupported": no verdict in the
// dialog, in the macro's JSON and in the results row of a run, never "clean", and never kept.
TEST(UntrustedAnswers, AFileObjectWhoseEnginesAllSayTypeUnsupportedIsNoVerdictEverywhere) {
  const std::string Content =
      "A file of a kind no anti-virus engine reads: every engine says type-unsupported.\n";
  const std::string Clean = "a file the service knows as clean\n";
  vt::test::ScratchDir Known;
  TCheck Check({"--known-v3", VT_SOURCE_DIR "/standin/service/fixtures/all-type-unsupported.json",
                "--know", Known.Write("clean", Clean).string()});
  Check.Set("ApiVersion", 3);
  Check.Set("RequestsPerMinute", 0);
  Check.AddFile("unsupported.txt", Content);
  Check.AddFile("clean.txt", Clean);

  const TRun Macro = Check.Macro({L"s:unsupported.txt"}, L"Esc", L"unsupported.txt");
  EXPECT_TRUE(Macro.Shows(
      FormatText(Msg(MReportDialogTitleNoVerdict), Msg(MTitle), std::wstring(L"unsupported.txt"))))
      << WideToUtf8(Macro.Transcript);
  EXPECT_TRUE(Macro.Shows(L"|  " + Msg(MVerdictNone) + L" (type-"));
  EXPECT_NE(Macro.Transcript.find(L"\"verdict\":\"no verdict\""), std::wstring::npos)
      << WideToUtf8(Macro.Transcript);
  EXPECT_NE(Macro.Transcript.find(L"\"engines\":70"), std::wstring::npos);
  EXPECT_EQ(Macro.Transcript.find(L"\"clean\""), std::wstring::npos);

  // In a run, the row says "no verdict" (not an error, not a ratio) and counts among the others.
  Check.Selected = {L"unsupported.txt", L"clean.txt"};
  const TRun Run = Check.Macro({L"s:unsupported.txt", L"s:clean.txt"}, L"Esc");
  EXPECT_TRUE(Run.Shows(FormatText(Msg(MResultsSummary), 2, 0, 1, 1)))
      << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(Run.Shows(L"unsupported.txt  |  " + Msg(MVerdictNone)));
  EXPECT_NE(Run.Transcript.find(L"\"verdict\":\"no verdict\""), std::wstring::npos);
  EXPECT_TRUE(fs::exists(ReportsFolder(Check) / (Sha256Hex(Clean) + ".json")));
  EXPECT_FALSE(fs::exists(ReportsFolder(Check) / (Sha256Hex(Content) + ".json")));
}

} // namespace

// An answer naming more engines than any report has is damage: refused while it is read, said in
// a box, and nothing of it remembered (over both interfaces).
TEST(UntrustedAnswers, AnAnswerWithMoreEnginesThanAnyReportIsRefusedAsDamaged) {
  for (int Version : Versions) {
    SCOPED_TRACE(Version);
    const std::string Content = "a file whose report names ten thousand and one engines";
    nlohmann::json Report = ThreeEngineReport();
    for (int i = 0; i <= 10000; ++i)
      Report["scans"]["Engine" + std::to_string(i)] = {{"detected", false}};
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, Content, Report)});
    Check.Set("ApiVersion", static_cast<std::uint64_t>(Version));
    Check.AddFile("many.exe", Content);

    const TRun Run = Check.Menu(L"many.exe", L"Enter");

    ASSERT_EQ(Run.Boxes().size(), 1u) << WideToUtf8(Run.Transcript);
    EXPECT_TRUE(TRun::StepShows(*Run.Boxes()[0], FormatText(Msg(MAnswerTooManyEngines), 10000)))
        << WideToUtf8(Run.Transcript);
    EXPECT_FALSE(Run.Shows(Msg(MRescan))) << "no report dialog";
    EXPECT_TRUE(NothingRemembered(Check));
  }
}
