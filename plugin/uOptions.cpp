// TOptions: defaults, load and save through the settings store, and the size-limit parser.
#include "plugin/uOptions.h"

#include <cwchar>
#include <limits>

#include "platform/SecretText.h"
#include "plugin/uMessages.h"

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
  SetInitialScanTime(
      Clamped(ReadInt64(KeyInitialScanTime, InitialScanTime), MinInitialScanSeconds,
              MaxWaitSeconds));
  SetDelayBetweenReportChecks(
      Clamped(ReadInt64(KeyDelayBetweenReportChecks, DelayBetweenReportChecks), MinWaitSeconds,
              MaxWaitSeconds));
  // A prefix the host would never route to the plugin keeps the one in use.
  if (const std::wstring Prefix = ReadString(KeyCommandLinePrefix, CommandLinePrefix);
      ValidCommandLinePrefix(Prefix))
    SetCommandLinePrefix(Prefix);
  SetUseRescanAPI(ReadBool(KeyUseRescanAPI, UseRescanAPI));
  SetApiVersion(ReadInt64(KeyApiVersion, ApiVersion) == 3 ? 3 : 2);
  SetProxy(ReadString(KeyProxy, Proxy));
  SetUploadPolicy(Clamped(ReadInt64(KeyUploadPolicy, UploadPolicy), upAutomatic, upNever));
  SetRequestsPerMinute(
      Clamped(ReadInt64(KeyRequestsPerMinute, RequestsPerMinute), 0, MaxRequestsPerMinute));
  SetCacheHours(Clamped(ReadInt64(KeyCacheHours, CacheHours), 0, MaxCacheHours));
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

int64_t TOptions::ParseFileSize(const std::wstring& Text, TSizeError& Error) {
  enum { Start, Number, AfterNumber, Done } State = Start;
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  int64_t Value = 0;
  Error = TSizeError();
  for (size_t i = 0; i < Text.size() && Error.Message < 0; ++i) {
    const wchar_t C = Text[i];
    const int Position = static_cast<int>(i + 1);
    if (C == L'\t' || C == L' ') {
      if (State == Number)
        State = AfterNumber;
    } else if (C >= L'0' && C <= L'9') {
      if (State == Start)
        State = Number;
      if (State == Number)
        // A number beyond 64 bits is clamped to the largest limit rather than wrapping round
        // to a negative (refuse-everything) one.
        Value = Value > (Max - (C - L'0')) / 10 ? Max : Value * 10 + (C - L'0');
      else
        Error = {MSizeDigitMisplaced, Position};
    } else if (C == L'K' || C == L'k' || C == L'M' || C == L'm' || C == L'G' || C == L'g') {
      if (State == Number || State == AfterNumber) {
        const int Shift = (C == L'K' || C == L'k') ? 10 : (C == L'M' || C == L'm') ? 20 : 30;
        Value = Value > (Max >> Shift) ? Max : Value << Shift;
        State = Done;
      } else {
        Error = {MSizeUnitMisplaced, Position};
      }
    } else {
      Error = {MSizeInvalidChar, Position};
    }
  }
  return Error.Message < 0 ? Value : DefaultMaxFileSize;
}

int64_t TOptions::MaxFileSize() {
  if (CachedMaxFileSize >= 0)
    return CachedMaxFileSize;
  TSizeError Error;
  const int64_t Value = ParseFileSize(MaxFileSizeStr, Error);
  if (Error.Message >= 0) {
    ShowError(FormatText(GetMessageText(Error.Message), Error.Position));
    return DefaultMaxFileSize;
  }
  CachedMaxFileSize = Value;
  return Value;
}

bool TOptions::ValidCommandLinePrefix(const std::wstring& Prefix) {
  return Prefix.size() >= 2 && Prefix.find(L':') == std::wstring::npos;
}

bool TOptions::ValidProxy(const std::wstring& Proxy) {
  if (Proxy.empty() || Proxy == L"direct")
    return true;
  size_t Rest = 0;
  for (const wchar_t* Scheme : {L"http://", L"https://"})
    if (Proxy.starts_with(Scheme))
      Rest = std::wcslen(Scheme);
  if (Rest == 0)
    return false;
  std::wstring Address = Proxy.substr(Rest);
  if (Address.ends_with(L"/"))
    Address.pop_back();
  const size_t Colon = Address.rfind(L':');
  if (Colon == std::wstring::npos || Colon == 0)
    return false;
  const std::wstring Host = Address.substr(0, Colon);
  const std::wstring Port = Address.substr(Colon + 1);
  // A host name, an IPv4 address, or an IPv6 address in brackets.
  const bool Bracketed = Host.size() > 2 && Host.front() == L'[' && Host.back() == L']';
  for (size_t i = Bracketed ? 1 : 0; i < Host.size() - (Bracketed ? 1 : 0); ++i) {
    const wchar_t C = Host[i];
    const bool Allowed = (C >= L'a' && C <= L'z') || (C >= L'A' && C <= L'Z') ||
                         (C >= L'0' && C <= L'9') || C == L'.' || C == L'-' ||
                         (Bracketed && C == L':');
    if (!Allowed)
      return false;
  }
  if (Port.empty() || Port.size() > 5)
    return false;
  int Number = 0;
  for (wchar_t C : Port) {
    if (C < L'0' || C > L'9')
      return false;
    Number = Number * 10 + (C - L'0');
  }
  return Number >= 1 && Number <= 65535;
}
