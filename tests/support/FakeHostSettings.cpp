// The fake host's settings store: an in-memory tree of keys with string and number values.
#include "tests/support/FakeHost.h"

#include <cwchar>

namespace vt::test {

namespace {
// Any non-null value serves as the store handle.
HANDLE const StoreHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5e771));
} // namespace

// Every command is recorded in SettingsCalls before any check, so tests also see calls that are
// refused. Creation hands out the one fixed handle, and every later command must pass that same
// handle.
intptr_t WINAPI FakeHost::DoSettingsControl(HANDLE Handle, FAR_SETTINGS_CONTROL_COMMANDS Command,
                                            intptr_t, void* Param2) {
  FakeHost& Host = Current();
  Host.SettingsCalls.push_back(Command);
  if (Command == SCTL_CREATE) {
    auto* Create = static_cast<FarSettingsCreate*>(Param2);
    // RefuseCreate lets a test make creation fail. A struct smaller than FarSettingsCreate is
    // refused before its Guid is read or its Handle written.
    if (Host.RefuseCreate || Create == nullptr || Create->StructSize < sizeof(FarSettingsCreate))
      return 0;
    Host.SettingsGuid = Create->Guid;
    Create->Handle = StoreHandle;
    // OpenSettingsHandles goes up on each create and down on each free, so a test can check that
    // every store opened was freed.
    ++Host.OpenSettingsHandles;
    return 1;
  }
  if (Handle != StoreHandle)
    return 0;
  // Root 0 is the top key, with an empty path. Any other root must be a handle issued by create or
  // open subkey since the last SCTL_FREE.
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
    // Freeing forgets all subkey handles and all strings returned by SCTL_GET, so those pointers
    // are only usable until the store is freed.
    Host.FKeyHandles.clear();
    Host.FReturned.clear();
    return 1;
  case SCTL_CREATESUBKEY:
  case SCTL_OPENSUBKEY: {
    const auto* Value = static_cast<const FarSettingsValue*>(Param2);
    std::wstring Path;
    // A name must be non-empty and a single level. "A\\B" is refused, so nested keys are reached
    // by one create or open per level.
    if (Value == nullptr || Value->Value == nullptr || *Value->Value == 0 ||
        std::wcschr(Value->Value, L'\\') != nullptr || !PathOf(Value->Root, Path))
      return 0;
    // Root 0 with name "A" gives "A"; a handle for "A" with name "B" gives "A\\B".
    Path = Path.empty() ? std::wstring(Value->Value) : Path + L"\\" + Value->Value;
    if (!Host.Keys.count(Path)) {
      if (Command == SCTL_OPENSUBKEY)
        return 0;
      Host.Keys.insert(Path);
    }
    // Each call issues a fresh handle, even for a key that is already open, so two opens of one
    // key give two handles with the same path.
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
    // The type asked must match the type stored: a number is not found when read as a string, and
    // a string is not found when read as a number.
    if (Found == Key->second.end() || Found->second.Type != Item->Type)
      return 0;
    if (Item->Type == FST_QWORD)
      Item->Number = Found->second.Number;
    else {
      // The copy is kept in FReturned so that the pointer given to the caller outlives this call.
      // Each read adds another copy.
      Host.FReturned.push_back(Found->second.String);
      Item->String = Host.FReturned.back().c_str();
    }
    return 1;
  }
  case SCTL_SET: {
    const auto* Item = static_cast<const FarSettingsItem*>(Param2);
    std::wstring Path;
    // RefuseSet makes every write fail. LoseSets reports success but stores nothing, for tests of
    // writes that vanish.
    if (Host.RefuseSet || Item == nullptr || Item->Name == nullptr || !PathOf(Item->Root, Path))
      return 0;
    if (Host.LoseSets)
      return 1;
    Value V;
    V.Type = Item->Type;
    if (Item->Type == FST_QWORD)
      V.Number = Item->Number;
    else if (Item->Type == FST_STRING)
      V.String = Item->String ? Item->String : L"";
    else
      return 0;
    // A write replaces any earlier value of that name. It creates the path's entry in Settings
    // without adding it to Keys.
    Host.Settings[Path][Item->Name] = V;
    return 1;
  }
  default:
    return 0;
  }
}

} // namespace vt::test
