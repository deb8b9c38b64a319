// Test helper: a fake host function table for unit tests of the framework and the plugin.
//
//   vt::test::FakeHost host;                 // one at a time; the functions find it as Current()
//   host.Messages = {L"Title", L"&OK"};       // GetMsg answers by number ("" out of range)
//   host.Answers = {1};                       // Message answers, in order (-1 once they run out)
//   plugin.CopyStartupInfo(host.Info());      // or SetStartupInfoW(&host.Info())
//   ... host.Boxes[0].Lines, host.Settings[L"A\\B"][L"Name"], host.SettingsCalls ...
//
// Implemented: Message (records every box), GetMsg, SettingsControl (an in-memory tree of keys
// with string and number values; SCTL_CREATE can be refused, SCTL_SET too) and FSF.MkTemp. Every
// other member of the table is null: a test that needs one sets it on Table() itself.
#pragma once

#include <deque>
#include <filesystem>
#include <list>
#include <map>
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
  std::vector<FAR_SETTINGS_CONTROL_COMMANDS> SettingsCalls;
  GUID SettingsGuid{}; // the GUID of the last SCTL_CREATE
  int OpenSettingsHandles = 0;

  // MkTemp: copies TempName as the host does and returns its size including the NUL.
  std::wstring TempName = L"/tmp/FARa1b2.tmp";
  int MkTempCalls = 0;

private:
  static intptr_t WINAPI DoMessage(const GUID* PluginId, const GUID* Id, FARMESSAGEFLAGS Flags,
                                   const wchar_t* HelpTopic, const wchar_t* const* Items,
                                   size_t ItemsNumber, intptr_t ButtonsNumber);
  static const wchar_t* WINAPI DoGetMsg(const GUID* PluginId, intptr_t MsgId);
  static intptr_t WINAPI DoSettingsControl(HANDLE Handle, FAR_SETTINGS_CONTROL_COMMANDS Command,
                                           intptr_t Param1, void* Param2);
  static size_t WINAPI DoMkTemp(wchar_t* Dest, size_t DestSize, const wchar_t* Prefix);

  PluginStartupInfo FInfo{};
  FarStandardFunctions FFsf{};
  std::map<intptr_t, std::wstring> FKeyHandles; // handle -> key path
  intptr_t FNextKey = 1;
  std::list<std::wstring> FReturned; // texts handed out by SCTL_GET, valid until SCTL_FREE
};

} // namespace vt::test
