// The options dialog, its layout and checks.
#include "plugin/ui/uOptionsUI.h"

#include <algorithm>

#include "framework/FarControls.h"
#include "platform/Format.h"
#include "platform/Shell.h"
#include "plugin/check/uSizeText.h"
#include "plugin/service/uVirusTotal.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uOptions.h"

namespace {

// {2b5ffebf-8cd0-4e2b-9113-c48510ea080a}
constexpr GUID OptionsDialogGuid = {
    0x2b5ffebf, 0x8cd0, 0x4e2b, {0x91, 0x13, 0xc4, 0x85, 0x10, 0xea, 0x08, 0x0a}};

// The dialog's width at most: wider windows would only spread a label and its line apart.
constexpr int32_t MaxDialogWidth = 76;
// Columns of the dialog outside its client area: the margin, the frame and a blank each side.
constexpr int32_t OuterColumns = 10;
// Rows outside the layout area: margin and frame above and below, the separator, the buttons.
constexpr int32_t OuterRows = 6;
constexpr int32_t RadioGap = 2;
// The lines a row's note may take (the upload policy's privacy sentence takes three at 76
// columns).
constexpr size_t NoteLines = 3;

// The columns the host draws for a control: its text less the hotkey marker, and for buttons,
// check boxes and radio buttons the brackets or marks before it.
int32_t FaceWidth(const TFarDialog::TControl& Control) {
  const std::wstring Text = Control.Text();
  int32_t Width = static_cast<int32_t>(Text.size());
  if ((Control.Flags() & DIF_SHOWAMPERSAND) == 0 && Text.find(L'&') != std::wstring::npos)
    --Width;
  const FARDIALOGITEMTYPES Type = Control.ItemType();
  if (Type == DI_BUTTON || Type == DI_CHECKBOX || Type == DI_RADIOBUTTON)
    Width += 4;
  return Width;
}

void SetHidden(TFarDialog::TControl& Control, bool Hidden) {
  Control.SetFlags(TFarDialog::TControl::ChangeFlags(Control.Flags(), DIF_HIDDEN, Hidden, 0));
}

// Text cut at blanks into lines of at most Width columns; a longer word stands alone.
std::vector<std::wstring> WrapWords(const std::wstring& Text, int32_t Width) {
  std::vector<std::wstring> Lines;
  std::wstring Line;
  size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && Text[i] == L' ')
      ++i;
    const size_t End = std::min(Text.find(L' ', i), Text.size());
    if (End == i)
      break;
    const std::wstring Word = Text.substr(i, End - i);
    i = End;
    if (!Line.empty() && static_cast<int32_t>(Line.size() + 1 + Word.size()) > Width) {
      Lines.push_back(Line);
      Line.clear();
    }
    Line += (Line.empty() ? L"" : L" ") + Word;
  }
  if (!Line.empty())
    Lines.push_back(Line);
  return Lines;
}

int HexDigit(wchar_t C) {
  if (C >= L'0' && C <= L'9')
    return C - L'0';
  if (C >= L'a' && C <= L'f')
    return C - L'a' + 10;
  if (C >= L'A' && C <= L'F')
    return C - L'A' + 10;
  return -1;
}

} // namespace

const wchar_t* const SignUpUrl = L"https://www.virustotal.com/gui/join-us";

std::optional<int32_t> ParseDialogInteger(const std::wstring& Text) {
  size_t i = 0;
  while (i < Text.size() && (Text[i] == L' ' || Text[i] == L'\t'))
    ++i;
  const std::wstring Rest = Text.substr(i);
  size_t Digits = 0;
  bool Hex = false;
  if (Rest.starts_with(L"0x") || Rest.starts_with(L"0X")) {
    Hex = true;
    Digits = 2;
  } else if (!Rest.empty() && (Rest[0] == L'$' || Rest[0] == L'x' || Rest[0] == L'X')) {
    Hex = true;
    Digits = 1;
  }
  if (Hex) {
    if (Digits == Rest.size())
      return std::nullopt;
    uint64_t Value = 0;
    for (size_t k = Digits; k < Rest.size(); ++k) {
      const int D = HexDigit(Rest[k]);
      if (D < 0)
        return std::nullopt;
      Value = Value * 16 + static_cast<uint64_t>(D);
      if (Value > 0xFFFFFFFFull)
        return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(Value));
  }
  bool Negative = false;
  size_t k = 0;
  if (!Rest.empty() && (Rest[0] == L'+' || Rest[0] == L'-')) {
    Negative = Rest[0] == L'-';
    k = 1;
  }
  if (k == Rest.size())
    return std::nullopt;
  int64_t Value = 0;
  for (; k < Rest.size(); ++k) {
    if (Rest[k] < L'0' || Rest[k] > L'9')
      return std::nullopt;
    Value = Value * 10 + (Rest[k] - L'0');
    if (Value > 2147483648ll)
      return std::nullopt;
  }
  if (Negative)
    Value = -Value;
  if (Value > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(Value);
}

TOptionsDialog::TOptionsDialog() : TOkCancelDialog(OptionsDialogGuid) {
  HelpTopic = HelpConfig;
}

void TOptionsDialog::CreateControls() {
  TOkCancelDialog::CreateControls();
  // Made in the order Tab visits them: row by row, left to right.
  Rows.clear();
  for (const TSettingDef& Def : SettingTable) {
    if (Def.Row == TSettingRow::None)
      continue;
    TRow Row;
    Row.Setting = &Def;
    const std::wstring Label = GetMessageText(Def.Label);
    switch (Def.Row) {
    case TSettingRow::ShortEdit:
    case TSettingRow::LongEdit:
      Row.Label = AddLabel(0, 0, 0, Label, laLeft);
      // The key is a secret: the host shows it masked.
      if (Def.Type == TSettingType::Secret)
        Row.Control = AddPasswordEdit(0, 0, 0, L"");
      else
        Row.Control = AddEdit(0, 0, 0, L"");
      break;
    case TSettingRow::Checkbox:
      Row.Control = AddCheckbox(0, 0, Label, false);
      break;
    case TSettingRow::RadiosBeside:
    case TSettingRow::RadiosBelow:
      Row.Label = AddLabel(0, 0, 0, Label, laLeft);
      for (size_t i = 0; i < Def.ChoiceCount; ++i) {
        TRadioButton* Radio = AddRadioButton(0, 0, GetMessageText(Def.Choices[i].Label), i == 0);
        if (i == 0)
          Radio->SetFlags(Radio->Flags() | DIF_GROUP);
        Row.Radios.push_back(Radio);
      }
      break;
    case TSettingRow::None:
      break;
    }
    if (Def.Button >= 0) {
      // The one button of the table, the API key's, opens the service's sign-up page.
      Row.Button = AddButton(0, 0, GetMessageText(Def.Button));
      Row.Button->SetCenterGroup(false);
      Row.Button->SetNoClose(true);
      Row.Button->OnClick = [this](TButton& Sender, bool& Handled) {
        SignUpClick(Sender, Handled);
      };
    }
    if (Def.Note >= 0)
      for (size_t i = 0; i < NoteLines; ++i)
        Row.NoteLabels.push_back(AddLabel(0, 0, 0, L"", laLeft));
    Rows.push_back(std::move(Row));
  }
}

int32_t TOptionsDialog::RequiredClientWidth() const {
  int32_t Width = 0;
  for (const TRow& Row : Rows) {
    const TSettingDef& Def = *Row.Setting;
    int32_t Radios = 0;
    for (const TRadioButton* Radio : Row.Radios)
      Radios += (Radios > 0 ? RadioGap : 0) + FaceWidth(*Radio);
    switch (Def.Row) {
    case TSettingRow::ShortEdit:
    case TSettingRow::LongEdit:
      Width = std::max(Width, FaceWidth(*Row.Label) + 1 + Def.Width +
                                  (Row.Button ? 1 + FaceWidth(*Row.Button) : 0));
      break;
    case TSettingRow::Checkbox:
      Width = std::max(Width, FaceWidth(*Row.Control));
      break;
    case TSettingRow::RadiosBeside:
      Width = std::max(Width, FaceWidth(*Row.Label) + RadioGap + Radios);
      break;
    case TSettingRow::RadiosBelow:
      Width = std::max({Width, FaceWidth(*Row.Label), Radios});
      break;
    case TSettingRow::None:
      break;
    }
  }
  return Width;
}

int32_t TOptionsDialog::Arrange(int32_t Left, int32_t Top, int32_t Width, bool Place) {
  int32_t Row = Top;
  const auto Put = [Place](TControl* Control, int32_t X, int32_t Y, int32_t W) {
    if (Place)
      Control->SetBounds(X, Y, W, 1);
  };
  // Controls side by side from the left, each as wide as the host draws it.
  const auto Line = [&](const std::vector<TControl*>& Controls) {
    int32_t X = Left;
    for (TControl* Control : Controls) {
      Put(Control, X, Row, FaceWidth(*Control));
      X += FaceWidth(*Control) + RadioGap;
    }
    ++Row;
  };
  // The lines of a note wrapped at the dialog's width under its row.
  const auto Note = [&](const TSettingDef& Def, const std::vector<TLabel*>& Labels) {
    std::vector<std::wstring> Lines = WrapWords(GetMessageText(Def.Note), Width);
    // More lines than labels (a window too narrow for any layout): the last label takes the rest.
    while (Lines.size() > Labels.size()) {
      Lines[Lines.size() - 2] += L" " + Lines.back();
      Lines.pop_back();
    }
    for (size_t i = 0; i < Labels.size(); ++i) {
      TLabel* Label = Labels[i];
      const bool Used = i < Lines.size();
      if (Place) {
        Label->SetText(Used ? Lines[i] : std::wstring());
        SetHidden(*Label, !Used);
        Put(Label, Left, Used ? Row : Top, Width);
      }
      if (Used)
        ++Row;
    }
  };

  for (const TRow& R : Rows) {
    const TSettingDef& Def = *R.Setting;
    switch (Def.Row) {
    case TSettingRow::ShortEdit:
      Put(R.Label, Left, Row, Width - Def.Width - 1);
      Put(R.Control, Left + Width - Def.Width, Row, Def.Width);
      ++Row;
      break;
    case TSettingRow::LongEdit: {
      const int32_t LabelWidth = FaceWidth(*R.Label);
      const int32_t ButtonWidth = R.Button ? FaceWidth(*R.Button) + 1 : 0;
      Put(R.Label, Left, Row, LabelWidth);
      Put(R.Control, Left + LabelWidth + 1, Row, Width - LabelWidth - 1 - ButtonWidth);
      if (R.Button)
        Put(R.Button, Left + Width - ButtonWidth + 1, Row, ButtonWidth - 1);
      ++Row;
      break;
    }
    case TSettingRow::Checkbox:
      Line({R.Control});
      break;
    case TSettingRow::RadiosBeside: {
      std::vector<TControl*> Controls{R.Label};
      Controls.insert(Controls.end(), R.Radios.begin(), R.Radios.end());
      Line(Controls);
      break;
    }
    case TSettingRow::RadiosBelow:
      Line({R.Label});
      Line({R.Radios.begin(), R.Radios.end()});
      break;
    case TSettingRow::None:
      break;
    }
    if (!R.NoteLabels.empty())
      Note(Def, R.NoteLabels);
  }
  return Row - Top;
}

void TOptionsDialog::AdjustSize(int32_t& Width, int32_t& Height) {
  const int32_t WindowWidth = Width;
  TOkCancelDialog::AdjustSize(Width, Height);
  Width = std::min(Width, MaxDialogWidth);
  const int32_t Needed = RequiredClientWidth() + OuterColumns;
  if (Width < Needed)
    Width = std::min(Needed, WindowWidth);
  Height = Arrange(0, 0, Width - OuterColumns, false) + OuterRows;
}

void TOptionsDialog::SetSize(int32_t Width, int32_t Height) {
  TOkCancelDialog::SetSize(Width, Height);
  int32_t Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
  GetLayoutArea(Left, Top, ClientWidth, ClientHeight);
  SkipRows(Arrange(Left, Top, ClientWidth, true));
}

void TOptionsDialog::Clear() {
  TOkCancelDialog::Clear();
  Rows.clear();
}

TFarDialog::TControl* TOptionsDialog::Validate() {
  // The box is titled with the field's label, so the user knows which line to correct.
  const auto Refuse = [](const TRow& Row, std::vector<std::wstring> Lines) {
    Lines.insert(Lines.begin(), SettingName(Row.Label->Text()));
    Lines.push_back(GetMessageText(MOK));
    Message(Lines, FMSG_WARNING, 1, Row.Setting->Help);
    return Row.Control;
  };
  for (const TRow& Row : Rows) {
    const TSettingDef& Def = *Row.Setting;
    if (Def.Type == TSettingType::SizeText) {
      TOptions::TSizeError SizeError;
      const int64_t Size = TOptions::ParseFileSize(Row.Control->Text(), SizeError);
      if (SizeError.Message >= 0)
        return Refuse(Row, TOptions::SizeErrorLines(SizeError));
      // 0 would refuse every upload, which the upload policy says in words; a limit above what
      // the service takes in one file would let nothing more through and reads as if it did.
      if (Size == 0)
        return Refuse(Row, {GetMessageText(MSizeZero)});
      if (Size > VirusTotalLargeUploadLimit)
        return Refuse(Row, {FormatText(GetMessageText(MSizeBeyondService),
                                       SizeText(VirusTotalLargeUploadLimit))});
    } else if (Def.Type == TSettingType::Number) {
      const std::optional<int32_t> Value = ParseDialogInteger(Row.Control->Text());
      if (!Value || *Value < Def.Low || *Value > Def.High)
        return Refuse(Row, {FormatText(GetMessageText(MOptNumberRange), Def.Low, Def.High)});
    } else if (Def.Check != nullptr && !Def.Check(Row.Control->Text())) {
      return Refuse(Row, {GetMessageText(Def.Refused)});
    }
  }
  return nullptr;
}

bool TOptionsDialog::DialogProc(intptr_t Msg, intptr_t Param1, void* Param2, intptr_t& Result) {
  // Only OK is checked: Cancel and Esc leave with nothing saved, whatever was typed.
  if (Msg == DN_CLOSE && OkButton() != nullptr && Param1 == OkButton()->Index()) {
    if (TControl* Wrong = Validate()) {
      // Focus alone, not the item rewritten: the host would reset the line's caret.
      SendMessage(DM_SETFOCUS, Wrong->Index(), nullptr);
      Result = 0;
      return true;
    }
  }
  return TOkCancelDialog::DialogProc(Msg, Param1, Param2, Result);
}

bool TOptionsDialog::Execute() {
  for (const TRow& Row : Rows) {
    const TSettingDef& Def = *Row.Setting;
    switch (Def.Type) {
    case TSettingType::Text:
    case TSettingType::Secret:
    case TSettingType::SizeText:
      Row.Control->SetText(Options->Text(Def.Id));
      break;
    case TSettingType::Number:
      Row.Control->SetText(std::to_wstring(Options->Number(Def.Id)));
      break;
    case TSettingType::Flag:
      static_cast<TCheckbox*>(Row.Control)->SetChecked(Options->Number(Def.Id) != 0);
      break;
    case TSettingType::Choice:
      for (size_t i = 0; i < Row.Radios.size(); ++i)
        Row.Radios[i]->SetChecked(Def.Choices[i].Value == Options->Number(Def.Id));
      break;
    }
  }
  FocusControl(Rows.front().Control);

  if (!TOkCancelDialog::Execute())
    return false;

  // OK closes only once Validate has accepted every line, so each parses here.
  for (const TRow& Row : Rows) {
    const TSettingDef& Def = *Row.Setting;
    switch (Def.Type) {
    case TSettingType::Text:
    case TSettingType::Secret:
    case TSettingType::SizeText:
      Options->SetText(Def.Id, Row.Control->Text());
      break;
    case TSettingType::Number:
      Options->SetNumber(Def.Id,
                         ParseDialogInteger(Row.Control->Text()).value_or(Options->Number(Def.Id)));
      break;
    case TSettingType::Flag:
      Options->SetNumber(Def.Id, static_cast<TCheckbox*>(Row.Control)->Checked() ? 1 : 0);
      break;
    case TSettingType::Choice: {
      int32_t Chosen = Def.Choices[0].Value;
      for (size_t i = 0; i < Row.Radios.size(); ++i)
        if (Row.Radios[i]->Checked())
          Chosen = Def.Choices[i].Value;
      Options->SetNumber(Def.Id, Chosen);
      break;
    }
    }
  }
  return true;
}

void TOptionsDialog::SignUpClick(TButton&, bool& Handled) {
  ShellOpenUrl(SignUpUrl);
  Handled = true;
}
