// Several files in one run: the selection, the paced requests, the results list, remembered
// reports, and Esc in the middle of a run.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string KnownA = "the first file the service knows\n";
const std::string KnownB = "the second file the service knows\n";

// The results list as last drawn: the step showing its summary line.
const TranscriptStep* ResultsList(const TRun& Run) {
  const std::wstring Format = Msg(MResultsSummary);
  const std::wstring Start = Format.substr(0, Format.find(L'%'));
  const TranscriptStep* Last = nullptr;
  for (const TranscriptStep& Step : Run.Steps)
    if (TRun::StepShows(Step, Start))
      Last = &Step;
  return Last;
}

// The row of the list naming File, or "".
std::wstring RowOf(const TranscriptStep& Step, const std::wstring& File) {
  for (const std::wstring& Row : Step.Rows)
    if (Row.find(File + L" ") != std::wstring::npos)
      return Row;
  return {};
}

fs::path RememberedFile(const TCheck& Check, const std::string& Content) {
  return Check.Profile() / "PluginsData" / "VirusTotal" / "Reports" / (Sha256Hex(Content) + ".json");
}

// Seconds between the service's capture files: when each request arrived.
std::vector<double> ArrivalTimes(TCheck& Check) {
  std::vector<fs::path> Files;
  for (const auto& Entry : fs::directory_iterator(Check.Service().CaptureDir()))
    Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  std::vector<double> Times;
  for (const fs::path& File : Files)
    Times.push_back(std::chrono::duration<double>(fs::last_write_time(File).time_since_epoch())
                        .count());
  return Times;
}

class Batch : public ::testing::Test {
protected:
  void SetUp() override {
    Check.AddFile("a-known.txt", KnownA);
    Check.AddFile("b-known.txt", KnownB);
    Check.AddFile("c-new.txt", "a file nobody has seen\n");
    Check.AddFile("d-new.txt", "another file nobody has seen\n");
    Check.AddFile("e-empty.txt", "");
    Check.Set("RequestsPerMinute", 0);
  }

  vt::test::ScratchDir Samples;
  TCheck Check{{"--know", Samples.Write("a", KnownA).string(), "--know",
                Samples.Write("b", KnownB).string()}};
};

TEST_F(Batch, SelectedFilesGiveOneRowEachWithDetectionsFirst) {
  Check.Selected = {L"a-known.txt", L"b-known.txt", L"c-new.txt", L"d-new.txt", L"e-empty.txt"};
  const TRun Run = Check.Menu(L"a-known.txt", L"Esc");

  const TranscriptStep* List = ResultsList(Run);
  ASSERT_NE(List, nullptr) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*List, FormatText(Msg(MResultsSummary), 5, 0, 4, 1)))
      << WideToUtf8(Run.Transcript);
  for (const wchar_t* Name : {L"a-known.txt", L"b-known.txt", L"c-new.txt", L"d-new.txt"})
    EXPECT_NE(RowOf(*List, Name).find(L"|  0/"), std::wstring::npos) << WideToUtf8(Name);
  EXPECT_NE(RowOf(*List, L"e-empty.txt").find(Msg(MResultNothing)), std::wstring::npos);
  // Hashes, then one look-up per file with content, then the two uploads, then their polls.
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 2u);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 4u + 2u * 2u);
  const auto Captured = Check.Service().Captured();
  ASSERT_GE(Captured.size(), 6u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NE(Captured[i].find("/file/report"), std::string::npos) << i;
  EXPECT_NE(Captured[4].find("/file/scan"), std::string::npos);
  EXPECT_NE(Captured[5].find("/file/scan"), std::string::npos);
}

// Each request the service received: its request line and when it arrived.
std::vector<std::pair<std::string, double>> ArrivedRequests(TCheck& Check) {
  std::vector<fs::path> Files;
  for (const auto& Entry : fs::directory_iterator(Check.Service().CaptureDir()))
    if (Entry.path().extension() == ".req")
      Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  std::vector<std::pair<std::string, double>> Requests;
  for (const fs::path& File : Files) {
    std::ifstream In(File);
    std::string Line;
    std::getline(In, Line);
    Requests.emplace_back(
        Line, std::chrono::duration<double>(fs::last_write_time(File).time_since_epoch()).count());
  }
  return Requests;
}

// A stored delay of none (or below none) still leaves a second between two polls of a report,
// for one file as for a run.
TEST_F(Batch, PollsOfAReportAreASecondApartWhateverDelayIsStored) {
  Check.Set("UploadPolicy", 0);
  Check.Set("InitialScanTime", 0);
  int Cases = 0;
  for (const std::uint64_t Delay : {std::uint64_t{0}, static_cast<std::uint64_t>(-5)}) {
    for (const bool Alone : {true, false}) {
      SCOPED_TRACE(testing::Message() << "delay " << static_cast<std::int64_t>(Delay)
                                      << (Alone ? ", one file" : ", two files"));
      Check.Set("DelayBetweenReportChecks", Delay);
      // Files the service has not seen yet: each case uploads and polls.
      const std::string Case = std::to_string(++Cases);
      const std::wstring First = Utf8ToWide("first-" + Case + ".txt");
      const std::wstring Second = Utf8ToWide("second-" + Case + ".txt");
      Check.AddFile(WideToUtf8(First), "new first file, case " + Case);
      Check.AddFile(WideToUtf8(Second), "new second file, case " + Case);
      Check.Selected = Alone ? std::vector<std::wstring>{} : std::vector<std::wstring>{First, Second};
      const size_t Before = ArrivedRequests(Check).size();
      const TRun Run = Check.Menu(First, L"Esc");

      std::map<std::string, std::vector<double>> Asked;
      const auto Requests = ArrivedRequests(Check);
      for (size_t i = Before; i < Requests.size(); ++i)
        if (Requests[i].first.find("/vtapi/v2/file/report") != std::string::npos)
          Asked[Requests[i].first].push_back(Requests[i].second);
      size_t Polled = 0;
      for (const auto& [Line, Times] : Asked)
        for (size_t i = 1; i < Times.size(); ++i, ++Polled)
          EXPECT_GE(Times[i] - Times[i - 1], 0.95) << Line;
      EXPECT_GE(Polled, 1u) << WideToUtf8(Run.Transcript);
    }
  }
}

TEST_F(Batch, UploadPolicyNeverLooksUpOnly) {
  Check.Set("UploadPolicy", 2);
  Check.Selected = {L"a-known.txt", L"c-new.txt"};
  const TRun Run = Check.Menu(L"", L"Esc");
  const TranscriptStep* List = ResultsList(Run);
  ASSERT_NE(List, nullptr) << WideToUtf8(Run.Transcript);
  EXPECT_NE(RowOf(*List, L"c-new.txt").find(Msg(MResultNotUploaded)), std::wstring::npos);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/scan"), 0u);
}

TEST_F(Batch, RequestsWithinTheRateGoAtOnceAndTheNextWaitsForTheWindow) {
  // Two a minute: the first two look-ups go together; the third waits for the minute to pass,
  // which the progress says and Esc cuts short (the window itself is proven on a fake clock in
  // the workflow's unit tests).
  Check.Set("RequestsPerMinute", 2);
  Check.Selected = {L"a-known.txt", L"b-known.txt", L"c-new.txt"};
  Check.Set("UploadPolicy", 2);
  const std::wstring Waiting = Msg(MBatchNextRequest).substr(0, Msg(MBatchNextRequest).find(L'%'));
  bool Typed = false;
  Check.OnStep = [&](const TranscriptStep& Step) {
    if (!Typed && TRun::StepShows(Step, Waiting)) {
      Typed = true;
      TypeEsc();
    }
  };
  const TRun Run = Check.Menu(L"", L"Enter Esc");
  EXPECT_TRUE(Typed) << WideToUtf8(Run.Transcript);

  const std::vector<double> Times = ArrivalTimes(Check);
  ASSERT_EQ(Times.size(), 2u);
  EXPECT_LT(Times[1] - Times[0], 0.9) << "the second request was held";
}

TEST_F(Batch, ReportsAreRememberedAndADamagedOneIsAskedForAgain) {
  Check.Selected = {L"a-known.txt", L"b-known.txt"};
  Check.Menu(L"", L"Esc");
  ASSERT_EQ(Check.Requests("/vtapi/v2/file/report"), 2u);
  ASSERT_TRUE(fs::exists(RememberedFile(Check, KnownA)));
  const std::string Before = [&] {
    std::ifstream In(RememberedFile(Check, KnownA));
    return std::string(std::istreambuf_iterator<char>(In), {});
  }();
  EXPECT_EQ(Before.find("e2e-test-key"), std::string::npos) << "nothing of the key is kept";

  // Within the age: no look-up at all; the report dialog says the report is remembered.
  const TRun Second = Check.Menu(L"", L"Enter Esc Esc");
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 2u);
  const std::wstring Age = Msg(MRememberedMinutes);
  EXPECT_TRUE(Second.Shows(Age.substr(0, Age.find(L'%')))) << WideToUtf8(Second.Transcript);

  // A damaged file is as good as none: the file is looked up again and written anew.
  std::ofstream(RememberedFile(Check, KnownA), std::ios::trunc) << "{\"far_plugin_format\": 1, \"far_";
  Check.Menu(L"", L"Esc");
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 3u);
  std::ifstream In(RememberedFile(Check, KnownA));
  EXPECT_TRUE(nlohmann::json::accept(In));
}

TEST_F(Batch, CacheHoursZeroAlwaysAsksTheService) {
  Check.Set("CacheHours", 0);
  Check.Selected = {L"a-known.txt", L"b-known.txt"};
  Check.Menu(L"", L"Esc");
  Check.Menu(L"", L"Esc");
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 4u);
}

TEST_F(Batch, SingleFileStillAsksTheServiceAndIsRemembered) {
  Check.Menu(L"a-known.txt", L"Esc");
  Check.Menu(L"a-known.txt", L"Esc");
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 2u);
  EXPECT_TRUE(fs::exists(RememberedFile(Check, KnownA)));
}

TEST_F(Batch, EscInTheMiddleKeepsTheFinishedRows) {
  // One a minute: the second look-up waits, and Esc comes while it does.
  Check.Set("RequestsPerMinute", 1);
  Check.Selected = {L"a-known.txt", L"b-known.txt", L"c-new.txt"};
  const std::wstring Waiting = Msg(MBatchNextRequest).substr(0, Msg(MBatchNextRequest).find(L'%'));
  bool Typed = false;
  Check.OnStep = [&](const TranscriptStep& Step) {
    if (!Typed && TRun::StepShows(Step, Waiting)) {
      Typed = true;
      TypeEsc();
    }
  };
  // Enter confirms the abort question; Esc closes the list.
  const TRun Run = Check.Menu(L"", L"Enter Esc");
  const TranscriptStep* List = ResultsList(Run);
  ASSERT_NE(List, nullptr) << WideToUtf8(Run.Transcript);
  EXPECT_NE(RowOf(*List, L"a-known.txt").find(L"|  0/"), std::wstring::npos);
  EXPECT_NE(RowOf(*List, L"b-known.txt").find(Msg(MResultNotChecked)), std::wstring::npos);
  EXPECT_NE(RowOf(*List, L"c-new.txt").find(Msg(MResultNotChecked)), std::wstring::npos);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/report"), 1u);
}

TEST_F(Batch, CommandLineMaskAndMacroArgumentsMakeOneRun) {
  const TRun Masked = Check.CommandLine(L"vt:*-known.txt", L"Esc");
  const TranscriptStep* List = ResultsList(Masked);
  ASSERT_NE(List, nullptr) << WideToUtf8(Masked.Transcript);
  EXPECT_TRUE(TRun::StepShows(*List, FormatText(Msg(MResultsSummary), 2, 0, 2, 0)));

  const TRun Named = Check.CommandLine(L"vt:a-known.txt \"b-known.txt\"", L"Esc");
  ASSERT_NE(ResultsList(Named), nullptr) << WideToUtf8(Named.Transcript);

  const TRun Macro = Check.Macro({L"a-known.txt", L"b-known.txt"}, L"Esc");
  ASSERT_NE(ResultsList(Macro), nullptr) << WideToUtf8(Macro.Transcript);
}

// A name that names nothing is a row of the run saying so: the other files are still checked,
// and no box stands for the whole line.
TEST_F(Batch, CommandLineNamesAMissingFileInTheResults) {
  const TRun Run = Check.CommandLine(L"vt:a-known.txt gone.txt b-known.txt", L"Esc");
  const TranscriptStep* List = ResultsList(Run);
  ASSERT_NE(List, nullptr) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*List, FormatText(Msg(MResultsSummary), 3, 0, 2, 1)));
  EXPECT_NE(RowOf(*List, L"gone.txt").find(Msg(MResultNotFound)), std::wstring::npos);
  EXPECT_TRUE(Run.Boxes().empty()) << WideToUtf8(Run.Transcript);
}

// Only the first argument of a macro is the file, unless every one of them names a file.
TEST_F(Batch, MacroArgumentsMakeARunOnlyWhenEachNamesAFile) {
  const TRun Single = Check.Macro({L"a-known.txt", L"i:42"}, L"Esc");
  EXPECT_EQ(ResultsList(Single), nullptr) << WideToUtf8(Single.Transcript);
  EXPECT_TRUE(Single.Shows(Msg(MRescan))) << WideToUtf8(Single.Transcript);

  const TRun Missing = Check.Macro({L"gone.txt", L"a-known.txt"}, L"Enter");
  EXPECT_EQ(ResultsList(Missing), nullptr) << WideToUtf8(Missing.Transcript);
  ASSERT_EQ(Missing.Boxes().size(), 1u) << WideToUtf8(Missing.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Missing.Boxes()[0], Msg(MFileNotFound)));
  EXPECT_TRUE(TRun::StepShows(*Missing.Boxes()[0], L"gone.txt"));
}

// The list's keys work whichever item has the focus: the search line, the list (the host gives it
// every key) or a button. F4 opens the results as text; Enter opens the chosen file's report.
TEST_F(Batch, ResultsKeysWorkWhereverTheFocusIs) {
  Check.Selected = {L"a-known.txt", L"b-known.txt"};
  for (const wchar_t* Keys : {L"F4 Esc Esc", L"Tab F4 Esc Esc", L"Tab Tab F4 Esc Esc"}) {
    SCOPED_TRACE(WideToUtf8(Keys));
    const TRun Run = Check.Menu(L"", Keys);
    EXPECT_NE(Run.Transcript.find(L"editor closed, file "), std::wstring::npos)
        << WideToUtf8(Run.Transcript);
  }
  for (const wchar_t* Keys : {L"Enter Esc Esc", L"Tab Enter Esc Esc", L"Tab Down Enter Esc Esc"}) {
    SCOPED_TRACE(WideToUtf8(Keys));
    const TRun Run = Check.Menu(L"", Keys);
    EXPECT_TRUE(Run.Shows(Msg(MRescan))) << WideToUtf8(Run.Transcript);
  }
}

// Both lists take their titles from the language file; a file with detections is marked "!" in
// the results as an engine is in the report.
TEST(BatchLists, TitledFromTheLanguageFileWithDetectionsMarked) {
  vt::test::ScratchDir Known;
  const std::string Detected = "a file two engines of three detect\n";
  TCheck Check({"--known", KnownReportFile(Known, Detected, ThreeEngineReport()), "--know",
                Known.Write("clean", KnownA).string()});
  Check.Set("RequestsPerMinute", 0);
  Check.AddFile("bad.txt", Detected);
  Check.AddFile("clean.txt", KnownA);
  Check.Selected = {L"bad.txt", L"clean.txt"};

  const TRun Run = Check.Menu(L"", L"Esc");
  const TranscriptStep* List = ResultsList(Run);
  ASSERT_NE(List, nullptr) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*List, L" " + Msg(MResultsListTitle) + L" "));
  EXPECT_NE(RowOf(*List, L"bad.txt").find(L"! bad.txt"), std::wstring::npos)
      << WideToUtf8(RowOf(*List, L"bad.txt"));
  EXPECT_NE(RowOf(*List, L"clean.txt").find(L"  clean.txt"), std::wstring::npos);

  Check.Selected.clear();
  const TRun Report = Check.Menu(L"bad.txt", L"Esc");
  EXPECT_TRUE(Report.Shows(L" " + Msg(MReportListTitle) + L" ")) << WideToUtf8(Report.Transcript);
  Check.Language = L"Russian";
  const TRun Russian = Check.Menu(L"bad.txt", L"Esc");
  for (const TRun* Shown : {&Run, &Report, &Russian})
    EXPECT_FALSE(Shown->Shows(L" Values ")) << WideToUtf8(Shown->Transcript);
}

// The selection comes from the host as the selection: a large folder costs no request per item,
// with files selected or with only the file under the cursor.
TEST_F(Batch, ALargePanelIsNotWalkedForItsSelection) {
  for (int i = 0; i < 3000; ++i)
    Check.AddFile("filler-" + std::to_string(i) + ".txt", "");
  struct TCase {
    std::vector<std::wstring> Selected;
    size_t SelectedCalls, ItemCalls;
  };
  for (const TCase& Case : {TCase{{L"a-known.txt", L"b-known.txt"}, 2, 0}, TCase{{}, 1, 1}}) {
    SCOPED_TRACE(Case.Selected.size());
    Check.Selected = Case.Selected;
    size_t SelectedCalls = 0, ItemCalls = 0;
    const TRun Run = Check.Run(L"a-known.txt", L"Esc", [&](FarHost& Host) {
      Host.OpenFromMenu();
      SelectedCalls = Host.PanelControlCalls(FCTL_GETSELECTEDPANELITEM);
      ItemCalls = Host.PanelControlCalls(FCTL_GETPANELITEM);
    });
    EXPECT_TRUE(Run.Shows(Case.Selected.empty() ? Msg(MRescan) : Msg(MResultsListTitle)))
        << WideToUtf8(Run.Transcript);
    // Each item is asked for twice: its size first, then the item itself.
    EXPECT_EQ(SelectedCalls, 2 * Case.SelectedCalls);
    EXPECT_EQ(ItemCalls, 2 * Case.ItemCalls);
  }
}

} // namespace
