// TFarConfig: typed access to the host's per-plugin settings store, positioned at one key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/FarModule.h"

// Holds at most one open handle on the store. Nothing here raises: a refusing host gives false
// results and defaults.
class TFarConfig : public TFarCommonModule {
public:
  TFarConfig(const GUID& Guid, bool OpenNow);
  // Uses the GUID of the registered plugin.
  explicit TFarConfig(bool OpenNow);
  ~TFarConfig() override;
  TFarConfig(const TFarConfig&) = delete;
  TFarConfig& operator=(const TFarConfig&) = delete;

  bool IsOpen() const noexcept { return SettingsHandle != nullptr; }
  bool IsOpenAt(const std::wstring& Path) const { return IsOpen() && KeyPath == Path; }
  // The absolute key path Path denotes from the open key: "" is the open key itself, a leading
  // "\" makes it absolute, anything else is relative.
  std::wstring ExpandKeyPath(const std::wstring& Path) const;
  // Positions the object at Path; missing keys are created unless MustExist.
  bool Open(const std::wstring& Path, bool MustExist);
  void Close() noexcept;

  // A text longer than this is no setting of a plugin but a damaged store: it reads as absent.
  static constexpr size_t MaxStringLength = 64 * 1024;

  // False (Value empty) when the host has no such text or it is longer than MaxStringLength.
  bool TryReadString(const std::wstring& Name, std::wstring& Value);
  bool TryReadInt64(const std::wstring& Name, int64_t& Value);
  bool TryReadBool(const std::wstring& Name, bool& Value);
  std::wstring ReadString(const std::wstring& Name, const std::wstring& Default);
  int64_t ReadInt64(const std::wstring& Name, int64_t Default);
  bool ReadBool(const std::wstring& Name, bool Default);
  bool WriteString(const std::wstring& Name, const std::wstring& Value);
  bool WriteInt64(const std::wstring& Name, int64_t Value);
  bool WriteBool(const std::wstring& Name, bool Value);

  bool IsModified() const noexcept { return Modified; }
  const std::wstring& GetKeyPath() const noexcept { return KeyPath; }

protected:
  void MarkModified() noexcept { Modified = true; }
  void ClearModified() noexcept { Modified = false; }
  // Assign and mark modified only when the value really changes.
  void UpdateString(std::wstring& Field, const std::wstring& Value);
  void UpdateInteger(int32_t& Field, int32_t Value);
  void UpdateBool(bool& Field, bool Value);

private:
  intptr_t Control(FAR_SETTINGS_CONTROL_COMMANDS Command, intptr_t Param1, void* Param2) const;
  // SCTL_GET or SCTL_SET of one value of the open key: callers give the name and type (and the
  // value to write); size and key are filled in here. False when no key is open or the host
  // refuses.
  bool ItemControl(FAR_SETTINGS_CONTROL_COMMANDS Command, FarSettingsItem& Item);

  HANDLE SettingsHandle = nullptr;
  int32_t KeyHandle = 0;
  GUID PluginGuid{};
  std::wstring KeyPath;
  bool Modified = false;
};
