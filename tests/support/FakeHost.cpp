// The fake host function table of the unit tests: the table, boxes and texts, the window and
// screen, the editor and MkTemp.
#include "tests/support/FakeHost.h"

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <stdexcept>

#include "platform/Text.h"

namespace vt::test {

namespace {
// The one live FakeHost, set by the constructor and cleared by the destructor; the static Do
// functions in the table carry no object, so each of them finds its state through Current().
FakeHost* CurrentHost = nullptr;
} // namespace

// A second live instance is refused so that the static functions never answer for the wrong host;
// only the members set here are filled, and the rest of FInfo stays null from its
// value-initialization.
FakeHost::FakeHost() {
  if (CurrentHost != nullptr)
    throw std::logic_error("only one FakeHost at a time");
  CurrentHost = this;
  FInfo.StructSize = sizeof(FInfo);
  FInfo.ModuleName = L"/fake/plugins/VirusTotal/VirusTotal.so";
  FInfo.Message = &DoMessage;
  FInfo.GetMsg = &DoGetMsg;
  FInfo.AdvControl = &DoAdvControl;
  FInfo.SaveScreen = &DoSaveScreen;
  FInfo.RestoreScreen = &DoRestoreScreen;
  FInfo.SettingsControl = &DoSettingsControl;
  FInfo.PanelControl = &DoPanelControl;
  FInfo.Editor = &DoEditor;
  FInfo.EditorControl = &DoEditorControl;
  FInfo.DialogInit = &DoDialogInit;
  FInfo.DialogRun = &DoDialogRun;
  FInfo.DialogFree = &DoDialogFree;
  FInfo.SendDlgMessage = &DoSendDlgMessage;
  FInfo.DefDlgProc = &DoDefDlgProc;
  FFsf.StructSize = sizeof(FFsf);
  FFsf.MkTemp = &DoMkTemp;
  // FSF points into this object, so the table handed to the plugin is usable only while this host
  // lives.
  FInfo.FSF = &FFsf;
}

// Clearing the pointer lets a later test build its own host; a call through the table after this
// throws from Current().
FakeHost::~FakeHost() {
  CurrentHost = nullptr;
}

FakeHost& FakeHost::Current() {
  if (CurrentHost == nullptr)
    throw std::logic_error("no FakeHost");
  return *CurrentHost;
}

// Each line whose first non-blank character is a double quote becomes the next message, taken from
// after the opening quote and without a closing quote at the end; every other line is skipped, so
// message numbers follow the order of quoted lines. For example, a line reading   "&OK"   gives
// L"&OK".
void FakeHost::LoadLanguageFile(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In)
    throw std::runtime_error("cannot read " + File.string());
  Messages.clear();
  std::string Line;
  while (std::getline(In, Line)) {
    // A UTF-8 byte order mark is stripped from any line that starts with one, so a quoted first
    // line is still recognised.
    if (Line.rfind("\xEF\xBB\xBF", 0) == 0)
      Line.erase(0, 3);
    // Carriage returns and trailing blanks go first, so a CRLF line still ends in its quote when
    // that quote is checked.
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\t'))
      Line.pop_back();
    const size_t First = Line.find_first_not_of(" \t");
    if (First == std::string::npos || Line[First] != '"')
      continue;
    std::string Text = Line.substr(First + 1);
    if (!Text.empty() && Text.back() == '"')
      Text.pop_back();
    Messages.push_back(Utf8ToWide(Text));
  }
}

intptr_t WINAPI FakeHost::DoMessage(const GUID* PluginId, const GUID*, FARMESSAGEFLAGS Flags,
                                    const wchar_t*, const wchar_t* const* Items, size_t ItemsNumber,
                                    intptr_t ButtonsNumber) {
  FakeHost& Host = Current();
  // The box is recorded before any answer is chosen, so tests see every box, including those
  // without buttons.
  Box B{PluginId ? *PluginId : GUID{}, Flags, {}, ButtonsNumber};
  for (size_t i = 0; i < ItemsNumber; ++i)
    B.Lines.push_back(Items[i] ? Items[i] : L"<null>");
  Host.Boxes.push_back(std::move(B));
  // A box without buttons consumes no answer; once Answers is empty, every box answers -1.
  if (ButtonsNumber == 0 || Host.Answers.empty())
    return -1;
  const intptr_t Answer = Host.Answers.front();
  Host.Answers.pop_front();
  return Answer;
}

const wchar_t* WINAPI FakeHost::DoGetMsg(const GUID*, intptr_t MsgId) {
  FakeHost& Host = Current();
  Host.MsgIds.push_back(MsgId);
  // Negative and too-large numbers both give "", but the number is already recorded in MsgIds.
  if (MsgId < 0 || static_cast<size_t>(MsgId) >= Host.Messages.size())
    return L"";
  return Host.Messages[static_cast<size_t>(MsgId)].c_str();
}

intptr_t WINAPI FakeHost::DoAdvControl(const GUID*, ADVANCED_CONTROL_COMMANDS Command, intptr_t,
                                       void* Param2) {
  FakeHost& Host = Current();
  switch (Command) {
  case ACTL_GETFARRECT:
    // A refusal leaves the caller's rectangle untouched.
    if (Host.RefuseFarRect || Param2 == nullptr)
      return 0;
    *static_cast<SMALL_RECT*>(Param2) = Host.FarRect;
    return 1;
  case ACTL_REDRAWALL:
    ++Host.RedrawAllCalls;
    return 1;
  case ACTL_SYNCHRO: {
    // ACTL_SYNCHRO may arrive from other threads, so it is kept under the lock that TakeSynchro
    // also takes; it always answers 0.
    const std::lock_guard Guard(Host.SynchroLock);
    Host.Synchro.push_back(Param2);
    return 0;
  }
  default:
    return 0;
  }
}

HANDLE WINAPI FakeHost::DoSaveScreen(intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2) {
  FakeHost& Host = Current();
  // Only a request for the whole screen (0, 0, -1, -1) gets a handle; handles count up from 100
  // (100, 101, ...), so none is null.
  if (X1 != 0 || Y1 != 0 || X2 != -1 || Y2 != -1)
    return nullptr;
  HANDLE Screen = reinterpret_cast<HANDLE>(Host.FNextScreen++);
  Host.SavedScreens.push_back(Screen);
  return Screen;
}

void WINAPI FakeHost::DoRestoreScreen(HANDLE Screen) {
  Current().RestoredScreens.push_back(Screen);
}

intptr_t WINAPI FakeHost::DoEditor(const wchar_t* FileName, const wchar_t* Title, intptr_t,
                                   intptr_t, intptr_t, intptr_t, EDITOR_FLAGS Flags, intptr_t,
                                   intptr_t, uintptr_t CodePage) {
  FakeHost& Host = Current();
  Host.EditorFileName = FileName ? FileName : L"";
  Host.EditorTitle = Title ? Title : L"";
  Host.EditorFlags = Flags;
  Host.EditorCodePage = CodePage;
  return Host.EditorExitCode;
}

intptr_t WINAPI FakeHost::DoEditorControl(intptr_t EditorId, EDITOR_CONTROL_COMMANDS Command,
                                          intptr_t, void* Param2) {
  FakeHost& Host = Current();
  Host.InfoAskedFor = EditorId;
  // The id is recorded even when the request is refused, so a test can check which editor was
  // asked about.
  if (Command != ECTL_GETINFO || Host.EditorInfoRefused)
    return 0;
  auto* Info = static_cast<EditorInfo*>(Param2);
  if (Info == nullptr || Info->StructSize < sizeof(EditorInfo))
    return 0;
  Info->EditorID = Host.EditorId;
  Info->CodePage = 65001;
  return 1;
}

size_t WINAPI FakeHost::DoMkTemp(wchar_t* Dest, size_t DestSize, const wchar_t*) {
  FakeHost& Host = Current();
  ++Host.MkTempCalls;
  const std::wstring& Name = Host.TempName;
  if (Dest != nullptr && DestSize > 0) {
    // At most DestSize - 1 characters are copied, followed by a null; the return value is the full
    // size regardless. For example, the default 16-character TempName with DestSize 10 copies 9
    // characters and returns 17.
    const size_t Count = std::min(Name.size(), DestSize - 1);
    std::wmemcpy(Dest, Name.c_str(), Count);
    Dest[Count] = 0;
  }
  return Name.size() + 1;
}

// Swapping under the lock empties Synchro in one step against DoAdvControl, so no request is lost
// or taken twice.
std::vector<void*> FakeHost::TakeSynchro() {
  const std::lock_guard Guard(SynchroLock);
  std::vector<void*> Taken;
  Taken.swap(Synchro);
  return Taken;
}

} // namespace vt::test
