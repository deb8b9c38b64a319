// TOptions: the plugin's settings, their defaults, storage and the upload size limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // The service's interface: 2 (the file API the plugin started with) or 3.
  int32_t GetApiVersion() const noexcept { return ApiVersion; }
  void SetApiVersion(int32_t Value) { UpdateInteger(ApiVersion, Value); }
  // "" = the system's proxy settings, "direct" = none, "http://host:port" = that proxy.
  const std::wstring& GetProxy() const noexcept { return Proxy; }
  void SetProxy(const std::wstring& Value) { UpdateString(Proxy, Value); }
  // What happens to a file the service does not know yet. A stored value this version does not
  // know (edited by hand, or from a later version) reads as upAsk, and is written back as it was
  // until another policy is chosen.
  enum TUploadPolicy : int32_t { upAutomatic = 0, upAsk = 1, upNever = 2 };
  int32_t GetUploadPolicy() const noexcept;
  void SetUploadPolicy(int32_t Value);
  // Requests a run over several files may send per minute; 0 = no limit.
  int32_t GetRequestsPerMinute() const noexcept { return RequestsPerMinute; }
  void SetRequestsPerMinute(int32_t Value) { UpdateInteger(RequestsPerMinute, Value); }
  // How long a remembered report is reused by a run over several files; 0 = never.
  int32_t GetCacheHours() const noexcept { return CacheHours; }
  void SetCacheHours(int32_t Value) { UpdateInteger(CacheHours, Value); }
  // How long a report the service keeps queued is waited for before the user is asked whether
  // to go on; 0 = no limit.
  int32_t GetMaxWaitMinutes() const noexcept { return MaxWaitMinutes; }
  void SetMaxWaitMinutes(int32_t Value) { UpdateInteger(MaxWaitMinutes, Value); }

  // The size limit in bytes. A malformed text is reported in a warning box (with the position
  // of the offending character) every time it is evaluated, and 32 MiB is used instead.
  int64_t MaxFileSize();
  // The size limit in bytes when its text is well-formed; none, without a word, when it is not
  // (MaxFileSize says why when the limit is needed).
  std::optional<int64_t> QuietMaxFileSize() const;

  static constexpr int64_t DefaultMaxFileSize = 33554432;

  // The ranges the dialog accepts and stored values are brought into. The wait after an upload
  // may be 0 (the first poll at once); a delay between repeated requests below 1 s would ask the
  // service without pause and spend the key's quota on "not ready yet".
  static constexpr int32_t MinInitialScanSeconds = 0;
  static constexpr int32_t MinWaitSeconds = 1;
  static constexpr int32_t MaxWaitSeconds = 3600;
  static constexpr int32_t MaxRequestsPerMinute = 1000;
  static constexpr int32_t MaxCacheHours = 24 * 365;
  static constexpr int32_t MaxMaxWaitMinutes = 24 * 60;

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
  // Empty (no command-line prefix), or prefixes separated by ':' (the host splits there), each
  // of which the host routes: two or more characters (one letter reads as a drive), no blanks,
  // not starting with '/' or '\\' and not a device name such as "nul".
  static bool ValidCommandLinePrefix(const std::wstring& Prefix);
  // "" (the system's settings), "direct", or "http://host:port", in any letter case.
  // Credentials in the address are refused: they would be stored in the clear.
  static bool ValidProxy(const std::wstring& Proxy);

private:
  std::wstring ApiKey;
  int64_t CachedMaxFileSize = -1;
  std::wstring MaxFileSizeStr;
  int32_t InitialScanTime = 0;
  int32_t DelayBetweenReportChecks = 0;
  std::wstring CommandLinePrefix;
  bool UseRescanAPI = false;
  int32_t ApiVersion = 2;
  std::wstring Proxy;
  int32_t UploadPolicy = upAutomatic;
  int32_t RequestsPerMinute = 4;
  int32_t CacheHours = 24;
  int32_t MaxWaitMinutes = 30;
};

// A setting's label as its name in a message: without the hotkey marker and the closing colon.
std::wstring SettingName(const std::wstring& Label);
