// The results list of a run keeps its place: the filter typed, the rows it leaves and the cursor
// on the file opened, across a report opened and closed, a box for a file without a report, and
// a resize; F1 opens its own topic; names are shown safe and cut with the host's mark.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "standin/host/FarHost.h"
#include "standin/host/HelpFile.h"
#include "standin/host/KeyScript.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

bool IsList(const TranscriptStep& Step) {
  const std::wstring Format = Msg(MResultsSummary);
  return TRun::StepShows(Step, Format.substr(0, Format.find(L'%')));
}

// The screen row of the list naming File; empty when none does.
std::wstring RowOf(const TranscriptStep& Step, const std::wstring& File) {
  for (const std::wstring& Row : Step.Rows)
    if (Row.find(L"  " + File + L" ") != std::wstring::npos)
      return Row;
  return {};
}

// Whether the list's current row (the host tells it by colour) names File.
bool CurrentIs(const TranscriptStep& Step, const std::wstring& File) {
  for (const size_t Row : Step.ListCurrentRows)
    if (Step.Rows.at(Row).find(L"  " + File + L" ") != std::wstring::npos)
      return true;
  return false;
}

// The first screen of the list drawn at or after step From; none when there is none.
const TranscriptStep* ListFrom(const TRun& Run, int From) {
  for (size_t i = static_cast<size_t>(std::max(From, 0)); i < Run.Steps.size(); ++i)
    if (IsList(Run.Steps[i]))
      return &Run.Steps[i];
  return nullptr;
}

// Four files the service knows and two empty ones; "sub" filters three of them.
class ResultsList : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* Name : {"a-known.txt", "sub-one.txt", "sub-two.txt", "z-other.txt"})
      Check.AddFile(Name, Contents(Name));
    Check.AddFile("e-empty.txt", "");
    Check.AddFile("sub-empty.txt", "");
    Check.Set("RequestsPerMinute", 0);
    Check.Selected = {L"a-known.txt", L"sub-one.txt", L"sub-two.txt",
                      L"z-other.txt", L"e-empty.txt", L"sub-empty.txt"};
  }

  static std::string Contents(const std::string& Name) { return "the service knows " + Name; }
  std::vector<std::string> ServiceArgs() {
    std::vector<std::string> Args;
    for (const char* Name : {"a-known.txt", "sub-one.txt", "sub-two.txt", "z-other.txt"}) {
      Args.push_back("--know");
      Args.push_back(Samples.Write(Name, Contents(Name)).string());
    }
    return Args;
  }

  // The filtered list shows the three "sub" files and no other.
  static void ExpectFiltered(const TranscriptStep& Step) {
    SCOPED_TRACE(WideToUtf8(Transcript::Format(Step)));
    for (const wchar_t* Name : {L"sub-one.txt", L"sub-two.txt", L"sub-empty.txt"})
      EXPECT_FALSE(RowOf(Step, Name).empty()) << WideToUtf8(Name);
    for (const wchar_t* Name : {L"a-known.txt", L"z-other.txt", L"e-empty.txt"})
      EXPECT_TRUE(RowOf(Step, Name).empty()) << WideToUtf8(Name);
  }

  vt::test::ScratchDir Samples;
  TCheck Check{ServiceArgs()};
};

// Enter on a row with a report opens it, Esc comes back; Enter on a row without one shows what
// became of the file in a box: either way the list comes back filtered, the cursor on that file.
TEST_F(ResultsList, KeepsFilterAndCursorAcrossAReportAndABox) {
  const TRun Run = Check.Menu(L"", L"\"sub\" Down Enter Esc Down Enter Enter Esc");

  const int Report = Run.IndexOf(Msg(MRescan));
  ASSERT_GE(Report, 0) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(Run.Steps[static_cast<size_t>(Report)], L"sub-two.txt"))
      << "the report of the row chosen";
  const TranscriptStep* Back = ListFrom(Run, Report + 1);
  ASSERT_NE(Back, nullptr) << WideToUtf8(Run.Transcript);
  ExpectFiltered(*Back);
  EXPECT_TRUE(CurrentIs(*Back, L"sub-two.txt")) << WideToUtf8(Transcript::Format(*Back));

  // The box names what happened, in full, and the file with its path.
  const auto Boxes = Run.Boxes();
  ASSERT_EQ(Boxes.size(), 1u) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Boxes[0], Msg(MResultNothing)));
  EXPECT_TRUE(TRun::StepShows(*Boxes[0], Utf8ToWide((Check.PanelDir() / "sub-empty.txt").string())))
      << WideToUtf8(Transcript::Format(*Boxes[0]));
  const TranscriptStep* AfterBox = ListFrom(Run, static_cast<int>(Boxes[0] - Run.Steps.data()) + 1);
  ASSERT_NE(AfterBox, nullptr) << WideToUtf8(Run.Transcript);
  ExpectFiltered(*AfterBox);
  EXPECT_TRUE(CurrentIs(*AfterBox, L"sub-empty.txt")) << WideToUtf8(Transcript::Format(*AfterBox));
}

// A resize lays the list out again: the rows are made anew, filtered as before, the cursor kept.
TEST_F(ResultsList, KeepsFilterAndCursorAcrossAResize) {
  bool Resized = false;
  Check.OnStep = [&Resized](const TranscriptStep& Step) {
    if (Resized || Step.What.find(L"key Down") == std::wstring::npos)
      return;
    Resized = true;
    std::vector<ScriptKey> Keys(1);
    Keys[0].Record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    Keys[0].Record.Event.WindowBufferSizeEvent.dwSize = COORD{100, 30};
    for (const ScriptKey& Key : ParseKeyScript(L"Esc"))
      Keys.push_back(Key);
    FarHost::Current()->SetKeySource(std::make_unique<ScriptKeySource>(std::move(Keys)));
  };

  const TRun Run = Check.Menu(L"", L"\"sub\" Down");

  ASSERT_TRUE(Resized);
  const TranscriptStep* Last = nullptr;
  for (const TranscriptStep& Step : Run.Steps)
    if (IsList(Step))
      Last = &Step;
  ASSERT_NE(Last, nullptr) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Last->Rows.size(), 30u) << "the last screen is of the new size";
  ExpectFiltered(*Last);
  EXPECT_TRUE(CurrentIs(*Last, L"sub-two.txt")) << WideToUtf8(Transcript::Format(*Last));
}

TEST_F(ResultsList, F1ShowsItsOwnTopicInTheHostsLanguage) {
  for (const auto& [Language, File] :
       {std::pair{L"English", "VirusTotalEng.hlf"}, std::pair{L"Russian", "VirusTotalRus.hlf"}}) {
    SCOPED_TRACE(File);
    Check.Language = Language;
    const HelpFile Help = LoadHelpFile(fs::path(VT_PLUGIN_DIR) / File);
    const HelpTopic* Topic = Help.Find(L"Results");
    ASSERT_NE(Topic, nullptr);

    const TRun Run = Check.Menu(L"", L"F1 Esc Esc");

    const TranscriptStep* Shown =
        Run.FirstShowing(LayoutHelpTopic(*Topic, Help.WrapMark, 76).Title);
    ASSERT_NE(Shown, nullptr) << WideToUtf8(Run.Transcript);
    EXPECT_EQ(Shown->What, L"help topic \"Results\" (" + Utf8ToWide(File) + L")");
  }
}

// A name's right-to-left override would show the row's end mirrored: the row shows U+FFFD as
// the report's title does. A name wider than its column ends in the host's "…".
TEST(ResultsListNames, ShownSafeAndCutWithTheHostsMark) {
  vt::test::ScratchDir Samples;
  const std::string Content = "a file the service knows";
  TCheck Check({"--know", Samples.Write("known", Content).string()});
  Check.Set("RequestsPerMinute", 0);
  const std::string Mirrored = "invoice\xE2\x80\xAEtxt.exe";
  const std::string Long = "a-name-much-wider-than-its-column-" + std::string(40, 'x') + ".txt";
  Check.AddFile(Mirrored, Content);
  Check.AddFile(Long, Content);
  Check.Selected = {Utf8ToWide(Mirrored), Utf8ToWide(Long)};

  const TRun Run = Check.Menu(L"", L"Esc");

  const TranscriptStep* List = ListFrom(Run, 0);
  ASSERT_NE(List, nullptr) << WideToUtf8(Run.Transcript);
  SCOPED_TRACE(WideToUtf8(Transcript::Format(*List)));
  EXPECT_FALSE(RowOf(*List, L"invoice\uFFFDtxt.exe").empty());
  for (const std::wstring& Row : List->Rows)
    EXPECT_EQ(Row.find(L'\u202E'), std::wstring::npos);
  bool Cut = false;
  for (const std::wstring& Row : List->Rows)
    if (const size_t At = Row.find(L"a-name-much-wider"); At != std::wstring::npos) {
      const size_t Mark = Row.find(L'\u2026', At);
      Cut = Mark != std::wstring::npos &&
            Row.substr(At, Mark - At) == Utf8ToWide(Long).substr(0, Mark - At);
    }
  EXPECT_TRUE(Cut);
}

// On a narrow screen a remembered report's title keeps the whole name: its age note gives way.
TEST(ResultsListNames, ANarrowReportTitleKeepsTheNameBeforeTheAge) {
  vt::test::ScratchDir Samples;
  const std::string Content = "a file the service knows";
  TCheck Check({"--know", Samples.Write("known", Content).string()});
  Check.Set("RequestsPerMinute", 0);
  Check.Set("UploadPolicy", 2);
  const std::wstring Name = L"q3-figures-final.xlsx";
  Check.AddFile(WideToUtf8(Name), Content);
  Check.AddFile("other.txt", Content + " too");
  Check.Selected = {Name, L"other.txt"};
  Check.Menu(L"", L"Esc");
  Check.ScreenWidth = 60;
  Check.ScreenHeight = 20;

  const TRun Run = Check.Menu(L"", L"Enter Esc Esc");

  const int Report = Run.IndexOf(Msg(MRescan));
  ASSERT_GE(Report, 0) << WideToUtf8(Run.Transcript);
  const TranscriptStep& Step = Run.Steps[static_cast<size_t>(Report)];
  std::wstring Top;
  for (const std::wstring& Row : Step.Rows)
    if (Row.find(Msg(MTitle) + L": ") != std::wstring::npos)
      Top = Row;
  EXPECT_NE(Top.find(Msg(MTitle) + L": " + Name + L" - 0/"), std::wstring::npos)
      << WideToUtf8(Transcript::Format(Step));
}

} // namespace
