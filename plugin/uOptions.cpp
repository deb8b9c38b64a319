// TOptions: the table's defaults, load and save through the settings store, and the size-limit
// parser.
#include "plugin/uOptions.h"

#include <limits>

#include "platform/SecretText.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"

namespace {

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
  CachedMaxFileSize = -1;
  for (const TSettingDef& Def : SettingTable) {
    if (Def.Type == TSettingType::Number || Def.Type == TSettingType::Flag ||
        Def.Type == TSettingType::Choice)
      // Assigned as it stands: a choice's rule for an unknown stored value is not for this.
      UpdateInteger(Values[Def.Id].Number, Def.DefaultNumber);
    else
      SetText(Def.Id, Def.DefaultText);
  }
  MarkModified();
}

int32_t TOptions::Number(TSetting Id) const noexcept {
  const TSettingDef& Def = SettingDef(Id);
  return Def.Type == TSettingType::Choice ? ChoiceReading(Def, Values[Id].Number)
                                          : Values[Id].Number;
}

void TOptions::SetText(TSetting Id, const std::wstring& Value) {
  UpdateString(Values[Id].Text, Value);
  // Also for the same text: the next evaluation parses it again (and says what is wrong with it).
  if (SettingDef(Id).Type == TSettingType::SizeText)
    CachedMaxFileSize = -1;
}

void TOptions::SetNumber(TSetting Id, int32_t Value) {
  if (SettingDef(Id).Type != TSettingType::Choice || Value != Number(Id))
    UpdateInteger(Values[Id].Number, Value);
}

void TOptions::Load() {
  if (!Open(L"", false))
    return;
  TCloseGuard Closer(*this);
  ReadAdjusted.fill(false);
  for (const TSettingDef& Def : SettingTable) {
    TValue& Value = Values[Def.Id];
    switch (Def.Type) {
    case TSettingType::Secret: {
      // A key this user cannot decrypt (a profile copied from elsewhere) counts as not set.
      std::wstring Plain;
      if (!UnprotectSecret(ReadString(Def.Key, Value.Text), Plain))
        Plain.clear();
      SetText(Def.Id, Plain);
      break;
    }
    case TSettingType::Text:
    case TSettingType::SizeText:
      if (const std::wstring Stored = ReadString(Def.Key, Value.Text);
          !Def.StoredMustPass || Def.Check == nullptr || Def.Check(Stored))
        SetText(Def.Id, Stored);
      else
        ReadAdjusted[Def.Id] = true;
      break;
    case TSettingType::Number: {
      const int64_t Stored = ReadInt64(Def.Key, Value.Number);
      SetNumber(Def.Id, Clamped(Stored, Def.Low, Def.High));
      ReadAdjusted[Def.Id] = Stored != Value.Number;
      break;
    }
    case TSettingType::Flag:
      SetNumber(Def.Id, ReadBool(Def.Key, Value.Number != 0) ? 1 : 0);
      break;
    case TSettingType::Choice: {
      const int64_t Stored = ReadInt64(Def.Key, Value.Number);
      UpdateInteger(Value.Number, Def.KeepsUnknown ? Clamped(Stored, INT32_MIN, INT32_MAX)
                                                   : ChoiceReading(Def, Stored));
      ReadAdjusted[Def.Id] = Stored != Value.Number;
      break;
    }
    }
  }
  StoredValues = Values;
  HasStoredValues = true;
  ClearModified();
}

bool TOptions::Write(const TSettingDef& Def, const TValue& Value) {
  switch (Def.Type) {
  case TSettingType::Secret:
    return WriteString(Def.Key, ProtectSecret(Value.Text));
  case TSettingType::Text:
  case TSettingType::SizeText:
    return WriteString(Def.Key, Value.Text);
  case TSettingType::Number:
  case TSettingType::Choice:
    return WriteInt64(Def.Key, Value.Number);
  case TSettingType::Flag:
    return WriteBool(Def.Key, Value.Number != 0);
  }
  return false;
}

bool TOptions::StoreHolds(const TSettingDef& Def, const TValue& Value) {
  std::wstring Text;
  int64_t Number = 0;
  bool Flag = false;
  switch (Def.Type) {
  case TSettingType::Secret: {
    std::wstring Plain;
    return TryReadString(Def.Key, Text) && UnprotectSecret(Text, Plain) && Plain == Value.Text;
  }
  case TSettingType::Text:
  case TSettingType::SizeText:
    return TryReadString(Def.Key, Text) && Text == Value.Text;
  case TSettingType::Number:
  case TSettingType::Choice:
    return TryReadInt64(Def.Key, Number) && Number == Value.Number;
  case TSettingType::Flag:
    return TryReadBool(Def.Key, Flag) && Flag == (Value.Number != 0);
  }
  return false;
}

bool TOptions::Save(bool Force) {
  if (!Force && !IsModified())
    return true;
  std::vector<const TSettingDef*> Changed;
  for (const TSettingDef& Def : SettingTable)
    if (Force || !HasStoredValues || ReadAdjusted[Def.Id] || Values[Def.Id] != StoredValues[Def.Id])
      Changed.push_back(&Def);
  std::vector<bool> Saved(Changed.size(), false);
  if (!Changed.empty() && Open(L"", false)) {
    {
      TCloseGuard Closer(*this);
      for (size_t i = 0; i < Changed.size(); ++i)
        Saved[i] = Write(*Changed[i], Values[Changed[i]->Id]);
    }
    // The real host commits when the handle is freed and answers every write with success: a
    // full disk shows only in what is read back afterwards.
    if (Open(L"", true)) {
      TCloseGuard Closer(*this);
      for (size_t i = 0; i < Changed.size(); ++i)
        Saved[i] = Saved[i] && StoreHolds(*Changed[i], Values[Changed[i]->Id]);
    } else {
      Saved.assign(Saved.size(), false);
    }
  }
  std::wstring NotSaved;
  for (size_t i = 0; i < Changed.size(); ++i) {
    if (Saved[i]) {
      StoredValues[Changed[i]->Id] = Values[Changed[i]->Id];
      ReadAdjusted[Changed[i]->Id] = false;
    } else {
      NotSaved += (NotSaved.empty() ? L"" : L", ") + SettingName(GetMessageText(Changed[i]->Label));
    }
  }
  if (NotSaved.empty()) {
    if (Changed.size() == SettingCount)
      HasStoredValues = true;
    ClearModified();
    return true;
  }
  // What the user set stays in use until the next load, and changed for the next save.
  Message({GetMessageText(MTitle), FormatText(GetMessageText(MSettingsNotSaved), NotSaved),
           GetMessageText(MSettingsNotSavedHint), GetMessageText(MOK)},
          FMSG_WARNING, 1, HelpConfig);
  return false;
}

int64_t TOptions::ParseFileSize(const std::wstring& Text, TSizeError& Error) {
  enum { Start, InNumber, AfterNumber, Done } State = Start;
  constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  int64_t Value = 0;
  Error = TSizeError();
  for (size_t i = 0; i < Text.size() && Error.Message < 0; ++i) {
    const wchar_t C = Text[i];
    const int Position = static_cast<int>(i + 1);
    if (C == L'\t' || C == L' ') {
      if (State == InNumber)
        State = AfterNumber;
    } else if (C >= L'0' && C <= L'9') {
      if (State == Start)
        State = InNumber;
      if (State == InNumber)
        // A number beyond 64 bits is clamped to the largest limit rather than wrapping round
        // to a negative (refuse-everything) one.
        Value = Value > (Max - (C - L'0')) / 10 ? Max : Value * 10 + (C - L'0');
      else
        Error = {MSizeDigitMisplaced, Position};
    } else if (C == L'K' || C == L'k' || C == L'M' || C == L'm' || C == L'G' || C == L'g') {
      if (State == InNumber || State == AfterNumber) {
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
  const int64_t Value = ParseFileSize(GetMaxFileSizeStr(), Error);
  if (Error.Message >= 0) {
    std::vector<std::wstring> Lines{GetMessageText(MTitle),
                                    SettingName(GetMessageText(SettingDef(sMaxFileSizeStr).Label))};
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
  const int64_t Value = ParseFileSize(GetMaxFileSizeStr(), Error);
  return Error.Message < 0 ? std::optional<int64_t>(Value) : std::nullopt;
}
