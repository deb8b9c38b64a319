// The fake host function table of the unit tests.
#include "tests/support/FakeHost.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <stdexcept>

#include "platform/Text.h"

namespace vt::test {

namespace {
FakeHost* CurrentHost = nullptr;
// Any non-null value serves as the store handle.
HANDLE const StoreHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5e771));
} // namespace

FakeHost::FakeHost() {
  if (CurrentHost != nullptr)
    throw std::logic_error("only one FakeHost at a time");
  CurrentHost = this;
  FInfo.StructSize = sizeof(FInfo);
  FInfo.ModuleName = L"/fake/plugins/VirusTotal/VirusTotal.so";
  FInfo.Message = &DoMessage;
  FInfo.GetMsg = &DoGetMsg;
  FInfo.SettingsControl = &DoSettingsControl;
  FFsf.StructSize = sizeof(FFsf);
  FFsf.MkTemp = &DoMkTemp;
  FInfo.FSF = &FFsf;
}

FakeHost::~FakeHost() {
  CurrentHost = nullptr;
}

FakeHost& FakeHost::Current() {
  if (CurrentHost == nullptr)
    throw std::logic_error("no FakeHost");
  return *CurrentHost;
}

void FakeHost::LoadLanguageFile(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In)
    throw std::runtime_error("cannot read " + File.string());
  Messages.clear();
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.rfind("\xEF\xBB\xBF", 0) == 0)
      Line.erase(0, 3);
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
  Box B{PluginId ? *PluginId : GUID{}, Flags, {}, ButtonsNumber};
  for (size_t i = 0; i < ItemsNumber; ++i)
    B.Lines.push_back(Items[i] ? Items[i] : L"<null>");
  Host.Boxes.push_back(std::move(B));
  if (ButtonsNumber == 0 || Host.Answers.empty())
    return -1;
  const intptr_t Answer = Host.Answers.front();
  Host.Answers.pop_front();
  return Answer;
}

const wchar_t* WINAPI FakeHost::DoGetMsg(const GUID*, intptr_t MsgId) {
  FakeHost& Host = Current();
  Host.MsgIds.push_back(MsgId);
  if (MsgId < 0 || static_cast<size_t>(MsgId) >= Host.Messages.size())
    return L"";
  return Host.Messages[static_cast<size_t>(MsgId)].c_str();
}

intptr_t WINAPI FakeHost::DoSettingsControl(HANDLE Handle, FAR_SETTINGS_CONTROL_COMMANDS Command,
                                            intptr_t, void* Param2) {
  FakeHost& Host = Current();
  Host.SettingsCalls.push_back(Command);
  if (Command == SCTL_CREATE) {
    auto* Create = static_cast<FarSettingsCreate*>(Param2);
    if (Host.RefuseCreate || Create == nullptr || Create->StructSize < sizeof(FarSettingsCreate))
      return 0;
    Host.SettingsGuid = Create->Guid;
    Create->Handle = StoreHandle;
    ++Host.OpenSettingsHandles;
    return 1;
  }
  if (Handle != StoreHandle)
    return 0;
  auto PathOf = [&Host](size_t Root, std::wstring& Path) {
    if (Root == 0) {
      Path.clear();
      return true;
    }
    const auto It = Host.FKeyHandles.find(static_cast<intptr_t>(Root));
    if (It == Host.FKeyHandles.end())
      return false;
    Path = It->second;
    return true;
  };
  switch (Command) {
  case SCTL_FREE:
    --Host.OpenSettingsHandles;
    Host.FKeyHandles.clear();
    Host.FReturned.clear();
    return 1;
  case SCTL_CREATESUBKEY:
  case SCTL_OPENSUBKEY: {
    const auto* Value = static_cast<const FarSettingsValue*>(Param2);
    std::wstring Path;
    if (Value == nullptr || Value->Value == nullptr || *Value->Value == 0 ||
        std::wcschr(Value->Value, L'\\') != nullptr || !PathOf(Value->Root, Path))
      return 0;
    Path = Path.empty() ? std::wstring(Value->Value) : Path + L"\\" + Value->Value;
    if (!Host.Keys.count(Path)) {
      if (Command == SCTL_OPENSUBKEY)
        return 0;
      Host.Keys.insert(Path);
    }
    const intptr_t Key = Host.FNextKey++;
    Host.FKeyHandles[Key] = Path;
    return Key;
  }
  case SCTL_GET: {
    auto* Item = static_cast<FarSettingsItem*>(Param2);
    std::wstring Path;
    if (Item == nullptr || Item->Name == nullptr || !PathOf(Item->Root, Path))
      return 0;
    const auto Key = Host.Settings.find(Path);
    if (Key == Host.Settings.end())
      return 0;
    const auto Found = Key->second.find(Item->Name);
    if (Found == Key->second.end() || Found->second.Type != Item->Type)
      return 0;
    if (Item->Type == FST_QWORD)
      Item->Number = Found->second.Number;
    else {
      Host.FReturned.push_back(Found->second.String);
      Item->String = Host.FReturned.back().c_str();
    }
    return 1;
  }
  case SCTL_SET: {
    const auto* Item = static_cast<const FarSettingsItem*>(Param2);
    std::wstring Path;
    if (Host.RefuseSet || Item == nullptr || Item->Name == nullptr || !PathOf(Item->Root, Path))
      return 0;
    Value V;
    V.Type = Item->Type;
    if (Item->Type == FST_QWORD)
      V.Number = Item->Number;
    else if (Item->Type == FST_STRING)
      V.String = Item->String ? Item->String : L"";
    else
      return 0;
    Host.Settings[Path][Item->Name] = V;
    return 1;
  }
  default:
    return 0;
  }
}

size_t WINAPI FakeHost::DoMkTemp(wchar_t* Dest, size_t DestSize, const wchar_t*) {
  FakeHost& Host = Current();
  ++Host.MkTempCalls;
  const std::wstring& Name = Host.TempName;
  if (Dest != nullptr && DestSize > 0) {
    const size_t Count = std::min(Name.size(), DestSize - 1);
    std::wmemcpy(Dest, Name.c_str(), Count);
    Dest[Count] = 0;
  }
  return Name.size() + 1;
}

} // namespace vt::test
