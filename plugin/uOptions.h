// TOptions: the plugin's six settings, their defaults, storage and the upload size limit.
#pragma once

#include <cstdint>
#include <string>

#include "framework/FarConfig.h"

class TOptions : public TFarConfig {
public:
  // Starts with the defaults, not loaded and marked modified.
  TOptions();

  void SetDefaults();
  // Reads every value from the plugin's root key; a value missing there keeps its current one.
  void Load();
  // Writes every value when Force is set or something changed.
  void Save(bool Force);

  const std::wstring& GetApiKey() const noexcept { return ApiKey; }
  void SetApiKey(const std::wstring& Value) { UpdateString(ApiKey, Value); }
  const std::wstring& GetMaxFileSizeStr() const noexcept { return MaxFileSizeStr; }
  void SetMaxFileSizeStr(const std::wstring& Value);
  int32_t GetInitialScanTime() const noexcept { return InitialScanTime; }
  void SetInitialScanTime(int32_t Value) { UpdateInteger(InitialScanTime, Value); }
  int32_t GetDelayBetweenReportChecks() const noexcept { return DelayBetweenReportChecks; }
  void SetDelayBetweenReportChecks(int32_t Value) {
    UpdateInteger(DelayBetweenReportChecks, Value);
  }
  const std::wstring& GetCommandLinePrefix() const noexcept { return CommandLinePrefix; }
  void SetCommandLinePrefix(const std::wstring& Value) { UpdateString(CommandLinePrefix, Value); }
  bool GetUseRescanAPI() const noexcept { return UseRescanAPI; }
  void SetUseRescanAPI(bool Value) { UpdateBool(UseRescanAPI, Value); }

  // The size limit in bytes. A malformed text is reported in a warning box (with the position
  // of the offending character) every time it is evaluated, and 32 MiB is used instead.
  int64_t MaxFileSize();

  static constexpr int64_t DefaultMaxFileSize = 33554432;

private:
  std::wstring ApiKey;
  int64_t CachedMaxFileSize = -1;
  std::wstring MaxFileSizeStr;
  int32_t InitialScanTime = 0;
  int32_t DelayBetweenReportChecks = 0;
  std::wstring CommandLinePrefix;
  bool UseRescanAPI = false;
};
