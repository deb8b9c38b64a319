// TOptions: defaults, load and save through the settings store, and the size-limit parser.
#include "plugin/uOptions.h"

#include <limits>

#include "platform/SecretText.h"
#include "plugin/uMessages.h"
#include "plugin/uSizeLimit.h"

namespace {

const wchar_t* const KeyApiKey = L"ApiKey";
const wchar_t* const KeyMaxFileSizeStr = L"MaxFileSizeStr";
const wchar_t* const KeyInitialScanTime = L"InitialScanTime";
const wchar_t* const KeyDelayBetweenReportChecks = L"DelayBetweenReportChecks";
const wchar_t* const KeyCommandLinePrefix = L"CommandLinePrefix";
const wchar_t* const KeyUseRescanAPI = L"UseRescanAPI";
const wchar_t* const KeyApiVersion = L"ApiVersion";
const wchar_t* const KeyProxy = L"Proxy";
const wchar_t* const KeyUploadPolicy = L"UploadPolicy";
const wchar_t* const KeyRequestsPerMinute = L"RequestsPerMinute";
const wchar_t* const KeyCacheHours = L"CacheHours";

// A stored number outside [Low, High] (edited by hand, or from another version) is brought
// back to the nearest bound rather than used as it stands.
int32_t Clamped(int64_t Value, int32_t Low, int32_t High) {
  return static_cast<int32_t>(Value < Low ? Low : Value > High ? High : Value);
}

// Closes the store on every way out of Load and Save.
class TCloseGuard {
public:
  explicit TCloseGuard(TFarConfig& Config) : FConfig(Config) {}
  ~TCloseGuard() { FConfig.Close(); }
  TCloseGuard(const TCloseGuard&) = delete;
  TCloseGuard& operator=(const TCloseGuard&) = delete;

private:
  TFarConfig& FConfig;
};

} // namespace

TOptions::TOptions() : TFarConfig(false) {
  SetDefaults();
}

void TOptions::SetDefaults() {
  SetApiKey(L"");
  CachedMaxFileSize = -1;
  SetMaxFileSizeStr(L"32M");
  SetInitialScanTime(60);
  SetDelayBetweenReportChecks(20);
  SetCommandLinePrefix(L"vt");
  SetUseRescanAPI(false);
  SetApiVersion(2);
  SetProxy(L"");
  SetUploadPolicy(upAutomatic);
  SetRequestsPerMinute(4);
  SetCacheHours(24);
  MarkModified();
}

void TOptions::SetMaxFileSizeStr(const std::wstring& Value) {
  UpdateString(MaxFileSizeStr, Value);
  CachedMaxFileSize = -1;
}

void TOptions::Load() {
  if (!Open(L"", false))
    return;
  TCloseGuard Closer(*this);
  // A key this user cannot decrypt (a profile copied from elsewhere) counts as not set.
  std::wstring Key;
  if (!UnprotectSecret(ReadString(KeyApiKey, ApiKey), Key))
    Key.clear();
  SetApiKey(Key);
  SetMaxFileSizeStr(ReadString(KeyMaxFileSizeStr, MaxFileSizeStr));
  // Times are kept in 32 bits: a larger stored number keeps its low 32 bits.
  SetInitialScanTime(static_cast<int32_t>(ReadInt64(KeyInitialScanTime, InitialScanTime)));
  SetDelayBetweenReportChecks(
      static_cast<int32_t>(ReadInt64(KeyDelayBetweenReportChecks, DelayBetweenReportChecks)));
  SetCommandLinePrefix(ReadString(KeyCommandLinePrefix, CommandLinePrefix));
  SetUseRescanAPI(ReadBool(KeyUseRescanAPI, UseRescanAPI));
  SetApiVersion(ReadInt64(KeyApiVersion, ApiVersion) == 3 ? 3 : 2);
  SetProxy(ReadString(KeyProxy, Proxy));
  SetUploadPolicy(Clamped(ReadInt64(KeyUploadPolicy, UploadPolicy), upAutomatic, upNever));
  SetRequestsPerMinute(Clamped(ReadInt64(KeyRequestsPerMinute, RequestsPerMinute), 0, 10000));
  SetCacheHours(Clamped(ReadInt64(KeyCacheHours, CacheHours), 0, 24 * 365));
  ClearModified();
}

void TOptions::Save(bool Force) {
  if (!Force && !IsModified())
    return;
  if (!Open(L"", false))
    return;
  TCloseGuard Closer(*this);
  WriteString(KeyApiKey, ProtectSecret(ApiKey));
  WriteString(KeyMaxFileSizeStr, MaxFileSizeStr);
  WriteInt64(KeyInitialScanTime, InitialScanTime);
  WriteInt64(KeyDelayBetweenReportChecks, DelayBetweenReportChecks);
  WriteString(KeyCommandLinePrefix, CommandLinePrefix);
  WriteBool(KeyUseRescanAPI, UseRescanAPI);
  WriteInt64(KeyApiVersion, ApiVersion);
  WriteString(KeyProxy, Proxy);
  WriteInt64(KeyUploadPolicy, UploadPolicy);
  WriteInt64(KeyRequestsPerMinute, RequestsPerMinute);
  WriteInt64(KeyCacheHours, CacheHours);
  ClearModified();
}

int64_t TOptions::MaxFileSize() {
  if (CachedMaxFileSize >= 0)
    return CachedMaxFileSize;

  const TSizeLimit Limit = ParseSizeLimit(MaxFileSizeStr);
  const int ErrorMessage = Limit.Error;
  const size_t Position = Limit.Position;
  const int64_t Value = Limit.Bytes;
  if (ErrorMessage >= 0) {
    ShowError(FormatText(GetMessageText(ErrorMessage), static_cast<int>(Position)));
    return DefaultMaxFileSize;
  }
  CachedMaxFileSize = Value;
  return Value;
}
