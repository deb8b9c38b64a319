// TFarConfig: opening keys by path and reading and writing values through SettingsControl.
#include "framework/FarConfig.h"

#include <cwchar>

// With OpenNow the object is placed at the root of the plugin's store, since an empty path expands
// to the empty KeyPath of a fresh object and no subkey is opened or created.
TFarConfig::TFarConfig(const GUID& Guid, bool OpenNow) : PluginGuid(Guid) {
  if (OpenNow)
    Open(L"", false);
}

TFarConfig::TFarConfig(bool OpenNow) : TFarConfig(*PluginGuidPtr(), OpenNow) {}

TFarConfig::~TFarConfig() {
  Close();
}

// Worked cases with KeyPath "A\B": "C" gives "A\B\C", "\X\" gives "X", "\\" gives "" and "" gives
// "A\B". Only leading backslashes of an absolute path are skipped; doubled ones inside are kept
// here and skipped as empty components by Open.
std::wstring TFarConfig::ExpandKeyPath(const std::wstring& Path) const {
  std::wstring Result = KeyPath;
  if (!Path.empty()) {
    size_t Start = 0;
    if (Path[0] == L'\\') {
      Result.clear();
      Start = Path.find_first_not_of(L'\\');
      if (Start == std::wstring::npos)
        Start = Path.size();
    }
    const std::wstring Rest = Path.substr(Start);
    if (!Rest.empty())
      Result = Result.empty() ? Rest : Result + L"\\" + Rest;
  }
  while (!Result.empty() && Result.back() == L'\\')
    Result.pop_back();
  return Result;
}

intptr_t TFarConfig::Control(FAR_SETTINGS_CONTROL_COMMANDS Command, intptr_t Param1,
                             void* Param2) const {
  const auto& Info = StartupInfo();
  if (Info.SettingsControl == nullptr)
    return 0;
  // SCTL_CREATE makes the handle, so there is none to pass yet; every other command goes to the
  // handle it returned.
  return Info.SettingsControl(Command == SCTL_CREATE ? INVALID_HANDLE_VALUE : SettingsHandle,
                              Command, Param1, Param2);
}

bool TFarConfig::Open(const std::wstring& Path, bool MustExist) {
  std::wstring Target = ExpandKeyPath(Path);
  // The expanded target is compared with KeyPath as Open itself builds it, so asking again for the
  // current key costs no host call.
  if (IsOpenAt(Target))
    return true;
  // Any earlier handle is freed before a new one is made, so a failed Open leaves the object
  // closed, not at its old key.
  Close();

  FarSettingsCreate Create{};
  Create.StructSize = sizeof(Create);
  Create.Guid = PluginGuid;
  Create.Handle = nullptr;
  if (Control(SCTL_CREATE, PSL_ROAMING, &Create) == 0 || Create.Handle == nullptr)
    return false;
  SettingsHandle = Create.Handle;
  // Key 0 is the root of the new handle; each component below is opened under the key found before
  // it.
  KeyHandle = 0;
  KeyPath.clear();

  // Each pass takes the text up to the next backslash and keeps the rest, for example "A\B" gives
  // "A" and then "B".
  while (!Target.empty()) {
    const size_t Slash = Target.find(L'\\');
    const std::wstring Component = Target.substr(0, Slash);
    Target = Slash == std::wstring::npos ? L"" : Target.substr(Slash + 1);
    if (Component.empty())
      continue;
    FarSettingsValue Value{};
    Value.StructSize = sizeof(Value);
    Value.Root = static_cast<size_t>(KeyHandle);
    Value.Value = Component.c_str();
    const intptr_t Key = Control(MustExist ? SCTL_OPENSUBKEY : SCTL_CREATESUBKEY, 0, &Value);
    KeyHandle = static_cast<int32_t>(Key);
    // A component that cannot be opened or created closes everything, so KeyPath never names a
    // partly reached key.
    if (KeyHandle == 0) {
      Close();
      return false;
    }
    // KeyPath is rebuilt from the components actually opened, so it is normalised and IsOpenAt can
    // compare it exactly.
    KeyPath = KeyPath.empty() ? Component : KeyPath + L"\\" + Component;
  }
  return true;
}

void TFarConfig::Close() noexcept {
  // The key is cleared even without a handle, so IsOpen and ItemControl agree after any Close.
  KeyHandle = 0;
  if (SettingsHandle != nullptr) {
    try {
      Control(SCTL_FREE, 0, nullptr);
    } catch (...) {
      // The plugin was unregistered first: the host frees its handles on unload anyway.
    }
    SettingsHandle = nullptr;
  }
  KeyPath.clear();
}

bool TFarConfig::ItemControl(FAR_SETTINGS_CONTROL_COMMANDS Command, FarSettingsItem& Item) {
  if (!IsOpen())
    return false;
  // Size and root are set here for every get and set, so callers cannot aim at a key other than
  // the open one.
  Item.StructSize = sizeof(Item);
  Item.Root = static_cast<size_t>(KeyHandle);
  return Control(Command, 0, &Item) != 0;
}

bool TFarConfig::TryReadString(const std::wstring& Name, std::wstring& Value) {
  Value.clear();
  FarSettingsItem Item{};
  Item.Name = Name.c_str();
  Item.Type = FST_STRING;
  if (!ItemControl(SCTL_GET, Item))
    return false;
  // A string value with no text reads as present and empty.
  if (Item.String == nullptr)
    return true;
  // Measured no further than the bound, so that a damaged value of any size is refused at once.
  const size_t Length = wcsnlen(Item.String, MaxStringLength + 1);
  if (Length > MaxStringLength)
    return false;
  // The host's buffer belongs to the handle: copy it now.
  Value = FromHostString(Item.String, Length);
  return true;
}

bool TFarConfig::TryReadInt64(const std::wstring& Name, int64_t& Value) {
  FarSettingsItem Item{};
  Item.Name = Name.c_str();
  Item.Type = FST_QWORD;
  if (!ItemControl(SCTL_GET, Item))
    return false;
  // The stored number is reinterpreted, not converted, so WriteInt64 and this cast round-trip
  // negative values bit for bit.
  Value = static_cast<int64_t>(Item.Number);
  return true;
}

bool TFarConfig::TryReadBool(const std::wstring& Name, bool& Value) {
  int64_t Number = 0;
  if (!TryReadInt64(Name, Number))
    return false;
  // Any nonzero number reads as true, not only the 1 that WriteBool stores.
  Value = Number != 0;
  return true;
}

std::wstring TFarConfig::ReadString(const std::wstring& Name, const std::wstring& Default) {
  std::wstring Value;
  // A missing, refused or oversized value all give Default.
  return TryReadString(Name, Value) ? Value : Default;
}

int64_t TFarConfig::ReadInt64(const std::wstring& Name, int64_t Default) {
  int64_t Value = 0;
  return TryReadInt64(Name, Value) ? Value : Default;
}

bool TFarConfig::ReadBool(const std::wstring& Name, bool Default) {
  bool Value = false;
  return TryReadBool(Name, Value) ? Value : Default;
}

bool TFarConfig::WriteString(const std::wstring& Name, const std::wstring& Value) {
  FarSettingsItem Item{};
  Item.Name = Name.c_str();
  Item.Type = FST_STRING;
  Item.String = Value.c_str();
  return ItemControl(SCTL_SET, Item);
}

bool TFarConfig::WriteInt64(const std::wstring& Name, int64_t Value) {
  FarSettingsItem Item{};
  Item.Name = Name.c_str();
  Item.Type = FST_QWORD;
  Item.Number = static_cast<unsigned long long>(Value);
  return ItemControl(SCTL_SET, Item);
}

bool TFarConfig::WriteBool(const std::wstring& Name, bool Value) {
  // Booleans are stored as 64-bit numbers 1 or 0, which is what TryReadBool reads back.
  return WriteInt64(Name, Value ? 1 : 0);
}

// Only a real change marks the object modified; nothing here clears the mark, which only
// ClearModified does.
void TFarConfig::UpdateString(std::wstring& Field, const std::wstring& Value) {
  if (Field != Value) {
    Field = Value;
    MarkModified();
  }
}

void TFarConfig::UpdateInteger(int32_t& Field, int32_t Value) {
  if (Field != Value) {
    Field = Value;
    MarkModified();
  }
}

void TFarConfig::UpdateBool(bool& Field, bool Value) {
  if (Field != Value) {
    Field = Value;
    MarkModified();
  }
}
