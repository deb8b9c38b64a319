// The report dialog as the user reads and uses it: its title, how rows read, the copy and web
// page keys, the filter kept across a resize, a rescan and the text view, and outside text that
// must not change how a row is drawn.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "CheckHarness.h"
#include "Samples.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/uMessages.h"
#include "standin/host/FarHost.h"
#include "standin/host/KeyScript.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string KnownContent = "a sample with a three-engine report";
const std::wstring FilePage = L"https://www.virustotal.com/gui/file/";

// The screens of the report dialog (its button row is on them), in the order drawn.
std::vector<const TranscriptStep*> DialogSteps(const TRun& Run) {
  std::vector<const TranscriptStep*> Steps;
  for (const auto& Step : Run.Steps)
    if (TRun::StepShows(Step, Msg(MRescan)) && !TRun::StepShows(Step, Msg(MProgressRetrieving)))
      Steps.push_back(&Step);
  return Steps;
}

// Whether the screen row showing Text is a list's current row (the host tells it by colour).
bool RowIsCurrent(const TranscriptStep& Step, const std::wstring& Text) {
  for (const size_t Row : Step.ListCurrentRows)
    if (Step.Rows.at(Row).find(Text) != std::wstring::npos)
      return true;
  return false;
}

// The screen row showing Text; empty when none does.
std::wstring RowShowing(const TranscriptStep& Step, const std::wstring& Text) {
  for (const auto& Row : Step.Rows)
    if (Row.find(Text) != std::wstring::npos)
      return Row;
  return L"";
}

TEST(ReportDialog, TitleNamesTheFileAndTheRatioOnTheFrameAndTheConsoleUntilItCloses) {
  struct TCase {
    const char* Name;
    std::string File;
  };
  const std::string Long = "a-rather-long-file-name-" + std::string(60, 'x') + "-ends-here.exe";
  for (const TCase& Case :
       {TCase{"short name", "setup.exe"}, TCase{"name wider than the frame", Long}}) {
    SCOPED_TRACE(Case.Name);
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
    Check.AddFile(Case.File, KnownContent);
    const std::wstring Name = Utf8ToWide(Case.File);
    const std::wstring Title = FormatText(Msg(MReportDialogTitle), Msg(MTitle), Name, 2, 3);

    const TRun Run = Check.Menu(Name, L"Esc");

    const auto Dialog = DialogSteps(Run);
    ASSERT_FALSE(Dialog.empty()) << WideToUtf8(Run.Transcript);
    // The console's title while the dialog is open: the host's, made from the frame's title.
    const size_t End = std::min<size_t>(Name.size(), 12);
    const std::wstring& Console = Dialog.front()->Title;
    EXPECT_TRUE(Console.starts_with(Msg(MTitle) + L": " + Name.substr(0, End)))
        << WideToUtf8(Console);
    EXPECT_TRUE(
        Console.ends_with(Name.substr(Name.size() - End) + FarHost::ConsoleTitle(L" - 2/3")))
        << WideToUtf8(Console);
    if (Name.size() < 40) {
      EXPECT_EQ(Console, FarHost::ConsoleTitle(Title));
    }
    // The frame shows the name's start and end, and the frame's corner still closes the row.
    const std::wstring Top = RowShowing(*Dialog.front(), Msg(MTitle) + L": " + Name.substr(0, End));
    EXPECT_NE(Top.find(Name.substr(Name.size() - End) + L" - 2/3 "), std::wstring::npos)
        << WideToUtf8(Top);
    EXPECT_NE(Top.find(L"\u2557"), std::wstring::npos) << WideToUtf8(Top);
    // Once the dialog is gone the console shows what it showed before the check.
    EXPECT_NE(Run.Steps.back().Title, Title);
    EXPECT_EQ(Run.Steps.back().Title, Run.Steps.front().Title);
  }
}

TEST(ReportDialog, DetectionsAreMarkedAndCleanEnginesSaySo) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);

  const TRun Run = Check.Menu(L"sample.exe", L"Esc");

  const auto Dialog = DialogSteps(Run);
  ASSERT_FALSE(Dialog.empty()) << WideToUtf8(Run.Transcript);
  const TranscriptStep& Shown = *Dialog.front();
  EXPECT_TRUE(TRun::StepShows(Shown, L"! " + ReportRow(L"alpha", 8, L"Worm.Alpha")));
  EXPECT_TRUE(TRun::StepShows(Shown, L"! " + ReportRow(L"Beta 2.0", 8, L"Trojan.Beta")));
  EXPECT_TRUE(TRun::StepShows(Shown, L"  " + ReportRow(L"Gamma 3", 8, Msg(MVerdictClean))))
      << WideToUtf8(Transcript::Format(Shown));
  EXPECT_TRUE(TRun::StepShows(Shown, Msg(MReportKeys))) << "the keys of the actions";
}

// Each copy key puts one text on the host's clipboard (the stand-in notes it in the transcript).
TEST(ReportDialog, CopyKeysPutTheHashTheAddressOrTheRowOnTheClipboard) {
  const std::wstring Sha = Utf8ToWide(Sha256Hex(KnownContent));
  struct TCase {
    const wchar_t* Keys;
    std::wstring Copied;
  };
  const std::vector<TCase> Cases = {
      {L"F6", Sha},
      {L"F7", FilePage + Sha},
      {L"Down Ctrl+Ins", L"Beta 2.0 | Trojan.Beta"},
      // The cursor goes to the first row the filter leaves.
      {L"\"gam\" Ctrl+Ins", L"Gamma 3 | " + Msg(MVerdictClean)},
      // With the focus in the list, which the host hands every key, and on a button.
      {L"Tab F6", Sha},
      {L"Tab Down Ctrl+Ins", L"Beta 2.0 | Trojan.Beta"},
      {L"Tab Tab F7", FilePage + Sha},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(WideToUtf8(Case.Keys));
    vt::test::ScratchDir Known;
    TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
    Check.AddFile("sample.exe", KnownContent);

    const TRun Run = Check.Menu(L"sample.exe", std::wstring(Case.Keys) + L" Esc");

    EXPECT_NE(Run.Transcript.find(L"clipboard: " + Case.Copied + L"\n"), std::wstring::npos)
        << WideToUtf8(Run.Transcript);
    size_t Copies = 0;
    for (size_t At = 0; (At = Run.Transcript.find(L"clipboard: ", At)) != std::wstring::npos; ++At)
      ++Copies;
    EXPECT_EQ(Copies, 1u);
  }
}

TEST(ReportDialog, WebPageKeyAsksTheSystemToOpenTheFilesPage) {
  vt::test::ScratchDir Known;
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);
  // A stand-in browser that notes the address it was asked to open.
  const fs::path Bin = Check.PanelDir() / "bin";
  const fs::path Opened = Check.PanelDir() / "opened.txt";
  fs::create_directory(Bin);
  {
    std::ofstream Script(Bin / "xdg-open");
    Script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << Opened.string() << "'\n";
  }
  fs::permissions(Bin / "xdg-open", fs::perms::owner_all);
  const std::string Path = Bin.string() + ":" + std::getenv("PATH");
  ::setenv("PATH", Path.c_str(), 1);

  const TRun Run = Check.Menu(L"sample.exe", L"F3 Esc");

  for (int i = 0; i < 50 && !fs::exists(Opened); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream In(Opened);
  const std::string Url((std::istreambuf_iterator<char>(In)), {});
  EXPECT_EQ(Url, WideToUtf8(FilePage) + Sha256Hex(KnownContent)) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(DialogSteps(Run).size(), 2u) << "the dialog stays open";
}

// "m" leaves alpha (Worm.Alpha) and Gamma; the cursor goes down to Gamma. A resize, a rescan
// that delivers a new report, and the text view must each leave it so.
TEST(ReportDialog, FilterAndCursorSurviveResizeRescanAndTheTextView) {
  vt::test::ScratchDir Known;
  TCheck Check(
      {"--allow-rescan", "--known", KnownReportFile(Known, KnownContent, ThreeEngineReport())});
  Check.AddFile("sample.exe", KnownContent);
  Check.Set("UseRescanAPI", 1);
  // The console grows once the cursor is on Gamma; the script goes on from there.
  bool Resized = false;
  Check.OnStep = [&Resized](const TranscriptStep& Step) {
    if (Resized || Step.What.find(L"key Down") == std::wstring::npos)
      return;
    Resized = true;
    std::vector<ScriptKey> Keys(1);
    Keys[0].Record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    Keys[0].Record.Event.WindowBufferSizeEvent.dwSize = COORD{100, 30};
    for (const ScriptKey& Key : ParseKeyScript(L"F5 F4 Esc Esc"))
      Keys.push_back(Key);
    FarHost::Current()->SetKeySource(std::make_unique<ScriptKeySource>(std::move(Keys)));
  };

  const TRun Run = Check.Menu(L"sample.exe", L"m Down");

  ASSERT_TRUE(Resized);
  EXPECT_EQ(Check.Requests("/vtapi/v2/file/rescan"), 1u);
  const std::wstring Alpha = ReportRow(L"alpha", 8, L"Worm.Alpha");
  const std::wstring Beta = ReportRow(L"Beta 2.0", 8, L"Trojan.Beta");
  const std::wstring Gamma = ReportRow(L"Gamma 3", 8, Msg(MVerdictClean));
  const auto Dialog = DialogSteps(Run);
  // From the cursor's move on: the resized dialog, after the rescan, after the editor closed.
  size_t Checked = 0;
  bool Started = false;
  for (const TranscriptStep* Step : Dialog) {
    Started = Started || Step->What.find(L"key Down") != std::wstring::npos;
    if (!Started || Step->What.find(L"key Esc") != std::wstring::npos)
      continue;
    ++Checked;
    SCOPED_TRACE(WideToUtf8(Transcript::Format(*Step)));
    EXPECT_TRUE(TRun::StepShows(*Step, Alpha));
    EXPECT_FALSE(TRun::StepShows(*Step, Beta));
    EXPECT_TRUE(RowIsCurrent(*Step, Gamma)) << "the cursor stays on Gamma";
  }
  EXPECT_GE(Checked, 4u) << WideToUtf8(Run.Transcript);
  EXPECT_EQ(Dialog.back()->Rows.size(), 30u) << "the last screens are of the new size";
}

// Control characters (a NUL among them) and a right-to-left override from the service are
// shown as U+FFFD, in the rows and in the text view, and the verdict keeps its column.
TEST(ReportDialog, ControlAndBidiCharactersInEngineTextsAreReplaced) {
  vt::test::ScratchDir Known;
  const nlohmann::json Report = {
      {"scan_date", ThreeEngineScanDate},
      {"scans",
       {{"Evil\u202Etxt.exe",
         {{"detected", true}, {"version", "1\n2"}, {"result", std::string("Tro\0jan\x1b[2J", 11)}}},
        {"Plain", {{"detected", false}, {"version", ""}, {"result", nullptr}}}}}};
  TCheck Check({"--known", KnownReportFile(Known, KnownContent, Report)});
  Check.AddFile("sample.exe", KnownContent);
  std::string Document;
  Check.OnStep = [&Document](const TranscriptStep& Step) {
    if (Step.What.find(L"editor window") == std::wstring::npos || !Document.empty())
      return;
    for (const auto& Entry : fs::directory_iterator(FarHost::Current()->TempPath())) {
      std::ifstream In(Entry.path(), std::ios::binary);
      Document.assign(std::istreambuf_iterator<char>(In), {});
    }
  };

  const TRun Run = Check.Menu(L"sample.exe", L"F4 Esc Esc");

  const std::wstring Caption = L"Evil\uFFFDtxt.exe 1\uFFFD2";
  const std::wstring Verdict = L"Tro\uFFFDjan\uFFFD[2J";
  const auto Dialog = DialogSteps(Run);
  ASSERT_FALSE(Dialog.empty()) << WideToUtf8(Run.Transcript);
  EXPECT_TRUE(TRun::StepShows(*Dialog.front(), L"! " + Caption + L"  |  " + Verdict))
      << WideToUtf8(Transcript::Format(*Dialog.front()));
  EXPECT_TRUE(
      TRun::StepShows(*Dialog.front(), ReportRow(L"Plain", Caption.size(), Msg(MVerdictClean))));
  EXPECT_NE(Document.find(WideToUtf8(L"\r\n" + Caption + L" | " + Verdict + L"\r\n")),
            std::string::npos)
      << Document;
  for (const char Unsafe : {'\0', '\x1b', '\n'})
    EXPECT_EQ(std::count(Document.begin(), Document.end(), Unsafe),
              Unsafe == '\n' ? std::count(Document.begin(), Document.end(), '\r') : 0);
  EXPECT_EQ(Document.find("\xE2\x80\xAE"), std::string::npos) << "no right-to-left override";
}

} // namespace
