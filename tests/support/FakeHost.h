// Test helper: a fake host function table for unit tests of the framework and the plugin.
//
//   vt::test::FakeHost host;                 // one at a time; the functions find it as Current()
//   host.Messages = {L"Title", L"&OK"};       // GetMsg answers by number ("" out of range)
//   host.Answers = {1};                       // Message answers, in order (-1 once they run out)
//   plugin.CopyStartupInfo(host.Info());      // or SetStartupInfoW(&host.Info())
//   ... host.Boxes[0].Lines, host.Settings[L"A\\B"][L"Name"], host.SettingsCalls ...
//
// Implemented: Message (records every box), GetMsg, AdvControl (the window rectangle and
// redraws), SaveScreen/RestoreScreen, SettingsControl (an in-memory tree of keys with string and
// number values; SCTL_CREATE can be refused, SCTL_SET too), PanelControl (two scripted panels),
// Editor/EditorControl, the dialog functions (recorded; DialogRun and SendDlgMessage answer what
// the test says) and FSF.MkTemp. Every other member of the table is null: a test that needs one
// sets it on Table() itself.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/far3/Far3.h"

namespace vt::test {

class FakeHost {
public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  static FakeHost& Current();

  const PluginStartupInfo& Info() const { return FInfo; }
  PluginStartupInfo& Table() { return FInfo; }
  FarStandardFunctions& StandardFunctions() { return FFsf; }

  // GetMsg: Messages[MsgId]; "" for a number out of range, as the host does.
  std::vector<std::wstring> Messages;
  // Reads the quoted lines of a language file into Messages (no escapes; enough for ours).
  void LoadLanguageFile(const std::filesystem::path& File);
  std::vector<intptr_t> MsgIds; // every number asked for

  struct Box {
    GUID PluginId;
    FARMESSAGEFLAGS Flags;
    std::vector<std::wstring> Lines; // title first, buttons last
    intptr_t Buttons;
  };
  std::vector<Box> Boxes;
  std::deque<intptr_t> Answers;

  // AdvControl: ACTL_GETFARRECT gives FarRect unless refused; ACTL_REDRAWALL is counted.
  SMALL_RECT FarRect{0, 0, 79, 24};
  bool RefuseFarRect = false;
  int RedrawAllCalls = 0;
  // ACTL_SYNCHRO parameters in the order asked for, from any thread; TakeSynchro empties it.
  std::vector<void*> TakeSynchro();
  std::mutex SynchroLock;
  std::vector<void*> Synchro;

  // SaveScreen hands out a new handle for the whole screen (nothing for a part of it).
  std::vector<HANDLE> SavedScreens;
  std::vector<HANDLE> RestoredScreens;

  // Settings: key path ("" = root, components joined by "\") -> value name -> value.
  struct Value {
    FARSETTINGSTYPES Type = FST_UNKNOWN;
    unsigned long long Number = 0;
    std::wstring String;
  };
  std::map<std::wstring, std::map<std::wstring, Value>> Settings;
  std::set<std::wstring> Keys{L""}; // keys that exist
  bool RefuseCreate = false;
  bool RefuseSet = false;
  // SCTL_SET answers success and keeps nothing: the real host's commit failing at SCTL_FREE (a
  // full disk), which the plugin sees only by reading the values back.
  bool LoseSets = false;
  std::vector<FAR_SETTINGS_CONTROL_COMMANDS> SettingsCalls;
  GUID SettingsGuid{}; // the GUID of the last SCTL_CREATE
  int OpenSettingsHandles = 0;

  // PanelControl: the active and the passive panel, packed into the caller's buffers as the host
  // packs them.
  struct PanelItem {
    std::wstring FileName;
    std::uint64_t FileSize = 0;
    std::wstring Description;
    std::uint64_t Flags = 0;
    std::uintptr_t FileAttributes = 0;
    FILETIME LastWriteTime{};
  };
  struct Panel {
    bool Refused = false;          // FCTL_GETPANELINFO fails
    bool DirectoryRefused = false; // FCTL_GETPANELDIRECTORY answers size 0
    std::uint64_t Flags = 0;
    std::size_t CurrentItem = 0;
    std::wstring Directory;
    std::wstring DirectoryParam;
    std::wstring DirectoryFile;
    GUID DirectoryPluginId{};
    std::vector<PanelItem> Items;
  };
  Panel Active;
  Panel Passive;

  // Editor returns EditorExitCode and keeps what it was asked to open; ECTL_GETINFO gives
  // EditorId unless refused, and InfoAskedFor keeps the id it was asked about.
  std::intptr_t EditorExitCode = EEC_MODIFIED;
  bool EditorInfoRefused = false;
  std::intptr_t EditorId = 7;
  std::wstring EditorFileName;
  std::wstring EditorTitle;
  EDITOR_FLAGS EditorFlags = 0;
  std::uintptr_t EditorCodePage = 0;
  std::intptr_t InfoAskedFor = 0;

  // One message sent with SendDlgMessage, with copies of what Param2 pointed at.
  struct SentMessage {
    intptr_t Msg = 0;
    intptr_t Param1 = 0;
    intptr_t Param2 = 0; // the pointer or integer as passed
    std::wstring Text;   // DM_SETTEXT, DM_LISTUPDATE
    intptr_t Number = 0; // DM_SETTEXT length, DM_LISTSETCURPOS SelectPos, DM_LISTUPDATE Index,
                         // DM_LISTSET count
    SMALL_RECT Rect{};   // DM_SETITEMPOSITION
    COORD Coord{};       // DM_RESIZEDIALOG, DM_MOVEDIALOG
  };
  std::vector<SentMessage> Sent;
  size_t CountOf(intptr_t Msg) const;
  // How the host answers SendDlgMessage; 0 unless a test says otherwise.
  std::function<intptr_t(intptr_t Msg, intptr_t Param1, void* Param2)> Answer;
  HANDLE DialogHandle = reinterpret_cast<HANDLE>(intptr_t{0x5151});
  bool RefuseDialogInit = false;
  // What DialogInit got.
  intptr_t InitX1 = 0, InitY1 = 0, InitX2 = 0, InitY2 = 0;
  std::vector<FarDialogItem> InitItems;
  FARWINDOWPROC InitProc = nullptr;
  void* InitParam = nullptr;
  int InitCalls = 0;
  int FreeCalls = 0;
  // What DialogRun answers (-1, Esc, when unset); a test may also drive events from inside.
  std::function<intptr_t()> RunBody;
  // DefDlgProc answers this value so that tests see an event was passed on.
  static constexpr intptr_t DefDlgProcAnswer = 4242;
  int DefDlgProcCalls = 0;

  // MkTemp: copies TempName as the host does and returns its size including the NUL.
  std::wstring TempName = L"/tmp/FARa1b2.tmp";
  int MkTempCalls = 0;

private:
  static intptr_t WINAPI DoMessage(const GUID* PluginId, const GUID* Id, FARMESSAGEFLAGS Flags,
                                   const wchar_t* HelpTopic, const wchar_t* const* Items,
                                   size_t ItemsNumber, intptr_t ButtonsNumber);
  static const wchar_t* WINAPI DoGetMsg(const GUID* PluginId, intptr_t MsgId);
  static intptr_t WINAPI DoAdvControl(const GUID* PluginId, ADVANCED_CONTROL_COMMANDS Command,
                                      intptr_t Param1, void* Param2);
  static HANDLE WINAPI DoSaveScreen(intptr_t X1, intptr_t Y1, intptr_t X2, intptr_t Y2);
  static void WINAPI DoRestoreScreen(HANDLE Screen);
  static intptr_t WINAPI DoSettingsControl(HANDLE Handle, FAR_SETTINGS_CONTROL_COMMANDS Command,
                                           intptr_t Param1, void* Param2);
  static intptr_t WINAPI DoPanelControl(HANDLE Handle, FILE_CONTROL_COMMANDS Command,
                                        intptr_t Param1, void* Param2);
  static intptr_t WINAPI DoEditor(const wchar_t* FileName, const wchar_t* Title, intptr_t X1,
                                  intptr_t Y1, intptr_t X2, intptr_t Y2, EDITOR_FLAGS Flags,
                                  intptr_t StartLine, intptr_t StartChar, uintptr_t CodePage);
  static intptr_t WINAPI DoEditorControl(intptr_t EditorId, EDITOR_CONTROL_COMMANDS Command,
                                         intptr_t Param1, void* Param2);
  static HANDLE WINAPI DoDialogInit(const GUID* PluginId, const GUID* Id, intptr_t X1, intptr_t Y1,
                                    intptr_t X2, intptr_t Y2, const wchar_t* HelpTopic,
                                    const FarDialogItem* Item, size_t ItemsNumber,
                                    intptr_t Reserved, FARDIALOGFLAGS Flags, FARWINDOWPROC DlgProc,
                                    void* Param);
  static intptr_t WINAPI DoDialogRun(HANDLE Dialog);
  static void WINAPI DoDialogFree(HANDLE Dialog);
  static intptr_t WINAPI DoSendDlgMessage(HANDLE Dialog, intptr_t Msg, intptr_t Param1,
                                          void* Param2);
  static intptr_t WINAPI DoDefDlgProc(HANDLE Dialog, intptr_t Msg, intptr_t Param1, void* Param2);
  static size_t WINAPI DoMkTemp(wchar_t* Dest, size_t DestSize, const wchar_t* Prefix);

  PluginStartupInfo FInfo{};
  FarStandardFunctions FFsf{};
  std::intptr_t FNextScreen = 100;
  std::map<intptr_t, std::wstring> FKeyHandles; // handle -> key path
  intptr_t FNextKey = 1;
  std::list<std::wstring> FReturned; // texts handed out by SCTL_GET, valid until SCTL_FREE
};

} // namespace vt::test
