// The settings as one table: each one's store name, type, default, bounds, dialog row, help topic
// and check. TOptions (defaults, load, save) and the options dialog (rows, checks) are driven by
// it, so a new setting is a row here, its texts in the language files and its help paragraph.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"

// The settings in the order of the options dialog, which is also the order they are loaded and
// saved in. Each names its row of SettingTable.
enum TSetting : size_t {
  sApiKey,
  sMaxFileSizeStr,
  sInitialScanTime,
  sDelayBetweenReportChecks,
  sRequestsPerMinute,
  sCacheHours,
  sMaxWaitMinutes,
  sCommandLinePrefix,
  sProxy,
  sUseRescanAPI,
  sApiVersion,
  sUploadPolicy,
  sConfirmFolderFiles,
  SettingCount
};

enum class TSettingType {
  Text,
  Secret,   // a text stored encrypted for this user, edited masked
  SizeText, // a text that reads as a number of bytes ("32M"), checked with ParseFileSize
  Number,   // a 32-bit integer within [Low, High]
  Flag,     // stored as a boolean
  Choice,   // one of Choices, stored as its number
};

enum class TSettingRow {
  ShortEdit,    // label at the left, an edit line of Width columns at the row's right end
  LongEdit,     // label, then an edit line taking what the row leaves (at least Width columns)
  Checkbox,     // a check box alone on its row
  RadiosBeside, // label and the choices' radio buttons on one row
  RadiosBelow,  // label on its row, the radio buttons on the next
  None,         // kept in the settings store only: for scripts, not worth a line in the dialog
};

struct TSettingChoice {
  int32_t Value = 0;
  int Label = -1;
};

// Validates a text setting; a refused text is named in a box with Refused.
using TSettingCheck = bool (*)(const std::wstring& Text);

struct TSettingDef {
  TSetting Id;
  // The value's name in users' settings stores: never renamed.
  const wchar_t* Key;
  TSettingType Type;
  const wchar_t* DefaultText = L"";
  int32_t DefaultNumber = 0;
  // Number: the range the dialog accepts and a stored value is brought into.
  int32_t Low = 0, High = 0;
  // Choice: the values in the order of their radio buttons.
  std::array<TSettingChoice, 3> Choices{};
  size_t ChoiceCount = 0;
  // Choice: what a stored value that is none of the choices (edited by hand, or from a later
  // version) reads as, and whether it is kept as it was (written back until another is chosen)
  // or replaced by that reading.
  int32_t UnknownReadsAs = 0;
  bool KeepsUnknown = false;
  // Text: the check the dialog applies before it closes, the message naming what is wrong, and
  // whether a stored text failing it is ignored (the value in use stays) rather than taken.
  TSettingCheck Check = nullptr;
  int Refused = -1;
  bool StoredMustPass = false;
  // The dialog row: its label (or check box) text, the kind and width of its control, a button
  // at its right end and a text wrapped under it.
  int Label = -1;
  TSettingRow Row = TSettingRow::ShortEdit;
  int32_t Width = 8;
  int Button = -1;
  int Note = -1;
  const wchar_t* Help = HelpConfig;
};

// Empty (no command-line prefix), or prefixes separated by ':' (the host splits there), each
// of which the host routes: two or more characters (one letter reads as a drive), no blanks,
// not starting with '/' or '\\' and not a device name such as "nul".
bool ValidCommandLinePrefix(const std::wstring& Prefix);
// "" (the system's settings), "direct", or "http://host:port", in any letter case.
// Credentials in the address are refused: they would be stored in the clear.
bool ValidProxy(const std::wstring& Proxy);

// What happens to a file the service does not know yet.
enum TUploadPolicy : int32_t { upAutomatic = 0, upAsk = 1, upNever = 2 };

// The edit lines of the numbers and the prefix; the API key and proxy lines take what their row
// leaves, but never less than MinLongEdit.
inline constexpr int32_t ShortEdit = 8;
inline constexpr int32_t MinLongEdit = 10;
// The longest wait in seconds: an hour.
inline constexpr int32_t MaxWaitSeconds = 3600;

inline constexpr TSettingDef SettingTable[SettingCount] = {
    {.Id = sApiKey,
     .Key = L"ApiKey",
     .Type = TSettingType::Secret,
     .Label = MOptApiKey,
     .Row = TSettingRow::LongEdit,
     .Width = MinLongEdit,
     .Button = MOptSignUp},
    {.Id = sMaxFileSizeStr,
     .Key = L"MaxFileSizeStr",
     .Type = TSettingType::SizeText,
     .DefaultText = L"32M",
     .Label = MOptMaxFileSize,
     .Width = ShortEdit},
    // The wait after an upload may be 0 (the first poll at once).
    {.Id = sInitialScanTime,
     .Key = L"InitialScanTime",
     .Type = TSettingType::Number,
     .DefaultNumber = 60,
     .Low = 0,
     .High = MaxWaitSeconds,
     .Label = MOptInitialScanTime,
     .Width = ShortEdit},
    // Below 1 s the service would be asked without pause and the key's quota spent on
    // "not ready yet".
    {.Id = sDelayBetweenReportChecks,
     .Key = L"DelayBetweenReportChecks",
     .Type = TSettingType::Number,
     .DefaultNumber = 20,
     .Low = 1,
     .High = MaxWaitSeconds,
     .Label = MOptDelayBetweenChecks,
     .Width = ShortEdit},
    // Requests a check may send per minute; 0 = no limit.
    {.Id = sRequestsPerMinute,
     .Key = L"RequestsPerMinute",
     .Type = TSettingType::Number,
     .DefaultNumber = 4,
     .Low = 0,
     .High = 1000,
     .Label = MOptRequestsPerMinute,
     .Width = ShortEdit},
    // How long a remembered report is reused by a run over several files; 0 = never.
    {.Id = sCacheHours,
     .Key = L"CacheHours",
     .Type = TSettingType::Number,
     .DefaultNumber = 24,
     .Low = 0,
     .High = 24 * 365,
     .Label = MOptCacheHours,
     .Width = ShortEdit},
    // How long a report the service keeps queued is waited for before the user is asked whether
    // to go on; 0 = no limit.
    {.Id = sMaxWaitMinutes,
     .Key = L"MaxWaitMinutes",
     .Type = TSettingType::Number,
     .DefaultNumber = 30,
     .Low = 0,
     .High = 24 * 60,
     .Label = MOptMaxWaitMinutes,
     .Width = ShortEdit},
    // A stored prefix the host would never route keeps the one in use.
    {.Id = sCommandLinePrefix,
     .Key = L"CommandLinePrefix",
     .Type = TSettingType::Text,
     .DefaultText = L"vt",
     .Check = ValidCommandLinePrefix,
     .Refused = MOptBadPrefix,
     .StoredMustPass = true,
     .Label = MOptCommandLinePrefix,
     .Width = ShortEdit},
    // "" = the system's proxy settings, "direct" = none, "http://host:port" = that proxy.
    {.Id = sProxy,
     .Key = L"Proxy",
     .Type = TSettingType::Text,
     .Check = ValidProxy,
     .Refused = MOptBadProxy,
     .Label = MOptProxy,
     .Row = TSettingRow::LongEdit,
     .Width = MinLongEdit},
    {.Id = sUseRescanAPI,
     .Key = L"UseRescanAPI",
     .Type = TSettingType::Flag,
     .Label = MOptUseRescanApi,
     .Row = TSettingRow::Checkbox},
    // The service's interface: 2 (the file API the plugin started with) or 3.
    {.Id = sApiVersion,
     .Key = L"ApiVersion",
     .Type = TSettingType::Choice,
     .DefaultNumber = 2,
     .Choices = {{{2, MOptApiVersion2}, {3, MOptApiVersion3}}},
     .ChoiceCount = 2,
     .UnknownReadsAs = 2,
     .Label = MOptApiVersion,
     .Row = TSettingRow::RadiosBeside},
    // A policy this version does not know asks: the file stays private unless the user says
    // otherwise.
    {.Id = sUploadPolicy,
     .Key = L"UploadPolicy",
     .Type = TSettingType::Choice,
     .DefaultNumber = upAutomatic,
     .Choices = {{{upAutomatic, MOptUploadAutomatic},
                  {upAsk, MOptUploadAsk},
                  {upNever, MOptUploadNever}}},
     .ChoiceCount = 3,
     .UnknownReadsAs = upAsk,
     .KeepsUnknown = true,
     .Label = MOptUploadPolicy,
     .Row = TSettingRow::RadiosBelow,
     .Note = MOptUploadPrivacy},
    // More files than this from folders asks before the quota is spent on them; 0 = never asks,
    // which is how a script that cannot answer the question runs over a large folder.
    {.Id = sConfirmFolderFiles,
     .Key = L"ConfirmFolderFiles",
     .Type = TSettingType::Number,
     .DefaultNumber = 50,
     .Low = 0,
     .High = 1000000,
     .Label = MOptConfirmFolderFiles,
     .Row = TSettingRow::None},
};

// Each row stands at the place its Id names.
consteval bool SettingTableInOrder() {
  for (size_t i = 0; i < SettingCount; ++i)
    if (SettingTable[i].Id != i)
      return false;
  return true;
}
static_assert(SettingTableInOrder(), "SettingTable's rows must follow TSetting");

constexpr const TSettingDef& SettingDef(TSetting Id) {
  return SettingTable[Id];
}

// The value a choice setting's stored number reads as.
constexpr int32_t ChoiceReading(const TSettingDef& Def, int64_t Stored) {
  for (size_t i = 0; i < Def.ChoiceCount; ++i)
    if (Def.Choices[i].Value == Stored)
      return Def.Choices[i].Value;
  return Def.UnknownReadsAs;
}
