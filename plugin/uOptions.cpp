// TOptions: defaults, load and save through the settings store, and the size-limit parser.
#include "plugin/uOptions.h"

#include <algorithm>
#include <limits>

#include "platform/HttpProxy.h"
#include "platform/SecretText.h"
#include "platform/Text.h"
#include "plugin/uHelpTopics.h"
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
const wchar_t* const KeyMaxWaitMinutes = L"MaxWaitMinutes";

// A stored number outside [Low, High] (edited by hand, or from another version) is brought
// back to the nearest bound rather than used as it stands.
int32_t Clamped(int64_t Value, int32_t Low, int32_t High) {
  return static_cast<int32_t>(Value < Low ? Low : Value > High ? High : Value);
}

// One prefix the host gives to a plugin: it takes a one-letter one for a drive and a device name
// for the device, and never routes one that starts with a path separator.
bool RoutablePrefix(const std::wstring& Prefix) {
  if (Prefix.size() < 2 || Prefix[0] == L'/' || Prefix[0] == L'\\')
    return false;
  for (const wchar_t C : Prefix)
    if (C <= L' ')
      return false;
  std::wstring Upper;
  for (const wchar_t C : Prefix)
    Upper += C >= L'a' && C <= L'z' ? static_cast<wchar_t>(C - L'a' + L'A') : C;
  for (const wchar_t* Device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (Upper == Device)
      return false;
  return !(Upper.size() == 4 && (Upper.starts_with(L"COM") || Upper.starts_with(L"LPT")) &&
           Upper[3] >= L'1' && Upper[3] <= L'9');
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
  SetMaxWaitMinutes(30);
  MarkModified();
}

void TOptions::SetMaxFileSizeStr(const std::wstring& Value) {
  UpdateString(MaxFileSizeStr, Value);
  CachedMaxFileSize = -1;
}

int32_t TOptions::GetUploadPolicy() const noexcept {
  // Unknown: the file stays private unless the user says otherwise.
  return UploadPolicy == upAutomatic || UploadPolicy == upNever ? UploadPolicy : upAsk;
}

void TOptions::SetUploadPolicy(int32_t Value) {
  if (Value != GetUploadPolicy())
    UpdateInteger(UploadPolicy, Value);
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
  UpdateInteger(UploadPolicy,
                Clamped(ReadInt64(KeyUploadPolicy, UploadPolicy), INT32_MIN, INT32_MAX));
  SetRequestsPerMinute(
      Clamped(ReadInt64(KeyRequestsPerMinute, RequestsPerMinute), 0, MaxRequestsPerMinute));
  SetCacheHours(Clamped(ReadInt64(KeyCacheHours, CacheHours), 0, MaxCacheHours));
  SetMaxWaitMinutes(Clamped(ReadInt64(KeyMaxWaitMinutes, MaxWaitMinutes), 0, MaxMaxWaitMinutes));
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
  WriteInt64(KeyMaxWaitMinutes, MaxWaitMinutes);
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
  // Nothing typed is no limit of 0 bytes (which would refuse every upload): it is asked for.
  if (Error.Message < 0 && State == Start)
    Error = {MSizeEmpty, 0};
  return Error.Message < 0 ? Value : DefaultMaxFileSize;
}

std::vector<std::wstring> TOptions::SizeErrorLines(const TSizeError& Error) {
  const std::wstring Text = GetMessageText(Error.Message);
  return {Error.Message == MSizeEmpty ? Text : FormatText(Text, Error.Position),
          GetMessageText(MSizeAllowed)};
}

std::wstring SettingName(const std::wstring& Label) {
  std::wstring Name = Label;
  if (const size_t Amp = Name.find(L'&'); Amp != std::wstring::npos)
    Name.erase(Amp, 1);
  if (Name.ends_with(L":"))
    Name.pop_back();
  return Name;
}

int64_t TOptions::MaxFileSize() {
  if (CachedMaxFileSize >= 0)
    return CachedMaxFileSize;
  TSizeError Error;
  const int64_t Value = ParseFileSize(MaxFileSizeStr, Error);
  if (Error.Message >= 0) {
    std::vector<std::wstring> Lines{GetMessageText(MTitle),
                                    SettingName(GetMessageText(MOptMaxFileSize))};
    for (const std::wstring& Line : SizeErrorLines(Error))
      Lines.push_back(Line);
    Lines.push_back(GetMessageText(MOK));
    Message(Lines, FMSG_WARNING, 1, HelpMessages);
    return DefaultMaxFileSize;
  }
  CachedMaxFileSize = Value;
  return Value;
}

std::optional<int64_t> TOptions::QuietMaxFileSize() const {
  if (CachedMaxFileSize >= 0)
    return CachedMaxFileSize;
  TSizeError Error;
  const int64_t Value = ParseFileSize(MaxFileSizeStr, Error);
  return Error.Message < 0 ? std::optional<int64_t>(Value) : std::nullopt;
}

bool TOptions::ValidCommandLinePrefix(const std::wstring& Prefix) {
  if (Prefix.empty())
    return true;
  size_t Start = 0;
  for (;;) {
    const size_t End = std::min(Prefix.find(L':', Start), Prefix.size());
    if (!RoutablePrefix(Prefix.substr(Start, End - Start)))
      return false;
    if (End == Prefix.size())
      return true;
    Start = End + 1;
  }
}

bool TOptions::ValidProxy(const std::wstring& Proxy) {
  // What the transport takes, case-blind ("DIRECT", "HTTP://..."): a host name, an IPv4 address
  // or a bracketed IPv6 one, and a port; no credentials (they would be stored in the clear) and
  // no https:// proxy, which neither transport speaks.
  return ParseHttpProxy(WideToUtf8(Proxy)).has_value();
}
