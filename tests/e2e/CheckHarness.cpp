// The end-to-end harness: profile, panel folder, service and one host run per request.
#include "CheckHarness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "DialogLayout.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/posix/console/VtConsole.h"
#include "standin/host/DialogManager.h"
#include "standin/host/DialogWindow.h"
#include "standin/host/KeyScript.h"
#include "standin/host/LngFile.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// The English language file is loaded once, on first use, and kept for the whole process.
const LngFile& English() {
  static const LngFile File = LoadLngFile(fs::path(VT_PLUGIN_DIR) / "VirusTotalEng.lng");
  return File;
}

// "&" marks a hot key in message text; it is removed so the text matches what the screen shows.
std::wstring WithoutHotKey(std::wstring Text) {
  std::erase(Text, L'&');
  return Text;
}

// Keeps the order of first sight and drops repeats.
void AddOnce(std::vector<std::wstring>& List, const std::wstring& Text) {
  if (std::find(List.begin(), List.end(), Text) == List.end())
    List.push_back(Text);
}

// Checks the innermost running dialog as the host holds it now.
void CheckRunningDialog(TRun& Result) {
  // This runs from the step handler, so it sees whichever dialog is innermost at each transcript
  // step. With no dialog running it does nothing.
  const HostDialog* Dialog = DialogManager::Running();
  if (Dialog == nullptr)
    return;
  const TDialogLayout Layout = LayoutOf(*Dialog);
  std::wstring Texts;
  for (const auto& Item : Layout.Items)
    if (!Item.Text.empty() && Item.Type != DI_EDIT && Item.Type != DI_PSWEDIT)
      Texts += (Texts.empty() ? L"" : L" | ") + ShownText(Item);
  AddOnce(Result.DialogsChecked, Texts);
  const CellScreen& Screen = FarHost::Current()->Screen();
  // Every fault is recorded, but only faults on a screen of at least 80x25 go to
  // LayoutFaultsAt80x25, which Run enforces. Runs on smaller screens therefore report faults
  // without failing.
  const bool Standard = Screen.Width() >= 80 && Screen.Height() >= 25;
  std::vector<std::wstring> Faults = LayoutFaults(Layout);
  // For example, a dialog 60 wide at left 30 on an 80-column screen ends at 90, which is beyond
  // 80, so it is a fault.
  if (Dialog->Left() < 0 || Dialog->Top() < 0 ||
      Dialog->Left() + Dialog->Width() > Screen.Width() ||
      Dialog->Top() + Dialog->Height() > Screen.Height())
    Faults.push_back(FormatText(L"a dialog of %dx%d does not fit a screen of %dx%d",
                                Dialog->Width(), Dialog->Height(), Screen.Width(),
                                Screen.Height()));
  for (const auto& Fault : Faults) {
    AddOnce(Result.LayoutFaults, Fault);
    if (Standard)
      AddOnce(Result.LayoutFaultsAt80x25, Fault);
  }
}

} // namespace

std::wstring Msg(int Number) {
  // at() throws std::out_of_range for a message number the language file lacks.
  return WithoutHotKey(English().Messages.at(Number));
}

std::wstring MsgFormat(int Number, long long A) {
  return FormatText(Msg(Number), A);
}

namespace {

// The text with frame characters and runs of blanks made single blanks, so that a message the
// box wrapped over several rows reads as one line again.
std::wstring Flattened(const std::wstring& Text) {
  static const std::wstring Frames = L"\u2551\u2502\u2554\u2557\u255a\u255d\u255f\u2562";
  std::wstring Flat;
  for (wchar_t C : Text) {
    // Leading blanks are dropped and each run of blanks or frame characters becomes one blank. For
    // example, frame, blank, "Hello", two blanks, frame gives "Hello ".
    const bool Blank = C == L' ' || Frames.find(C) != std::wstring::npos;
    if (!Blank)
      Flat += C;
    else if (!Flat.empty() && Flat.back() != L' ')
      Flat += L' ';
  }
  return Flat;
}

} // namespace

// Each row is tried directly first. Only when no row holds the text are the rows joined with
// blanks and both sides flattened, so a message wrapped across rows still matches. The joined form
// can also match text that spans rows of unrelated items.
bool TRun::StepShows(const TranscriptStep& Step, const std::wstring& Text) {
  std::wstring Screen;
  for (const auto& Row : Step.Rows) {
    if (Row.find(Text) != std::wstring::npos)
      return true;
    Screen += Row + L" ";
  }
  return Flattened(Screen).find(Flattened(Text)) != std::wstring::npos;
}

bool TRun::Shows(const std::wstring& Text) const {
  return FirstShowing(Text) != nullptr;
}

size_t TRun::StepsShowing(const std::wstring& Text) const {
  size_t Count = 0;
  for (const auto& Step : Steps)
    Count += StepShows(Step, Text) ? 1 : 0;
  return Count;
}

const TranscriptStep* TRun::FirstShowing(const std::wstring& Text) const {
  for (const auto& Step : Steps)
    if (StepShows(Step, Text))
      return &Step;
  return nullptr;
}

std::vector<const TranscriptStep*> TRun::Boxes() const {
  std::vector<const TranscriptStep*> Found;
  // Boxes are recognised by the transcript's description of the step, not by the screen contents.
  for (const auto& Step : Steps)
    if (Step.What.starts_with(L"warning box, focus on") ||
        Step.What.starts_with(L"message box, focus on"))
      Found.push_back(&Step);
  return Found;
}

std::vector<const TranscriptStep*> TRun::ProgressBoxes() const {
  std::vector<const TranscriptStep*> Found;
  for (const auto& Step : Steps)
    if (Step.What.find(L"box without buttons") != std::wstring::npos)
      Found.push_back(&Step);
  return Found;
}

// A negative From starts at the first step; -1 means no step from From on shows the text.
int TRun::IndexOf(const std::wstring& Text, int From) const {
  for (size_t i = static_cast<size_t>(std::max(From, 0)); i < Steps.size(); ++i)
    if (StepShows(Steps[i], Text))
      return static_cast<int>(i);
  return -1;
}

TCheck::TCheck(std::vector<std::string> ServiceArgs, bool StartService) {
  if (StartService) {
    // Every service started here gets "--queued-polls 1", placed ahead of the test's own
    // arguments.
    std::vector<std::string> Args = {"--queued-polls", "1"};
    Args.insert(Args.end(), ServiceArgs.begin(), ServiceArgs.end());
    FService =
        std::make_unique<vt::test::ServiceProcess>(Args, vt::test::ServiceProcess::Capture::On);
    ::setenv("VT_API_URL", FService->BaseUrl().c_str(), 1);
    ::setenv("VT_CA_BUNDLE", FService->CaFile().c_str(), 1);
  }
  // Set only fills FValues; the settings file is written at the start of each Run. A Set between
  // runs therefore applies to the next run.
  Set("ApiKey", "e2e-test-key");
  Set("InitialScanTime", 0);
  Set("DelayBetweenReportChecks", 0);
}

TCheck::~TCheck() {
  ::unsetenv("VT_API_URL");
  ::unsetenv("VT_CA_BUNDLE");
}

fs::path TCheck::AddFile(const std::string& Name, const std::string& Content) const {
  return FPanel.Write(Name, Content);
}

void TCheck::Set(const std::string& Name, const std::string& Value) {
  // Each value is stored as a one-member object, {"string": v} or {"qword": v}. Stored reads the
  // same shape back.
  FValues[Name] = {{"string", Value}};
}

void TCheck::Set(const std::string& Name, std::uint64_t Value) {
  FValues[Name] = {{"qword", Value}};
}

fs::path TCheck::SettingsFile() const {
  return FProfile.Path() / "PluginsData" / "{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json";
}

void TCheck::WriteSettings() const {
  fs::create_directories(SettingsFile().parent_path());
  std::ofstream(SettingsFile()) << nlohmann::json{
      {"keys", nlohmann::json::object()},
      {"values", FValues}}.dump(2);
}

nlohmann::json TCheck::Stored(const std::string& Name) const {
  std::ifstream In(SettingsFile());
  // This reads the file as the plugin left it after a run. A missing file makes parse throw, and
  // an absent name gives JSON null.
  const nlohmann::json Tree = nlohmann::json::parse(In);
  const auto& Values = Tree.at("values");
  if (!Values.contains(Name))
    return nullptr;
  const auto& Value = Values.at(Name);
  return Value.contains("string") ? Value.at("string") : Value.at("qword");
}

size_t TCheck::Requests(const std::string& Path) const {
  size_t Count = 0;
  for (const auto& Request : FService->Captured())
    if (Request.find(" " + Path) != std::string::npos &&
        Request.find(" " + Path) < Request.find("\r\n"))
      ++Count;
  return Count;
}

TRun TCheck::Run(const std::wstring& Current, const std::wstring& Keys,
                 const std::function<void(FarHost&)>& Action) {
  // The settings are written before the host loads the plugin, so the plugin reads the current
  // values.
  WriteSettings();
  HostOptions Options;
  Options.PluginFolder = VT_PLUGIN_DIR;
  Options.Profile = FProfile.Path();
  Options.Keys = Keys;
  Options.PanelDirectory = FPanel.Path();
  Options.PanelCurrent = Current;
  Options.PanelKind = PanelKind;
  Options.Language = Language;
  Options.Width = ScreenWidth;
  Options.Height = ScreenHeight;
  Options.PanelSelected = Selected;
  Options.ColumnTypes = ColumnTypes;

  TRun Result;
  FarHost Host(Options);
  // At each step the dialog layout is checked first and then the test's OnStep runs; OnStep may,
  // for example, type Esc.
  Host.GetTranscript().SetStepHandler([this, &Result](const TranscriptStep& Step) {
    CheckRunningDialog(Result);
    if (OnStep)
      OnStep(Step);
  });
  Host.Load();
  Action(Host);
  // Finish must come before the transcript is read, so the transcript is complete.
  Host.Finish();
  Result.Transcript = Host.GetTranscript().Text();
  Result.Steps = Host.GetTranscript().Steps();
  if (EnforceLayout) {
    std::wstring Faults;
    for (const auto& Fault : Result.LayoutFaultsAt80x25)
      Faults += Fault + L"\n";
    // EXPECT rather than ASSERT records the faults but still returns the run to the test.
    EXPECT_TRUE(Faults.empty()) << "dialog layout faults at 80x25:\n" << WideToUtf8(Faults);
  }
  return Result;
}

TRun TCheck::Menu(const std::wstring& Current, const std::wstring& Keys) {
  return Run(Current, Keys, [](FarHost& Host) { Host.OpenFromMenu(); });
}

TRun TCheck::CommandLine(const std::wstring& Text, const std::wstring& Keys,
                         const std::wstring& Current) {
  return Run(Current, Keys, [&Text](FarHost& Host) { Host.OpenCommandLine(Text); });
}

TRun TCheck::Macro(const std::vector<std::wstring>& Args, const std::wstring& Keys,
                   const std::wstring& Current) {
  return Run(Current, Keys, [&Args](FarHost& Host) { Host.OpenFromMacro(ParseMacroArgs(Args)); });
}

TRun TCheck::Configure(const std::wstring& Keys) {
  return Run(L"", Keys, [](FarHost& Host) { Host.Configure(); });
}

void TypeEsc() {
  // Esc goes straight into the console input queue, apart from the Keys script, so the host reads
  // it as the next key. OnStep handlers use it to interrupt a waiting run.
  const INPUT_RECORD Esc = MakeKey(VK_ESCAPE, 27);
  VtConsoleWriteInput(&Esc, 1);
}

} // namespace e2e
