// TOptions: the values of the settings table, their storage, and the upload size limit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/FarConfig.h"
#include "plugin/uSettingTable.h"

class TOptions : public TFarConfig {
public:
  // Starts with the defaults, not loaded and marked modified.
  TOptions();

  void SetDefaults();
  // Reads every value from the plugin's root key; a value missing there keeps its current one,
  // one out of range or damaged is treated as its row of the settings table says.
  void Load();
  // Writes the values changed since they were loaded, and those stored out of their row's bounds
  // (every value when Force is set or nothing was loaded), so that a value another host stored
  // meanwhile survives a save here. What was written is read back once the host has committed it: a
  // value refused or not kept is named in a box, stays changed for the next save, and gives false.
  bool Save(bool Force);

  // Any setting of the table: a text (Text, Secret, SizeText) or a number (Number, Flag as 0 or
  // 1, Choice as one of its choices).
  const std::wstring& Text(TSetting Id) const noexcept { return Values[Id].Text; }
  int32_t Number(TSetting Id) const noexcept;
  void SetText(TSetting Id, const std::wstring& Value);
  // A choice set to what it already reads as stays as stored (an unknown value is kept).
  void SetNumber(TSetting Id, int32_t Value);

  const std::wstring& GetApiKey() const noexcept { return Text(sApiKey); }
  void SetApiKey(const std::wstring& Value) { SetText(sApiKey, Value); }
  const std::wstring& GetMaxFileSizeStr() const noexcept { return Text(sMaxFileSizeStr); }
  void SetMaxFileSizeStr(const std::wstring& Value) { SetText(sMaxFileSizeStr, Value); }
  int32_t GetInitialScanTime() const noexcept { return Number(sInitialScanTime); }
  void SetInitialScanTime(int32_t Value) { SetNumber(sInitialScanTime, Value); }
  int32_t GetDelayBetweenReportChecks() const noexcept { return Number(sDelayBetweenReportChecks); }
  void SetDelayBetweenReportChecks(int32_t Value) { SetNumber(sDelayBetweenReportChecks, Value); }
  const std::wstring& GetCommandLinePrefix() const noexcept { return Text(sCommandLinePrefix); }
  void SetCommandLinePrefix(const std::wstring& Value) { SetText(sCommandLinePrefix, Value); }
  bool GetUseRescanAPI() const noexcept { return Number(sUseRescanAPI) != 0; }
  void SetUseRescanAPI(bool Value) { SetNumber(sUseRescanAPI, Value ? 1 : 0); }
  int32_t GetApiVersion() const noexcept { return Number(sApiVersion); }
  void SetApiVersion(int32_t Value) { SetNumber(sApiVersion, Value); }
  const std::wstring& GetProxy() const noexcept { return Text(sProxy); }
  void SetProxy(const std::wstring& Value) { SetText(sProxy, Value); }
  using TUploadPolicy = ::TUploadPolicy;
  static constexpr TUploadPolicy upAutomatic = ::upAutomatic;
  static constexpr TUploadPolicy upAsk = ::upAsk;
  static constexpr TUploadPolicy upNever = ::upNever;
  int32_t GetUploadPolicy() const noexcept { return Number(sUploadPolicy); }
  void SetUploadPolicy(int32_t Value) { SetNumber(sUploadPolicy, Value); }
  int32_t GetRequestsPerMinute() const noexcept { return Number(sRequestsPerMinute); }
  void SetRequestsPerMinute(int32_t Value) { SetNumber(sRequestsPerMinute, Value); }
  int32_t GetCacheHours() const noexcept { return Number(sCacheHours); }
  void SetCacheHours(int32_t Value) { SetNumber(sCacheHours, Value); }
  int32_t GetMaxWaitMinutes() const noexcept { return Number(sMaxWaitMinutes); }
  void SetMaxWaitMinutes(int32_t Value) { SetNumber(sMaxWaitMinutes, Value); }
  int32_t GetConfirmFolderFiles() const noexcept { return Number(sConfirmFolderFiles); }

  // The size limit in bytes. A malformed text is reported in a warning box (with the position
  // of the offending character) every time it is evaluated, and 32 MiB is used instead.
  int64_t MaxFileSize();
  // The size limit in bytes when its text is well-formed; none, without a word, when it is not
  // (MaxFileSize says why when the limit is needed).
  std::optional<int64_t> QuietMaxFileSize() const;

  static constexpr int64_t DefaultMaxFileSize = 33554432;
  static constexpr int32_t MaxMaxWaitMinutes = SettingDef(sMaxWaitMinutes).High;

  // What is wrong with a size-limit text: the message and the 1-based position of the
  // offending character.
  struct TSizeError {
    int Message = -1;
    int Position = 0;
  };
  // The size-limit text in bytes ("32M", "100", "1 g"), or why it is not one (an empty or blank
  // text is none: MSizeEmpty, position 0).
  static int64_t ParseFileSize(const std::wstring& Text, TSizeError& Error);
  // The lines that tell the user what is wrong with a size-limit text and what it may be.
  static std::vector<std::wstring> SizeErrorLines(const TSizeError& Error);
  static bool ValidCommandLinePrefix(const std::wstring& Prefix) {
    return ::ValidCommandLinePrefix(Prefix);
  }
  static bool ValidProxy(const std::wstring& Proxy) { return ::ValidProxy(Proxy); }

private:
  // A setting's value: its text, or its number (a flag as 0 or 1, a choice as stored).
  struct TValue {
    std::wstring Text;
    int32_t Number = 0;
    bool operator==(const TValue&) const = default;
  };
  // Whether Value is what the store holds for Def, read through the open key.
  bool StoreHolds(const TSettingDef& Def, const TValue& Value);
  bool Write(const TSettingDef& Def, const TValue& Value);

  std::array<TValue, SettingCount> Values;
  // The values as last loaded or saved, beside the ones in use: a save writes where they differ.
  std::array<TValue, SettingCount> StoredValues;
  bool HasStoredValues = false;
  // Stored values read as another (out of range, refused, an unknown choice): written back as
  // read at the next save, so that the store holds what is in use.
  std::array<bool, SettingCount> ReadAdjusted{};
  int64_t CachedMaxFileSize = -1;
};

// A setting's label as its name in a message: without the hotkey marker and the closing colon.
std::wstring SettingName(const std::wstring& Label);
