// The plugin against the host as it really behaves: long messages, '&' in rows, the editor from
// the dialog, a prefix changed in one session, macro results, Esc behind queued input.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Text.h"
#include "platform/posix/console/VtConsole.h"
#include "plugin/uMessages.h"
#include "standin/host/FarHost.h"
#include "standin/host/HostError.h"
#include "standin/host/KeyScript.h"
#include "standin/host/LngFile.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string KnownContent = "a sample with a three-engine report";

std::wstring Text(const std::wstring& Language, int Number) {
  const LngFile File =
      LoadLngFile(fs::path(VT_PLUGIN_DIR) /
                  (Language == L"English" ? "VirusTotalEng.lng" : "VirusTotalRus.lng"));
  std::wstring Result = File.Messages.at(static_cast<size_t>(Number));
  std::erase(Result, L'&');
  return Result;
}

// The first box that waited for an answer.
const TranscriptStep& FirstBox(const TRun& Run) {
  const auto Boxes = Run.Boxes();
  if (Boxes.empty())
    throw std::runtime_error("no box in:\n" + WideToUtf8(Run.Transcript));
  return *Boxes.front();
}

} // namespace

TEST(RealHost, LongMessagesReadWholeInBothLanguagesAt80x25And60x20) {
  for (const std::wstring Language : {L"English", L"Russian"}) {
    for (const auto& [Width, Height] : {std::pair{80, 25}, std::pair{60, 20}}) {
      SCOPED_TRACE(WideToUtf8(Language) + " " + std::to_string(Width));
      TCheck Check;
      Check.Language = Language;
      Check.ScreenWidth = Width;
      Check.ScreenHeight = Height;
      Check.AddFile("sample.exe", KnownContent);

      // The longest plain message: the service throttled the request.
      Check.Set("ApiKey", "fault-204");
      const TRun Throttled = Check.Menu(L"sample.exe", L"Esc");
      EXPECT_TRUE(TRun::StepShows(FirstBox(Throttled), Text(Language, MThrottled)))
          << WideToUtf8(Throttled.Transcript);

      Check.Set("ApiKey", "");
      const TRun NoKey = Check.Menu(L"sample.exe", L"Enter");
      EXPECT_TRUE(TRun::StepShows(FirstBox(NoKey), Text(Language, MNoApiKey)))
          << WideToUtf8(NoKey.Transcript);

      // A path far wider than the window: cut in the middle, its beginning and file name kept.
      Check.Set("ApiKey", "key");
      const std::wstring Folder =
          Utf8ToWide(Check.PanelDir().string()) + L"/a-rather-long-folder-name/another-one-here";
      const std::wstring Missing = Folder + L"/and-the-missing-file-itself.exe";
      const TRun NotFound = Check.CommandLine(L"vt:" + Missing, L"Enter");
      const auto& Box = FirstBox(NotFound);
      EXPECT_TRUE(TRun::StepShows(Box, Text(Language, MFileNotFound)))
          << WideToUtf8(NotFound.Transcript);
      EXPECT_TRUE(TRun::StepShows(Box, L"/and-the-missing-file-itself.exe"));
      EXPECT_TRUE(TRun::StepShows(Box, L"..."));
      EXPECT_TRUE(TRun::StepShows(Box, Missing.substr(0, 10)));
    }
  }
}

TEST(RealHost, RowsShowEngineNamesAndVerdictsExactlyAsReceived) {
  vt::test::ScratchDir Known;
  auto Report = ThreeEngineReport();
  Report["scans"]["AT&T"] = {{"detected", true}, {"version", ""}, {"result", "Mal&ware"}};
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, Report)});
  Check.AddFile("sample.exe", KnownContent);

  const TRun Run = Check.Menu(L"sample.exe", L"Esc");

  EXPECT_TRUE(Run.Shows(ReportRow(L"AT&T", 8, L"Mal&ware"))) << WideToUtf8(Run.Transcript);
}

TEST(RealHost, F4OpensAModalEditorThatLeavesNoTraceAndKeepsTheDialog) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);

  // A filter, the editor (closed with Esc), then one more letter typed into the dialog.
  const TRun Run = Check.Menu(L"sample.exe", L"\"al\" F4 Esc \"p\" Esc");

  const std::wstring& T = Run.Transcript;
  EXPECT_NE(T.find(L"editor modal, not added to the edit history, position not saved"),
            std::wstring::npos)
      << WideToUtf8(T);
  const size_t Closed = T.find(L"editor closed, file ");
  ASSERT_NE(Closed, std::wstring::npos) << WideToUtf8(T);
  const std::wstring ClosedLine = T.substr(Closed, T.find(L'\n', Closed) - Closed);
  EXPECT_TRUE(ClosedLine.ends_with(L" deleted")) << WideToUtf8(ClosedLine);
  // The editor was closed by the user before the dialog went on: the filter is still there and
  // the letter typed after it extends it.
  EXPECT_EQ(T.find(L"host closes the editor window"), std::wstring::npos);
  const int AfterEditor = Run.IndexOf(L"alp");
  ASSERT_GE(AfterEditor, 0) << WideToUtf8(T);
  EXPECT_TRUE(TRun::StepShows(Run.Steps[static_cast<size_t>(AfterEditor)], Msg(MRescan)));
  EXPECT_TRUE(TRun::StepShows(Run.Steps[static_cast<size_t>(AfterEditor)],
                              ReportRow(L"alpha", 8, L"Worm.Alpha")));
  // The host's editor titles the console with its file's name: the checked file's.
  const auto Opened = std::find_if(Run.Steps.begin(), Run.Steps.end(), [](const auto& Step) {
    return Step.What.find(L"editor window") != std::wstring::npos;
  });
  ASSERT_NE(Opened, Run.Steps.end());
  const std::wstring& Title = Opened->Title;
  EXPECT_TRUE(Title.starts_with(L"edit sample.exe (")) << WideToUtf8(Title);
  EXPECT_TRUE(Title.ends_with(FarHost::ConsoleTitle(L").txt"))) << WideToUtf8(Title);
}

TEST(RealHost, F4OpensTheEditorWithTheFocusInTheListOrOnAButton) {
  for (const wchar_t* Keys : {L"Tab F4 Esc Esc", L"Tab Tab F4 Esc Esc"}) {
    SCOPED_TRACE(WideToUtf8(Keys));
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
    Check.AddFile("sample.exe", KnownContent);

    const TRun Run = Check.Menu(L"sample.exe", Keys);

    EXPECT_NE(Run.Transcript.find(L"editor closed, file "), std::wstring::npos)
        << WideToUtf8(Run.Transcript);
  }
}

TEST(RealHost, APrefixChangedInTheOptionsWorksOnTheCommandLineInTheSameSession) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);
  Check.Set("CommandLinePrefix", "vt");

  bool OldPrefixRefused = false;
  // Options: the prefix line by its hotkey, "scan", Enter; then the report, closed with Esc.
  const TRun Run = Check.Run(L"", L"Alt+p \"scan\" Enter Esc", [&](FarHost& Host) {
    Host.Configure();
    Host.OpenCommandLine(L"scan:sample.exe");
    try {
      Host.OpenCommandLine(L"vt:sample.exe");
    } catch (const EHostError&) {
      OldPrefixRefused = true;
    }
  });

  EXPECT_EQ(Check.Stored("CommandLinePrefix"), "scan") << WideToUtf8(Run.Transcript);
  EXPECT_NE(Run.Transcript.find(L"host asked GetPluginInfoW again: prefix scan"),
            std::wstring::npos);
  EXPECT_TRUE(Run.Shows(ReportRow(L"alpha", 8, L"Worm.Alpha"))) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(OldPrefixRefused);
}

// The macro's values: whether the check reached its report; for a report shown, the engines that
// detected something and all its engines; each file's outcome as JSON (the verdict a script reads).
TEST(RealHost, AMacroTellsADetectedACleanAndAMissingFileApart) {
  vt::test::ScratchDir Known;
  const std::string CleanContent = "a sample no engine detects";
  const nlohmann::json CleanReport = {
      {"scans", {{"alpha", {{"detected", false}, {"version", "1"}, {"result", nullptr}}}}}};
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport()), "--known",
                KnownReportFile(Known, CleanContent, CleanReport)});
  Check.AddFile("sample.exe", KnownContent);
  Check.AddFile("clean.exe", CleanContent);

  // True, then the engines that detected something and all the engines of the report shown.
  const TRun Reported = Check.Macro({L"s:sample.exe"}, L"Esc", L"sample.exe");
  EXPECT_NE(Reported.Transcript.find(L"(macro result: b:1 i:2 i:3 s:{\"files\":[{\"detected\":2,"),
            std::wstring::npos)
      << WideToUtf8(Reported.Transcript);
  const TRun Clean = Check.Macro({L"s:clean.exe"}, L"Esc", L"sample.exe");
  EXPECT_NE(Clean.Transcript.find(L"(macro result: b:1 i:0 i:1 s:"), std::wstring::npos)
      << WideToUtf8(Clean.Transcript);

  const TRun Missing = Check.Macro({L"s:missing.exe"}, L"Enter", L"sample.exe");
  EXPECT_NE(Missing.Transcript.find(L"(macro result: b:0 n: n: s:"), std::wstring::npos)
      << WideToUtf8(Missing.Transcript);
  EXPECT_NE(Missing.Transcript.find(L"\"verdict\":\"error\""), std::wstring::npos);

  Check.Set("ApiKey", "");
  const TRun Refused = Check.Macro({L"s:sample.exe"}, L"Enter", L"sample.exe");
  EXPECT_NE(Refused.Transcript.find(L"(macro result: b:0 n: n: s:"), std::wstring::npos)
      << WideToUtf8(Refused.Transcript);
}

TEST(RealHost, EscBehindTwoHundredMouseRecordsIsSeenAtTheNextDrawing) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);
  int QueuedAt = -1;
  int StepNumber = 0;
  Check.OnStep = [&](const TranscriptStep& Step) {
    if (QueuedAt < 0 && Step.What.find(L"without buttons") != std::wstring::npos) {
      INPUT_RECORD Mouse{};
      Mouse.EventType = MOUSE_EVENT;
      std::vector<INPUT_RECORD> Records(200, Mouse);
      INPUT_RECORD Focus{};
      Focus.EventType = FOCUS_EVENT;
      Records.push_back(Focus);
      Records.push_back(MakeKey(VK_ESCAPE, 27));
      VtConsoleWriteInput(Records.data(), Records.size());
      QueuedAt = StepNumber;
    }
    ++StepNumber;
  };

  // Enter answers "abort?" with Yes.
  const TRun Run = Check.Menu(L"sample.exe", L"Enter");

  ASSERT_GE(QueuedAt, 0) << WideToUtf8(Run.Transcript);
  const int Question = Run.IndexOf(Msg(MAbortQuestion), QueuedAt);
  ASSERT_GT(Question, QueuedAt) << WideToUtf8(Run.Transcript);
  int Drawings = 0;
  for (int I = QueuedAt + 1; I < Question; ++I)
    Drawings +=
        Run.Steps[static_cast<size_t>(I)].What.find(L"without buttons") != std::wstring::npos ? 1
                                                                                              : 0;
  EXPECT_LE(Drawings, 1) << "Esc waits behind the mouse records";
  EXPECT_FALSE(Run.Shows(ReportRow(L"alpha", 8, L"Worm.Alpha")));
  // The records that were not keys went back to the host's queue, where the question (a box
  // with buttons) found them and threw them away, as the host flushes before such a box.
  EXPECT_NE(Run.Transcript.find(L"host: 201 input records typed before the box were flushed"),
            std::wstring::npos)
      << WideToUtf8(Run.Transcript);
  INPUT_RECORD Record{};
  EXPECT_EQ(VtConsoleReadInput(&Record, 0), 0);
}
